/*
 * Moves bytes between memory and a chip over the bus: word frames for 3-wire families, one
 * streaming read frame or page-sized write frames for the others. ReadChip and WriteChip choose
 * the transfer by family, and VerifyChip reads through ReadChip in chunks and compares them with
 * an image. A transfer clears the shared cancel flag as it starts and leaves it set when a cancel
 * ends it, so a caller that gets a short count can tell a cancel from a failure.
 */
#include "chips/chip_operations.h"

#include <algorithm>
#include <array>

#include "catalogue/catalogue.h"

namespace pellam {
namespace {

// Applied to the wait after one page or word, so it does not limit the whole range.
constexpr int kWriteTimeoutSeconds = 3;
// Size of the stack buffer in VerifyChip, and so the most it reads before comparing.
constexpr int kChunkCapacity = 256;

}  // namespace

ChipOperations::ChipOperations(Bus& bus, UserInterface& ui, const MessageTexts& texts,
                               std::atomic<bool>& cancelRequested)
    : bus_(bus), ui_(ui), texts_(texts), cancelRequested_(cancelRequested) {}

void ChipOperations::ProgressCaption(bool showProgress, int statusId) {
    if (showProgress) {
        ui_.ProgressCaption(texts_.StatusText(statusId));
    }
}

void ChipOperations::ProgressBegin(bool showProgress, int first, int last) {
    if (showProgress) {
        ui_.ProgressBegin(first, last);
    }
}

void ChipOperations::ProgressStep(bool showProgress, int position) {
    if (showProgress) {
        ui_.ProgressStep(position);
    }
}

void ChipOperations::ProgressEnd(bool showProgress) {
    if (showProgress) {
        ui_.ProgressEnd();
    }
}

// Leaves the flag set, because the commands above look at it again to choose their outcome.
// StreamRead tests the flag directly and shows no text.
bool ChipOperations::CancelledWithText() {
    if (!cancelRequested_) {
        return false;
    }
    ui_.SetStatusText(texts_.MessageText(kAborted));
    return true;
}

int ChipOperations::ReadChip(const ChipTypeInfo& chip, int start, std::uint8_t* destination,
                             int count, bool showProgress) {
    if (chip.family->threeWire) {
        return WordRead(chip, start, destination, count, showProgress);
    }
    return StreamRead(chip, start, destination, count, showProgress);
}

int ChipOperations::WriteChip(const ChipTypeInfo& chip, int start, const std::uint8_t* source,
                              int count, bool showProgress) {
    if (chip.family->threeWire) {
        return WordWrite(chip, start, source, count, showProgress);
    }
    return PageWrite(chip, start, source, count, showProgress);
}

int ChipOperations::StreamRead(const ChipTypeInfo& chip, int start, std::uint8_t* destination,
                               int count, bool showProgress) {
    const int end = start + count;
    cancelRequested_ = false;
    ProgressCaption(showProgress, kStatusReading);
    ProgressBegin(showProgress, start, end - 1);

    // One frame for the whole range: the chip's address counter supplies the rest. Without
    // its instruction the chip sends nothing worth keeping.
    const bool framed = bus_.SelectChip() && bus_.ShiftOut(ReadCommand(chip, start) & 0xFF, 8) &&
                        bus_.ShiftOut(static_cast<std::uint32_t>(start), chip.addressBits);
    int pos = start;
    while (framed && pos < end) {
        ProgressStep(showProgress, pos);
        // A block may arrive in parts, so each pass asks for what is still missing and stores it
        // behind the bytes already held. The count is added before the cancel test, so bytes just
        // received still count. A pass that brings nothing ends the loop, which would otherwise
        // never finish.
        int got = bus_.ReadBlock(destination + (pos - start), end - pos);
        pos += got;
        if (cancelRequested_ || got == 0) {
            break;
        }
    }
    // A frame left open would run into the next one, so an unclosed read counts nothing.
    const bool closed = bus_.DeselectChip();
    ProgressEnd(showProgress);
    return closed ? pos - start : 0;
}

int ChipOperations::WordRead(const ChipTypeInfo& chip, int start, std::uint8_t* destination,
                             int count, bool showProgress) {
    // Start and count are in bytes but the frames address 16-bit words: start 6 and count 4 mean
    // words 3 and 4. Both must be even, since an odd count returns one byte less than asked and
    // callers take that as short.
    const int first = start / 2;
    const int words = count / 2;
    cancelRequested_ = false;
    ProgressCaption(showProgress, kStatusReading);
    ProgressBegin(showProgress, first, first + words - 1);

    int w = first;
    for (; w < first + words; ++w) {
        ProgressStep(showProgress, w);
        // Asked between frames, so a cancel never leaves one open.
        if (CancelledWithText()) {
            break;
        }
        const bool framed = bus_.SelectChip() && bus_.ShiftOut(ReadCommand(chip, w), 16);
        auto [value, complete] = framed ? bus_.ShiftIn(16) : Bus::Word{0, false};
        const bool closed = bus_.DeselectChip();
        if (!complete || !closed) {
            break;  // a word that did not arrive is not stored as zeros
        }
        // The low byte goes to the even address: 0x1234 is stored as 34 12.
        destination[2 * (w - first)] = static_cast<std::uint8_t>(value & 0xFF);
        destination[2 * (w - first) + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    ProgressEnd(showProgress);
    return 2 * (w - first);
}

int ChipOperations::PageWrite(const ChipTypeInfo& chip, int start, const std::uint8_t* source,
                              int count, bool showProgress) {
    const int page = chip.page;
    const int end = start + count;
    int remaining = count;
    int a = start;
    cancelRequested_ = false;
    ProgressCaption(showProgress, kStatusWriting);
    ProgressBegin(showProgress, start, end - 1);

    while (a < end) {
        ProgressStep(showProgress, a);
        if (CancelledWithText()) {
            break;
        }
        // A frame must not cross a page boundary, because the chip's address would wrap to the
        // start of the same page. With 32-byte pages, 40 bytes from address 20 go out as 12 and
        // then 28.
        int n = std::min(page - a % page, remaining);
        remaining -= n;
        // Set before the frame and never cleared, so a frame that fails halfway still counts as
        // begun.
        writeBegun_ = true;
        // Each page needs its own write enable, as an SPI memory drops its write latch after a
        // write cycle. The first step that fails skips the rest of the frame.
        bool sent = bus_.WriteEnable() && bus_.SelectChip() &&
                    bus_.ShiftOut(WriteCommand(chip, a) & 0xFF, 8) &&
                    bus_.ShiftOut(static_cast<std::uint32_t>(a), chip.addressBits) &&
                    bus_.WriteBlock(source + a, n) == n;
        // DeselectChip stands first so that it runs even when the frame failed.
        sent = bus_.DeselectChip() && sent;  // starts the chip's write cycle
        // Waited for even after a failed frame: part of it may have started a write cycle.
        const bool ready = bus_.WaitReady(kWriteTimeoutSeconds);
        if (!sent || !ready) {
            break;  // a page the chip did not take completely is not counted
        }
        a += n;
    }
    ProgressEnd(showProgress);
    bus_.WriteDisable();
    return a - start;
}

int ChipOperations::WordWrite(const ChipTypeInfo& chip, int start, const std::uint8_t* source,
                              int count, bool showProgress) {
    const int first = start / 2;
    const int words = count / 2;
    cancelRequested_ = false;
    ProgressCaption(showProgress, kStatusWriting);
    ProgressBegin(showProgress, first, first + words - 1);

    int w = first;
    for (; w < first + words; ++w) {
        ProgressStep(showProgress, w);
        if (CancelledWithText()) {
            break;
        }
        writeBegun_ = true;
        // There is no write enable here: the chip must already be enabled, and the disable after
        // the loop ends that for any later call. The source is indexed by chip address, unlike the
        // destination in WordRead.
        const bool sent = bus_.SelectChip() && bus_.ShiftOut(WriteCommand(chip, w), 16) &&
                          bus_.WriteBlock(source + 2 * w, 2) == 2;
        const bool ready = bus_.WaitReady(kWriteTimeoutSeconds);  // samples data-out in the frame
        const bool closed = bus_.DeselectChip();
        if (!sent || !ready || !closed) {
            break;
        }
    }
    ProgressEnd(showProgress);
    bus_.WriteDisable();
    return 2 * (w - first);
}

// Counts equal bytes, not the position reached. With differences at offsets 2 and 5 and an abort
// at the second, the position is 5 and two differences were counted, so the result is 5 - 2 + 1 =
// 4, for offsets 0, 1, 3 and 4.
VerifyResult ChipOperations::VerifyChip(const ChipTypeInfo& chip, int start,
                                        const std::uint8_t* image, int count, bool showProgress) {
    const int page = std::min(chip.page, kChunkCapacity);
    const int end = start + count;
    int differences = 0;
    bool aborted = false;
    bool readFailed = false;
    std::array<std::uint8_t, kChunkCapacity> chunk{};
    cancelRequested_ = false;
    ProgressCaption(showProgress, kStatusChecking);
    ProgressBegin(showProgress, start, end - 1);

    int pos = start;
    while (pos < end) {
        ProgressStep(showProgress, pos);
        if (CancelledWithText()) {
            break;
        }
        int n = std::min(page, end - pos);
        // Bytes the chip did not deliver are not the chip's: nothing of a short chunk is compared.
        if (ReadChip(chip, pos, chunk.data(), n, false) != n) {
            readFailed = true;
            break;
        }
        for (int k = 0; k < n; ++k) {
            ProgressStep(showProgress, pos);
            if (image[pos] != chunk[static_cast<std::size_t>(k)]) {
                ++differences;
                // The front end decides at each difference whether to go on. A refusal leaves pos
                // on the differing byte, which the returned count corrects for.
                if (!ui_.ConfirmMismatch(pos, image[pos], chunk[static_cast<std::size_t>(k)])) {
                    aborted = true;
                    break;
                }
            }
            ++pos;
        }
        // A cancel that came while the chunk was compared says so, like one before it.
        if (aborted || (pos < end && CancelledWithText())) {
            break;
        }
    }
    ProgressEnd(showProgress);
    // The difference the user aborted at was counted but pos did not pass it.
    return {pos - start - differences + (aborted ? 1 : 0), readFailed};
}

}  // namespace pellam
