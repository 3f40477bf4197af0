// A changed-only write over the simulated bench: one read first, then write frames only for the
// pages (words on 3-wire chips) that differ, and a verify of only those.
#include <gtest/gtest.h>

#include <algorithm>

#include "chip_bench.h"

namespace pellam::chiptest {
namespace {

// The address part of every SPI page write frame ("w 02 ; w 00 20 ; ..." gives "w 00 20").
std::vector<std::string> PageWriteAddresses(const std::vector<std::string>& frames) {
    std::vector<std::string> addresses;
    for (const std::string& frame : frames) {
        if (frame.starts_with("w 02 ; ")) {
            addresses.push_back(frame.substr(7, frame.find(" ; ", 7) - 7));
        }
    }
    return addresses;
}

// Frames that read data: the first read and the verify chunks, not the status polls.
std::vector<std::string> DataReads(const std::vector<std::string>& frames) {
    std::vector<std::string> reads;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(reads),
                 [](const std::string& frame) { return frame.starts_with("w 03 ; "); });
    return reads;
}

TEST(ChangedOnlyWrite, SpiWritesAndVerifiesOnlyTheChangedPages) {
    ChipBench chip("25C080");  // 16-byte pages
    const auto image = chip.Pattern(1);
    auto contents = image;
    contents[0x25] ^= 0xFF;  // page 0x20
    contents[0x5F] ^= 0x01;  // pages 0x50 and 0x60 side by side: one run
    contents[0x60] ^= 0x01;
    chip.SetChip(contents);
    std::copy(image.begin(), image.end(), chip.buffer->begin());
    chip.TakeFrames();

    ChangedUnits counts;
    EXPECT_EQ(
        chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, 0, 1024, true, counts),
        CommandOutcome::Done);
    const auto frames = chip.TakeFrames();
    EXPECT_EQ(PageWriteAddresses(frames),
              (std::vector<std::string>{"w 00 20", "w 00 50", "w 00 60"}));
    EXPECT_EQ(DataReads(frames),
              (std::vector<std::string>{
                  Frame({"w 03", "w 00 00", "r 1024"}), Frame({"w 03", "w 00 20", "r 16"}),
                  Frame({"w 03", "w 00 50", "r 16"}), Frame({"w 03", "w 00 60", "r 16"})}))
        << "one read of the range, then a verify of the written pages only";
    EXPECT_EQ(counts.changed, 3);
    EXPECT_EQ(counts.unchanged, 61);
    EXPECT_EQ(chip.Chip(), image);
}

TEST(ChangedOnlyWrite, RangeCutPagesCountAndOnlyTheRangeIsWritten) {
    ChipBench chip("25C080");
    const auto image = chip.Pattern(2);
    auto contents = image;
    contents[0x18] ^= 0xFF;  // inside the range, in a page the range cuts
    contents[0x30] ^= 0xFF;  // outside the range: stays as it is
    chip.SetChip(contents);
    std::copy(image.begin(), image.end(), chip.buffer->begin());
    chip.TakeFrames();

    ChangedUnits counts;
    EXPECT_EQ(chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, 0x08, 0x20, false,
                                                     counts),
              CommandOutcome::Done);
    EXPECT_EQ(PageWriteAddresses(chip.TakeFrames()), std::vector<std::string>{"w 00 10"});
    EXPECT_EQ(counts.changed, 1);
    EXPECT_EQ(counts.unchanged, 2) << "0x08-0x0F and 0x20-0x27";
    EXPECT_EQ(chip.Chip()[0x18], image[0x18]);
    EXPECT_EQ(chip.Chip()[0x30], contents[0x30]);
}

