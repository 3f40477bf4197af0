/*
 * Compares a chip's bytes with an image unit by unit, joins neighbouring differing units into
 * runs, and counts the units a range touches or a partial write completes. It is pure address
 * arithmetic and never uses the bus.
 */
#include "chips/changed_only_write.h"

#include <algorithm>

#include "catalogue/catalogue.h"

namespace pellam {

ChangedUnits FindChangedUnits(const std::uint8_t* chip, const std::uint8_t* image, int start,
                              int length, int unitSize) {
    ChangedUnits result;
    const int end = start + length;
    for (int unit = start; unit < end;) {
        // With 16-byte units, 30 bytes from address 10 split at 16 and 32 into pieces of 6, 16 and
        // 8.
        const int unitEnd = std::min(end, (unit / unitSize + 1) * unitSize);
        const bool same = std::equal(image + unit, image + unitEnd, chip + (unit - start));
        if (same) {
            ++result.unchanged;
        } else {
            ++result.changed;
            if (!result.runs.empty() &&
                result.runs.back().start + result.runs.back().length == unit) {
                result.runs.back().length += unitEnd - unit;
            } else {
                result.runs.push_back({unit, unitEnd - unit});
            }
        }
        unit = unitEnd;
    }
    return result;
}

int CountUnits(int start, int length, int unitSize) {
    return length <= 0 ? 0 : (start + length - 1) / unitSize - start / unitSize + 1;
}

int WholeUnitsWritten(int start, int length, int written, int unitSize) {
    if (written <= 0) {
        return 0;
    }
    // If 20 of 40 bytes from 0 were written in 16-byte units, two units are touched but only one
    // is complete.
    const bool cutInUnit = written < length && (start + written) % unitSize != 0;
    return CountUnits(start, written, unitSize) - (cutInUnit ? 1 : 0);
}

int ChangedOnlyUnitSize(const ChipTypeInfo& chip) {
    return chip.family->threeWire ? 2 : chip.page;
}

}  // namespace pellam
