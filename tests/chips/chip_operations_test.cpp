// Read, write and verify over the simulated chips: round trips for every chip type, time-outs,
// cancel, short transfers, differences and block protection.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue.h"
#include "chip_bench.h"

namespace pellam::chiptest {
namespace {

using sim::UnitModel;

// Compared for equality with the status text, so it must match the program's wording character for
// character.
const std::string kAborted = "中断しました";

// Each chip type runs on both unit models with a fresh bench, so no contents carry over from one
// row to the next. The chip's memory is also checked directly, because a write and a read that
// were wrong in the same way would still agree with each other.
TEST(ChipOperations, WriteThenReadBackGivesTheImageForEveryChipType) {
    for (UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        for (int row = 0; row < kChipTypeCount; ++row) {
            const std::string name(ChipAt(row).name);
            ChipBench chip(name, model);
            const int size = chip.Size();
            // The row doubles as the seed. The pattern holds no 0xFF, so a byte that was never
            // written cannot pass for a written one.
            const auto image = chip.Pattern(row);
            chip.Connect();
            EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), size, true), size)
                << name;
            EXPECT_EQ(chip.Chip(), image) << name << ": the chip holds the image";
            // 0xFF occurs nowhere in the image, so a matching byte in the buffer must have come
            // from the chip.
            chip.buffer->fill(0xFF);
            EXPECT_EQ(chip.session.chips.ReadChip(chip.type(), 0, chip.buffer->data(), size, true),
                      size)
                << name;
            EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin())) << name;
            EXPECT_EQ(
                chip.session.chips.VerifyChip(chip.type(), 0, image.data(), size, false).equal,
                size)
                << name;
            EXPECT_TRUE(chip.ui.mismatches.empty()) << name;
            chip.Release();
        }
    }
}

// The two names stand for the two ways of asking for ready: 25C256 is polled with a status read,
// BR9016 by sampling a line. Both must give up on a chip that stays busy.
TEST(ChipOperations, ChipThatNeverBecomesReadyStopsTheWriteAfterTheTimeOut) {
    for (const char* name : {"25C256", "BR9016"}) {
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.Connect();
        sim::UnitFaults faults;
        faults.neverReady = true;
        chip.SetFaults(faults);
        const std::int64_t before = chip.bench.clock().NowMicroseconds();
        // The result is 0 although the first piece was sent: a piece counts once its write cycle
        // is seen to end.
        EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), chip.Size(), true), 0)
            << name;
        const double waited = (chip.bench.clock().NowMicroseconds() - before) / 1e6;
        // On the bench's clock: a wait in real time would not move it.
        EXPECT_GE(waited, 2.0) << name;
        EXPECT_LE(waited, 3.5) << name;
        // WriteChip leaves the status text alone here. Showing the write error is left to the
        // whole-chip command that calls it.
        EXPECT_EQ(chip.ui.steps.size(), 1u) << name << ": stops after the first piece";
        EXPECT_TRUE(chip.ui.statusTexts.empty()) << name;
    }
}

