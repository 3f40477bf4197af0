/*
 * Compares the pattern at one start address after another, in two passes: from the given position
 * to the end of the range, then from the other end back to that position.
 */
#include "data/byte_search.h"

#include <algorithm>

namespace pellam {
namespace {

bool MatchesAt(const std::uint8_t* data, const std::vector<std::uint8_t>& pattern, int address) {
    return std::equal(pattern.begin(), pattern.end(), data + address);
}

}  // namespace

std::optional<SearchHit> FindBytes(const std::uint8_t* data, int size,
                                   const std::vector<std::uint8_t>& pattern, int from,
                                   SearchDirection direction) {
    // With size 10 and a 3-byte pattern this is 7; it bounds every start, so MatchesAt does not
    // read past the range.
    const int last = size - static_cast<int>(pattern.size());  // the last start that fits
    if (pattern.empty() || last < 0) {
        return std::nullopt;
    }
    from = std::clamp(from, -1, size);
    if (direction == SearchDirection::Forward) {
        for (int address = std::max(from, 0); address <= last; ++address) {
            if (MatchesAt(data, pattern, address)) {
                return SearchHit{address, false};
            }
        }
        // Stops short of `from`, where the first pass began; the cap at last + 1 matters when
        // `from` lies beyond the last start.
        for (int address = 0; address < std::min(from, last + 1); ++address) {
            if (MatchesAt(data, pattern, address)) {
                return SearchHit{address, true};
            }
        }
    } else {
        // A `from` of -1 skips this pass and leaves all starts to the wrapped one.
        for (int address = std::min(from, last); address >= 0; --address) {
            if (MatchesAt(data, pattern, address)) {
                return SearchHit{address, false};
            }
        }
        for (int address = last; address > from; --address) {
            if (MatchesAt(data, pattern, address)) {
                return SearchHit{address, true};
            }
        }
    }
    return std::nullopt;
}

}  // namespace pellam
