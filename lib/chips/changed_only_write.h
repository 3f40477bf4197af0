// Which parts of a range need writing: the pages (words on 3-wire chips) where the chip's
// contents differ from the image. Writing only those saves write cycles, which wear the chip.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"

namespace pellam {

// Consecutive bytes of the chip, by chip address.
struct AddressRun {
    int start;
    int length;
};

struct ChangedUnits {
    std::vector<AddressRun> runs;  // differing units, neighbours joined into one run
    int changed = 0;               // units in the runs
    int unchanged = 0;             // units that already hold the image
    int written = 0;               // units whose write went through
    // The status register when its block protection covers changed units: nothing is written,
    // since the chip would take the frames and keep its old contents.
    std::optional<std::uint8_t> protectingStatus;
};

// `chip` holds the range as read (its first byte is the one at `start`); `image` is a whole
// chip image indexed by address. Units are `unitSize` bytes aligned on multiples of it, so the
// first and last may be cut by the range.
ChangedUnits FindChangedUnits(const std::uint8_t* chip, const std::uint8_t* image, int start,
                              int length, int unitSize);

// The units of that size that [start, start + length) touches.
int CountUnits(int start, int length, int unitSize);
// The units of a run of `length` bytes from `start` whose bytes in the run all lie in its first
// `written` bytes. A unit the range's end cuts is whole once the run is written to its end.
int WholeUnitsWritten(int start, int length, int written, int unitSize);

// The unit a changed-only write compares and writes on the chip type: its page on SPI chips,
// one 16-bit word on 3-wire chips.
int ChangedOnlyUnitSize(const ChipTypeInfo& chip);

}  // namespace pellam