// Cancel is raised from inside the progress callback, so it arrives while the operation is
// running. Each operation then stops at its own piece boundary and returns the bytes finished by
// then.
TEST(ChipOperations, CancelStopsEachOperationWithItsOwnText) {
    enum class Op { Read, Write, Verify };
    struct Case {
        const char* chip;
        Op op;
        int cancelAtStep;  // 1 based
        // For a verify this is the number of equal bytes, for the others the bytes transferred.
        int expected;
        std::string status;
    };
    // A word read or a write cancelled at step 3 has two pieces behind it: 2 * 64 = 128 bytes for
    // 25C256 pages, 2 * 2 = 4 for two-byte words. The 25C1024 stream also counts the block of the
    // cancelling step, so step 2 gives 2 * 4096 = 8192.
    const Case cases[] = {
        // The stream read finishes the block it is in and says nothing.
        {"25C1024", Op::Read, 2, 8192, ""},
        {"BR9016", Op::Read, 3, 4, kAborted},
        {"25C256", Op::Write, 3, 128, kAborted},
        {"AK6416", Op::Write, 3, 4, kAborted},
        // Cancel in the middle of a chunk's comparison takes effect when that chunk is done.
        {"25C256", Op::Verify, 3, 64, kAborted},
        {"BR9016", Op::Verify, 1, 0, kAborted},
    };
    for (const Case& c : cases) {
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        // The preloaded image lets the verify run without differences, and gives the write old
        // contents that must survive behind the cancel point.
        chip.SetChip(image);
        chip.Connect();
        // The test is for equality, so the flag goes up at one step and is not raised again. An
        // operation that cleared it would be caught by the check on cancelRequested below.
        chip.ui.onStep = [&chip, &c](int) {
            if (static_cast<int>(chip.ui.steps.size()) == c.cancelAtStep) {
                chip.session.cancelRequested = true;
            }
        };
        const int size = chip.Size();
        const auto blank = std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0x00);
        int done = 0;
        switch (c.op) {
            case Op::Read:
                done = chip.session.chips.ReadChip(chip.type(), 0, chip.buffer->data(), size, true);
                break;
            case Op::Write:
                done = chip.session.chips.WriteChip(chip.type(), 0, blank.data(), size, true);
                break;
            case Op::Verify:
                done =
                    chip.session.chips.VerifyChip(chip.type(), 0, image.data(), size, true).equal;
                break;
        }
        EXPECT_EQ(done, c.expected) << c.chip;
        EXPECT_EQ(chip.ui.Status(), c.status) << c.chip;
        EXPECT_TRUE(chip.session.cancelRequested) << c.chip << ": the caller can tell a cancel";
        // Progress must be closed exactly once on the cancel path too.
        EXPECT_EQ(chip.ui.progressEnds, 1) << c.chip;
        // The memory is split at the returned count: zeros before it, the old image from there on.
        if (c.op == Op::Write) {
            const auto memory = chip.Chip();
            EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + c.expected,
                                    [](std::uint8_t b) { return b == 0; }))
                << c.chip;
            EXPECT_TRUE(
                std::equal(memory.begin() + c.expected, memory.end(), image.begin() + c.expected))
                << c.chip << ": nothing after the cancel is written";
            // Connect emptied the trace, so these frames belong to the write, and the last one
            // shows how it left the chip.
            const auto frames = chip.TakeFrames();
            // 0x05, the BR90xx write disable, is 0xA0 on the wire like the AK64xx one.
            EXPECT_TRUE(frames.back() == "w 08" || frames.back() == Frame({"w A0", "w 00"}))
                << c.chip << ": write disable still sent, got " << frames.back();
        }
    }
}

// The stream read keeps what arrived of a broken block: 5000 is one block of 4096 plus 904 bytes
// of the next. The word chips keep whole words, so 7 bytes give three words, or 6 bytes.
TEST(ChipOperations, ReadThatStopsDeliveringEndsWithTheCountSoFar) {
    struct Case {
        const char* chip;
        std::int64_t deliveredBytes;
        int expected;
    };
    const Case cases[] = {
        {"25C1024", 5000, 5000},
        // A word with only one of its bytes is not stored: the read ends before it.
        {"BR9016", 7, 6},
        {"AK6480", 1, 0},
    };
    for (const Case& c : cases) {
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        sim::UnitFaults faults;
        faults.stopAfterBytes = c.deliveredBytes;
        chip.SetFaults(faults);
        // A marker fill: any byte the read stores beyond its returned count shows up as something
        // other than 0xEE.
        chip.buffer->fill(0xEE);
        EXPECT_EQ(
            chip.session.chips.ReadChip(chip.type(), 0, chip.buffer->data(), chip.Size(), true),
            c.expected)
            << c.chip;
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.expected, chip.buffer->begin()))
            << c.chip;
        // This runs to the end of the buffer, not of the chip, so a store beyond the chip's size
        // would be found as well.
        EXPECT_TRUE(std::all_of(chip.buffer->begin() + c.expected, chip.buffer->end(),
                                [](std::uint8_t b) { return b == 0xEE; }))
            << c.chip << ": bytes not delivered are left alone";
    }
}

