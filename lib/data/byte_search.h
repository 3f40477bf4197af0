// Finding a run of bytes in the chip's range of the image, onwards or backwards from a position,
// wrapping round its end once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pellam {

enum class SearchDirection { Forward, Backward };

struct SearchHit {
    int address;
    bool wrapped;  // found only after passing the end (or the start) of the range
};

// The first match starting at `from` or after it (Forward), or at `from` or before it
// (Backward), among the first `size` bytes of `data`; then from the other end of the range up to
// where the search began. `from` may lie one before or after the range, so that a search goes on
// past a match at either end. Nothing when the bytes are not there or the pattern is empty.
std::optional<SearchHit> FindBytes(const std::uint8_t* data, int size,
                                   const std::vector<std::uint8_t>& pattern, int from,
                                   SearchDirection direction);

}  // namespace pellam
