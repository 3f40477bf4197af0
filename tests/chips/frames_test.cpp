// What reaches the wire for the documented read, write and compare examples, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "chip_bench.h"

namespace pellam::chiptest {
namespace {

using sim::UnitModel;

// One ready poll of a 25C chip is a whole frame of its own: instruction 05, then one status byte
// read.
const std::string kSpiStatusPoll = Frame({"w 05", "r 1"});

// Writes bytes the way TakeFrames does, as two upper-case digits with single spaces between: 0x0A
// and 0xFF give "0A FF". The range from `from` to `from + count` must lie inside the vector.
std::string Hex(const std::vector<std::uint8_t>& bytes, int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", bytes[static_cast<std::size_t>(i)]);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// Keeps the low eight bits only, so callers mask or limit larger addresses themselves.
std::string HexByte(int value) {
    return Hex({static_cast<std::uint8_t>(value)}, 0, 1);
}

// The frames without the ready polling, whose number depends on timing.
std::vector<std::string> WithoutPolls(std::vector<std::string> frames) {
    // The two families poll differently. Status polls are separate frames and are dropped whole;
    // data-out polls sit inside the write's frame and are cut out of its text.
    std::erase(frames, kSpiStatusPoll);
    for (std::string& frame : frames) {
        // The 7 characters of " ; poll" include the separator, so "w A0 ; poll ; poll" becomes "w
        // A0" with nothing left over.
        for (std::size_t at; (at = frame.find(" ; poll")) != std::string::npos;) {
            frame.erase(at, 7);
        }
    }
    return frames;
}

// The chip select stays low over the whole chip: the address is sent once and 131072 / 4096 = 32
// reads follow in the same frame.
TEST(ReadFrames, Whole25C1024IsOneInstructionAnd32BlockReads) {
    for (UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        ChipBench chip("25C1024", model);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        EXPECT_EQ(chip.session.chips.ReadChip(chip.type(), 0, chip.buffer->data(), 131072, true),
                  131072);
        std::string frame = Frame({"w 03", "w 00 00 00"});
        for (int block = 0; block < 32; ++block) {
            frame += " ; r 4096";
        }
        EXPECT_EQ(chip.TakeFrames(), std::vector<std::string>{frame});
        EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin()));
        EXPECT_EQ(chip.ui.steps.size(), 32u) << "progress moves once per block";
        EXPECT_EQ(chip.ui.ranges, (std::vector<std::pair<int, int>>{{0, 131071}}));
    }
}

// The 25C040 has 512 bytes but one address byte, so address bit 8 travels in the instruction: 0x03
// becomes 0x0B from 0x100 on. A read that starts below 0x100 and runs past it keeps 0x03, as the
// chip counts on by itself.
TEST(ReadFrames, NinthAddressBitComesFromTheStartOnly) {
    struct Case {
        int start;
        int count;
        std::string frame;
    };
    const Case cases[] = {
        {0, 512, Frame({"w 03", "w 00", "r 512"})},
        {0x100, 256, Frame({"w 0B", "w 00", "r 256"})},
        {0xF0, 0x20, Frame({"w 03", "w F0", "r 32"})},  // crosses 0x100 in one frame
    };
    for (const Case& c : cases) {
        ChipBench chip("25C040");
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        EXPECT_EQ(
            chip.session.chips.ReadChip(chip.type(), c.start, chip.buffer->data(), c.count, false),
            c.count);
        EXPECT_EQ(chip.TakeFrames(), std::vector<std::string>{c.frame}) << c.start;
        // ReadChip stores from the front of the buffer whatever the start address, unlike the
        // write and verify, which index their data by chip address.
        EXPECT_TRUE(std::equal(image.begin() + c.start, image.begin() + c.start + c.count,
                               chip.buffer->begin()))
            << c.start;
    }
}

// The caller counts in bytes, the wire in words: 6 bytes from byte 4 are words 2, 3 and 4, each in
// its own frame.
TEST(ReadFrames, AK6420SixBytesFromFourAreThreeWordFrames) {
    ChipBench chip("AK6420");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    chip.Connect();
    EXPECT_EQ(chip.session.chips.ReadChip(chip.type(), 4, chip.buffer->data(), 6, true), 6);
    EXPECT_EQ(chip.TakeFrames(),
              (std::vector<std::string>{Frame({"w A8 02", "r 2"}), Frame({"w A8 03", "r 2"}),
                                        Frame({"w A8 04", "r 2"})}));
    EXPECT_TRUE(std::equal(image.begin() + 4, image.begin() + 10, chip.buffer->begin()));
    // Progress for this word read runs in word numbers too, first and last included.
    EXPECT_EQ(chip.ui.ranges, (std::vector<std::pair<int, int>>{{2, 4}}));
}

// Writing 10 bytes from 0x0E with 16-byte pages gives 2 bytes up to 0x0F and 8 from 0x10. An
// unsplit write would wrap around inside the first page.
TEST(WriteFrames, PagesSplitAtPageBoundaries) {
    ChipBench chip("25C080");
    const auto image = chip.Pattern();
    chip.Connect();
    EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0x0E, image.data(), 10, true), 10);
    const auto frames = chip.TakeFrames();
    EXPECT_EQ(WithoutPolls(frames),
              (std::vector<std::string>{
                  "w 06", Frame({"w 02", "w 00 0E", "w " + Hex(image, 0x0E, 2)}), "w 06",
                  Frame({"w 02", "w 00 10", "w " + Hex(image, 0x10, 8)}), "w 08"}));
    // At least one poll per page; the exact number depends on timing, so the raw frames are
    // counted here.
    EXPECT_GE(std::count(frames.begin(), frames.end(), kSpiStatusPoll), 2)
        << "each page waits for its write cycle";
    const auto written = chip.Chip();
    EXPECT_TRUE(std::equal(image.begin() + 0x0E, image.begin() + 0x18, written.begin() + 0x0E));
    // The bytes on either side of the range must still be erased.
    EXPECT_EQ(written[0x0D], 0xFF);
    EXPECT_EQ(written[0x18], 0xFF);
}