// One device write in the middle of the operation is spoiled, and the returned count must end at
// the piece that write belonged to.
TEST(ChipOperations, DeviceWriteShortOrFailedEndsTheWriteAtItsPiece) {
    struct Case {
        const char* chip;
        // The leading bytes that pick the device write to spoil, as they appear on the wire.
        std::vector<std::uint8_t> cutWrite;
        bool fails;    // else it comes back one byte short
        int expected;  // bytes written before it; the chip holds nothing after its piece
    };
    // The prefixes follow from an image whose bytes equal their addresses. Word 3 of AK6440 holds
    // bytes 6 and 7 and goes out as 07 06. Word 4 of BR9010 is 0x0908, which with its 16 bits
    // reversed is 0x1090, so 10 90.
    const Case cases[] = {
        {"25C080", {0x10, 0x11, 0x12}, false, 16},  // second page's data
        {"AK6440", {0x07, 0x06}, false, 6},         // word 3, high byte first
        {"BR9010", {0x10, 0x90}, false, 8},         // word 4, bits reversed
        {"25C080", {0x00, 0x10}, true, 16},         // second page's address
        {"25C080", {0x06}, true, 0},                // first page's write enable
        {"AK6440", {0x07, 0x06}, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + (c.fails ? " failed" : " short") + " at " +
                     std::to_string(c.expected));
        ChipBench chip(c.chip);
        // A counting image instead of Pattern, so that the wire bytes of a piece can be told from
        // its address. Values repeat after 256 bytes, which does no harm because the first match
        // is the one cut.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(chip.Size()));
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i);
        }
        chip.Connect();
        // Set after Connect, so nothing sent while connecting can use up the cut.
        chip.shortWrites.cutWriteStartingWith = c.cutWrite;
        chip.shortWrites.failCut = c.fails;
        EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), chip.Size(), true),
                  c.expected);
        // A prefix that matched no write would still be here, and the case would have tested
        // nothing.
        EXPECT_TRUE(chip.shortWrites.cutWriteStartingWith.empty()) << "cut happened";
        const auto memory = chip.Chip();
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.expected, memory.begin()));
        // The failed piece may have reached the chip in part, so its bytes are left unchecked.
        // From the piece after it, the chip must still be erased.
        const int piece = ChipAt(chip.Row()).page;
        EXPECT_TRUE(std::all_of(memory.begin() + c.expected + piece, memory.end(),
                                [](std::uint8_t b) { return b == 0xFF; }))
            << "written past the failed piece";
    }
}

// With the default answer the compare goes on after a difference, so the equal count is the size
// less the changed bytes.
TEST(ChipOperations, VerifyCountsAndReportsEachDifference) {
    struct Case {
        const char* chip;
        // In ascending order, because the reports are matched to this list by index.
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"25C080", {0x00, 0x0F, 0x10, 0x3FF}},  // both sides of a chunk boundary, the last byte
        {"AK6440", {0x1A0, 0x1A1}},             // both bytes of one word, one after the other
        {"BR9016", {0x001, 0x7FE}},
    };
    for (const Case& c : cases) {
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        auto buffer = image;
        for (int address : c.changed) {
            // XOR with a nonzero value changes the byte whatever it held, so each listed address
            // is a real difference.
            buffer[static_cast<std::size_t>(address)] ^= 0x5A;
        }
        chip.Connect();
        const int size = chip.Size();
        EXPECT_EQ(chip.session.chips.VerifyChip(chip.type(), 0, buffer.data(), size, true).equal,
                  size - static_cast<int>(c.changed.size()))
            << c.chip;
        // An ASSERT, since the loop below indexes mismatches by the same k.
        ASSERT_EQ(chip.ui.mismatches.size(), c.changed.size()) << c.chip;
        for (std::size_t k = 0; k < c.changed.size(); ++k) {
            const auto address = static_cast<std::size_t>(c.changed[k]);
            EXPECT_EQ(chip.ui.mismatches[k].address, c.changed[k]) << c.chip;
            EXPECT_EQ(chip.ui.mismatches[k].bufferByte, buffer[address]) << c.chip;
            EXPECT_EQ(chip.ui.mismatches[k].chipByte, image[address]) << c.chip;
        }
        EXPECT_TRUE(chip.ui.statusTexts.empty()) << c.chip << ": a difference is no failure";
    }
}

