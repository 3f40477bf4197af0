// Read, write and verify of a byte range of the chip type they are given, each in the form its
// family needs. They run between ConnectProgrammer and ReleaseProgrammer for that chip and return
// the number of bytes done.
#pragma once

#include <atomic>
#include <cstdint>

#include "link/bus.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {

// What a compare found: `equal` bytes compared and found equal (the whole count exactly when
// nothing differed and nothing failed), and whether it stopped at a chunk the chip did not
// deliver in full, which is a read error and not a difference.
struct VerifyResult {
    int equal;
    bool readFailed;
};

class ChipOperations {
public:
    ChipOperations(Bus& bus, UserInterface& ui, const MessageTexts& texts,
                   std::atomic<bool>& cancelRequested);

    // The destination starts with the byte at `start`.
    int ReadChip(const ChipTypeInfo& chip, int start, std::uint8_t* destination, int count,
                 bool showProgress);
    // `source` and `image` are whole chip images, indexed by chip address.
    int WriteChip(const ChipTypeInfo& chip, int start, const std::uint8_t* source, int count,
                  bool showProgress);
    VerifyResult VerifyChip(const ChipTypeInfo& chip, int start, const std::uint8_t* image,
                            int count, bool showProgress);
    // Whether a write frame was ever begun: the chip may then hold part of what was sent.
    bool writeBegun() const { return writeBegun_; }

private:
    int StreamRead(const ChipTypeInfo& chip, int start, std::uint8_t* destination, int count,
                   bool showProgress);
    int WordRead(const ChipTypeInfo& chip, int start, std::uint8_t* destination, int count,
                 bool showProgress);
    int PageWrite(const ChipTypeInfo& chip, int start, const std::uint8_t* source, int count,
                  bool showProgress);
    int WordWrite(const ChipTypeInfo& chip, int start, const std::uint8_t* source, int count,
                  bool showProgress);

    void ProgressCaption(bool showProgress, int statusId);
    void ProgressBegin(bool showProgress, int first, int last);
    void ProgressStep(bool showProgress, int position);
    void ProgressEnd(bool showProgress);
    bool CancelledWithText();

    Bus& bus_;
    UserInterface& ui_;
    const MessageTexts& texts_;
    std::atomic<bool>& cancelRequested_;
    bool writeBegun_ = false;
};

}  // namespace pellam