// Write enable is spent by each write, so 128 single-byte pages need 128 enables, with one disable
// at the end.
TEST(WriteFrames, OneBytePagesEachHaveTheirOwnWriteEnable) {
    for (const char* name : {"25C010", "M95010"}) {
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.Connect();
        EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), 128, true), 128);
        std::vector<std::string> expected;
        for (int a = 0; a < 128; ++a) {
            expected.push_back("w 06");
            expected.push_back(Frame({"w 02", "w " + HexByte(a), "w " + Hex(image, a, 1)}));
        }
        expected.push_back("w 08");
        EXPECT_EQ(WithoutPolls(chip.TakeFrames()), expected) << name;
        EXPECT_EQ(chip.Chip(), image) << name;
    }
}

// Unlike a read, each page is addressed anew, so the instruction changes from 02 to 0A at the page
// starting at 256 while the address byte starts over at 00.
TEST(WriteFrames, Whole25C040SwitchesInstructionAt256) {
    ChipBench chip("25C040");
    const auto image = chip.Pattern();
    chip.Connect();
    EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), 512, true), 512);
    std::vector<std::string> expected;
    for (int a = 0; a < 512; a += 4) {
        expected.push_back("w 06");
        expected.push_back(
            Frame({a < 256 ? "w 02" : "w 0A", "w " + HexByte(a & 0xFF), "w " + Hex(image, a, 4)}));
    }
    expected.push_back("w 08");
    EXPECT_EQ(WithoutPolls(chip.TakeFrames()), expected);
    EXPECT_EQ(chip.Chip(), image);
}

// The trace shows longer data just as a count, so the contents are checked in the chip's memory
// instead, along with the untouched byte on each side.
TEST(WriteFrames, Page0x1200Of25C512HasThreeAddressBytes) {
    ChipBench chip("25C512");
    const auto image = chip.Pattern();
    chip.Connect();
    EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0x1200, image.data(), 128, false), 128);
    EXPECT_EQ(WithoutPolls(chip.TakeFrames()),
              (std::vector<std::string>{"w 06", Frame({"w 02", "w 00 12 00", "w #128"}), "w 08"}));
    const auto written = chip.Chip();
    EXPECT_TRUE(
        std::equal(image.begin() + 0x1200, image.begin() + 0x1280, written.begin() + 0x1200));
    EXPECT_EQ(written[0x11FF], 0xFF);
    EXPECT_EQ(written[0x1280], 0xFF);
}

// Each of the 256 words is one frame holding the instruction, the word address and the two data
// bytes.
TEST(WriteFrames, WholeAK6440HasNoWriteEnableAndEndsWithWriteDisable) {
    ChipBench chip("AK6440");
    const auto image = chip.Pattern();
    chip.Connect();
    EXPECT_EQ(chip.session.chips.WriteChip(chip.type(), 0, image.data(), 512, true), 512);
    const auto frames = chip.TakeFrames();
    std::vector<std::string> expected;
    for (int w = 0; w < 256; ++w) {
        // The high byte of the word, at the odd position, goes first.
        expected.push_back(Frame(
            {"w A4 " + HexByte(w), "w " + Hex(image, 2 * w + 1, 1) + " " + Hex(image, 2 * w, 1)}));
    }
    expected.push_back(Frame({"w A0", "w 00"}));
    EXPECT_EQ(WithoutPolls(frames), expected);
    // The comparison above had its polls removed, so the wait is checked on the raw frames. Frame
    // w is word w because nothing else is sent between the words.
    for (int w = 0; w < 256; ++w) {
        EXPECT_NE(frames[static_cast<std::size_t>(w)].find("poll"), std::string::npos)
            << "word " << w << " must wait for ready inside its frame";
    }
    EXPECT_EQ(chip.Chip(), image);
}

// Each chunk is a new read with its own address: 40 bytes on 16-byte pages make 16, 16 and 8,
// while the word chip reads two bytes a frame.
TEST(VerifyFrames, ChunksArePagesWithAShortLastChunk) {
    struct Case {
        const char* chip;
        int count;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"25C080", 10, {Frame({"w 03", "w 00 00", "r 10"})}},
        {"25C080",
         40,
         {Frame({"w 03", "w 00 00", "r 16"}), Frame({"w 03", "w 00 10", "r 16"}),
          Frame({"w 03", "w 00 20", "r 8"})}},
        {"AK6440",
         6,
         {Frame({"w A8 00", "r 2"}), Frame({"w A8 01", "r 2"}), Frame({"w A8 02", "r 2"})}},
    };
    for (const Case& c : cases) {
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        chip.Connect();
        EXPECT_EQ(chip.session.chips.VerifyChip(chip.type(), 0, image.data(), c.count, true).equal,
                  c.count);
        // No polls are stripped here: a compare writes nothing, so any poll would be an unexpected
        // frame.
        EXPECT_EQ(chip.TakeFrames(), c.frames) << c.chip << " " << c.count;
        EXPECT_TRUE(chip.ui.mismatches.empty());
        EXPECT_EQ(chip.ui.ranges, (std::vector<std::pair<int, int>>{{0, c.count - 1}}))
            << "progress counts bytes for every family";
    }
}

}  // namespace
}  // namespace pellam::chiptest
