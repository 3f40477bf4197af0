/*
 * Computes the 16-bit byte sum and the table-driven CRC-32 of a buffer; both give 0 for length 0.
 */
#include "data/data_buffer.h"

#include <array>

namespace pellam {

std::uint16_t BufferChecksum(const std::uint8_t* data, int length) {
    std::uint32_t sum = 0;
    for (int i = 0; i < length; ++i) {
        sum += data[i];
    }
    // Keeps the low 16 bits: 32768 bytes of 0xFF sum to 0x7F8000, giving 0x8000.
    return static_cast<std::uint16_t>(sum);
}

std::uint32_t BufferCrc32(const std::uint8_t* data, int length) {
    // Built on the first call and reused afterwards.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) {
                value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            }
            entries[i] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

}  // namespace pellam