// The compare starts at 0x1000 and is refused at 0x1234, so 0x1234 - 0x1000 = 0x234 bytes were
// equal. The second difference at 0x2000 must never be reported.
TEST(ChipOperations, AbortAtTheFirstDifferenceEndsTheCompare) {
    ChipBench chip("25C256");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    auto buffer = image;
    buffer[0x1234] ^= 1;
    buffer[0x2000] ^= 1;
    chip.Connect();
    chip.ui.answerMismatch = [](int) { return false; };
    // The whole buffer is passed although the start is 0x1000: VerifyChip indexes it by chip
    // address, not from the start of the range.
    EXPECT_EQ(chip.session.chips.VerifyChip(chip.type(), 0x1000, buffer.data(), 0x4000, true).equal,
              0x234);
    ASSERT_EQ(chip.ui.mismatches.size(), 1u);
    EXPECT_EQ(chip.ui.mismatches[0].address, 0x1234);
    EXPECT_TRUE(chip.ui.statusTexts.empty()) << "the caller says what the abort means";
    // Address 0x1234 lies in the 64-byte chunk 0x1200 to 0x123F, so the read of that chunk must be
    // the last frame.
    const auto frames = chip.TakeFrames();
    EXPECT_EQ(frames.back(), Frame({"w 03", "w 12 00", "r 64"})) << "no chunk read after it";
}

// Status register write through the program's own bus: BP1 and BP0 as given.
void ProtectBlocks(ChipBench& chip, std::uint8_t blockBits) {
    Bus& bus = chip.session.connection.bus();
    // The chip takes a status register write only while write enable is set, so this has to come
    // first.
    bus.WriteEnable();
    bus.SelectChip();
    bus.ShiftOut(0x01, 8);
    bus.ShiftOut(blockBits, 8);
    // Raising chip select starts the chip's internal write cycle, so the wait for ready comes
    // after it.
    bus.DeselectChip();
    // ASSERT_TRUE returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(bus.WaitReady(3));
}

// A protected chip ignores the page writes yet still reports ready, so WriteChip returns the full
// 4096.
TEST(ChipOperations, BlockProtectedAreaMakesTheVerifyFail) {
    ChipBench chip("25C320");
    const auto image = chip.Pattern();
    chip.Connect();
    ProtectBlocks(chip, 0x04);  // upper quarter
    chip.ui.answerMismatch = [](int) { return false; };
    // The write does not notice; the compare does, at the first protected byte.
    EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), 4096, true), 4096);
    // The upper quarter of 4096 bytes starts at 3072. The bytes below it were written, and that
    // first protected byte still reads as erased.
    EXPECT_EQ(chip.session.chips.VerifyChip(chip.type(), 0, image.data(), 4096, true).equal, 3072);
    ASSERT_EQ(chip.ui.mismatches.size(), 1u);
    EXPECT_EQ(chip.ui.mismatches[0].address, 3072);
    EXPECT_EQ(chip.ui.mismatches[0].chipByte, 0xFF);
}

// Bytes that did not arrive must not be compared, or leftovers in the read buffer would look like
// differences. The readFailed flag keeps the two outcomes apart.
TEST(ChipOperations, ShortChunkReadIsAReadErrorNotADifference) {
    // The chip holds the image, so any difference reported would be invented.
    for (const char* name : {"25C080", "AK6440"}) {
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        sim::UnitFaults faults;
        faults.stopAfterBytes = 27;  // in the middle of the second 16-byte chunk, or of a word
        chip.SetFaults(faults);
        const VerifyResult result =
            chip.session.chips.VerifyChip(chip.type(), 0, image.data(), 512, true);
        EXPECT_TRUE(result.readFailed) << name;
        // Of 27 bytes, the 25C080 has one whole chunk of 16, the AK6440 13 whole words, 26 bytes.
        // The first character of the name tells the two apart.
        EXPECT_EQ(result.equal, name[0] == '2' ? 16 : 26) << name << ": the whole chunks before it";
        EXPECT_TRUE(chip.ui.mismatches.empty()) << name;
    }
}

TEST(ChipOperations, RowOutsideTheListActsAsTheDefaultChipType) {
    for (int row : {-1, kChipTypeCount, 1000}) {
        ChipBench chip("25C020");
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        // Changed after connecting, so the unit still holds the 25C020 while type() looks up the
        // bad row through ChipAt.
        chip.selection.chipRow = row;
        EXPECT_EQ(chip.session.chips.ReadChip(chip.type(), 0, chip.buffer->data(), 256, false), 256)
            << row;
        // The exact frame shows which type was used: one address byte and a single read of 256.
        EXPECT_EQ(chip.TakeFrames(), std::vector<std::string>{Frame({"w 03", "w 00", "r 256"})})
            << row;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin())) << row;
    }
}

}  // namespace
}  // namespace pellam::chiptest
