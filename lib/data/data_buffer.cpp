#include "data/data_buffer.h"

namespace pellam {

std::uint16_t BufferChecksum(const std::uint8_t* data, int length) {
    std::uint32_t sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += data[i];
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace pellam