// A page the range cuts, at either end or both, counts as written once its bytes in the range are.
TEST(ChangedOnlyWrite, PagesCutByTheRangeCountWhenWritten) {
    struct Case {
        int start;
        int length;
        std::vector<int> changes;
        int changed;
    };
    const Case cases[] = {
        {0x08, 0x1A, {0x21}, 1},                // the last page cut by the range's end
        {0x08, 0x1A, {0x09}, 1},                // the first page cut by the range's start
        {0x08, 0x1A, {0x09, 0x21}, 2},          // both, as two runs
        {0x103, 0x05, {0x105}, 1},              // one page cut on both sides
        {0xF0, 0x21, {0xF5, 0x100, 0x110}, 3},  // one run across the ninth address bit, cut last
        {0x00, 0x200, {0x00, 0x1FF}, 2},        // whole pages only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.start << "+" << c.length);
        ChipBench chip("25C040");  // 16-byte pages
        const auto image = chip.Pattern(6);
        auto contents = image;
        for (const int address : c.changes) {
            contents[static_cast<std::size_t>(address)] ^= 0xFF;
        }
        chip.SetChip(contents);
        std::copy(image.begin(), image.end(), chip.buffer->begin());

        ChangedUnits counts;
        EXPECT_EQ(chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, c.start,
                                                         c.length, true, counts),
                  CommandOutcome::Done);
        EXPECT_EQ(counts.changed, c.changed);
        EXPECT_EQ(counts.written, c.changed);
        EXPECT_EQ(chip.Chip(), image);
    }
}

TEST(ChangedOnlyWrite, ThreeWireChipsWriteOnlyTheChangedWords) {
    for (const char* name : {"BR9016", "AK6440"}) {
        SCOPED_TRACE(name);
        ChipBench chip(name);
        const auto image = chip.Pattern(3);
        auto contents = image;
        contents[10] ^= 0x80;  // word 5
        contents[11] ^= 0x01;  // the same word
        contents[100] ^= 0x02;
        chip.SetChip(contents);
        std::copy(image.begin(), image.end(), chip.buffer->begin());
        chip.TakeFrames();

        ChangedUnits counts;
        EXPECT_EQ(chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, 0, chip.Size(),
                                                         true, counts),
                  CommandOutcome::Done);
        const auto frames = chip.TakeFrames();
        // A 3-wire word write waits for its cycle inside its own frame.
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                                [](const std::string& frame) {
                                    return frame.find("poll") != std::string::npos;
                                }),
                  2);
        EXPECT_EQ(counts.changed, 2);
        EXPECT_EQ(counts.unchanged, chip.Size() / 2 - 2);
        EXPECT_EQ(chip.Chip(), image);
    }
}

TEST(ChangedOnlyWrite, AChipThatHoldsTheImageIsNotWritten) {
    ChipBench chip("25C256");
    const auto image = chip.Pattern(4);
    chip.SetChip(image);
    std::copy(image.begin(), image.end(), chip.buffer->begin());
    chip.TakeFrames();

    ChangedUnits counts;
    EXPECT_EQ(
        chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, 0, 32768, true, counts),
        CommandOutcome::Done);
    const auto frames = chip.TakeFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "w 06"), 0) << "no write enable at all";
    EXPECT_EQ(DataReads(frames).size(), 1u);
    EXPECT_EQ(counts.changed, 0);
    EXPECT_EQ(counts.unchanged, 512);
    EXPECT_EQ(chip.ui.messages, std::vector<std::string>{"エラーは見つかりませんでした。"});
}

TEST(ChangedOnlyWrite, AShortFirstReadWritesNothing) {
    ChipBench chip("25C256");
    const auto image = chip.Pattern(5);
    chip.SetChip(std::vector<std::uint8_t>(32768, 0xFF));
    sim::UnitFaults faults;
    faults.stopAfterBytes = 20000;
    chip.SetFaults(faults);
    std::copy(image.begin(), image.end(), chip.buffer->begin());

    ChangedUnits counts;
    EXPECT_EQ(
        chip.session.commands.WriteChangedOnly(chip.type(), *chip.buffer, 0, 32768, true, counts),
        CommandOutcome::Failed);
    EXPECT_EQ(chip.ui.messages, std::vector<std::string>{"データの読込でエラーが発生しました。"});
    EXPECT_EQ(chip.Chip(), std::vector<std::uint8_t>(32768, 0xFF))
        << "bytes that were never read are not taken as differing or equal";
}

}  // namespace
}  // namespace pellam::chiptest
