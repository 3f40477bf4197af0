// The modify dialog's single-unit read and write over the simulator: what goes over the wire,
// what the chip and the image hold afterwards, and what the user is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "chip_bench.h"
#include "dialogs/modify.h"

namespace pellam::chiptest {
namespace {

const std::string kProgrammerNotFound = "TOLV-USBが見つかりません。";
const std::string kReadError = "データの読込でエラーが発生しました。";
const std::string kWriteError = "データの書込でエラーが発生しました。";
const std::string kRangeError = "アドレスが範囲外です。正しいアドレスを入力してください。";
const std::string kAlignError =
    "16ビットモードで奇数アドレスが指定されました。16ビットモードでは、アドレスは偶数になるようにし"
    "てください。";

using Strings = std::vector<std::string>;

// Gives upper-case hex padded with zeros, so a value of 0x1F asked for in 4 digits becomes "001F".
// The 8-byte array leaves room for 7 digits and the terminator; snprintf would cut anything
// longer.
std::string HexText(int value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// What the exchange does through this target shows up in the bench's own image and user interface,
// which is where the tests look afterwards.
ModifyTarget TargetOf(ChipBench& chip) {
    return {chip.session, chip.ui, chip.selection, *chip.buffer};
}

// The frames without ready polling, whose count depends on timing.
Strings WithoutPolls(Strings frames) {
    // A status read standing as its own frame goes whole; polls recorded inside another frame are
    // cut out by the loop below.
    std::erase(frames, Frame({"w 05", "r 1"}));
    for (std::string& frame : frames) {
        // The marker is seven characters long, hence the 7 in the erase. The search starts again
        // from the front until none is left.
        for (std::size_t at; (at = frame.find(" ; poll")) != std::string::npos;) {
            frame.erase(at, 7);
        }
    }
    return frames;
}

// Each exchange runs over its own connection, under the guard, and ends released.
void ExpectOneGuardedConnection(ChipBench& chip, const Strings& trace) {
    // The check must come first, since front() and back() on an empty vector are undefined. A
    // failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace.front().starts_with("open ")) << trace.front();
    EXPECT_EQ(trace.back(), "close");
    // These counters run from the creation of the bench, so the helper fits only a test that has
    // made a single exchange so far.
    EXPECT_EQ(chip.ui.disables, 1);
    EXPECT_EQ(chip.ui.enables, 1);
    EXPECT_FALSE(chip.session.commands.IsRunning());
}

TEST(ModifyRead, SpiByteLandsInPanelAndImageOnly) {
    ChipBench chip("25C020");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    // The background value makes stray stores visible: exactly one byte may differ from 0xEE
    // afterwards. That count also needs the pattern to hold something other than 0xEE at 0x1F.
    chip.buffer->fill(0xEE);
    EXPECT_EQ(ModifyRead(TargetOf(chip), "1f"), HexText(image[0x1F], 2));
    const Strings trace = chip.TakeTrace();
    ExpectOneGuardedConnection(chip, trace);
    EXPECT_EQ(chip.buffer->at(0x1F), image[0x1F]);
    EXPECT_EQ(std::count(chip.buffer->begin(), chip.buffer->end(), 0xEE), kDataBufferSize - 1);
    EXPECT_EQ(chip.ui.refreshes, 1);
    EXPECT_TRUE(chip.ui.messages.empty());
    EXPECT_TRUE(chip.ui.captions.empty()) << "no progress dialog";
}

TEST(ModifyRead, SpiByteIsOneFrameAtItsAddress) {
    ChipBench chip("25C020");
    chip.SetChip(chip.Pattern());
    ModifyRead(TargetOf(chip), "FF");
    EXPECT_EQ(chip.TakeFrames(), Strings{Frame({"w 03", "w FF", "r 1"})});
}

TEST(ModifyRead, ThreeWireWordIsLowByteFirstInImage) {
    for (const char* name : {"BR9016", "AK6416"}) {
        SCOPED_TRACE(name);
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        // The byte at the even address is the low half: 0x34 at 2 and 0x12 at 3 would show as
        // "1234". The shift binds tighter than the OR.
        EXPECT_EQ(ModifyRead(TargetOf(chip), "2"), HexText(image[2] | image[3] << 8, 4));
        EXPECT_EQ(chip.buffer->at(2), image[2]);
        EXPECT_EQ(chip.buffer->at(3), image[3]);
        // Relies on the image of a new bench being zero, as this test does not fill it first.
        EXPECT_EQ(chip.buffer->at(4), 0x00) << "only the word read is stored";
        ExpectOneGuardedConnection(chip, chip.TakeTrace());
    }
}

TEST(ModifyWrite, SpiByteGoesToImageAndChip) {
    ChipBench chip("25C020");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "10", "5a"), CommandOutcome::Done);
    EXPECT_EQ(chip.buffer->at(0x10), 0x5A);
    // Comparing the whole chip, not just address 0x10, also catches a write that lands somewhere
    // else.
    auto expected = image;
    expected[0x10] = 0x5A;
    EXPECT_EQ(chip.Chip(), expected);
    EXPECT_EQ(WithoutPolls(chip.TakeFrames()),
              (Strings{"w 06", Frame({"w 02", "w 10", "w 5A"}), "w 08"}));
    EXPECT_EQ(chip.ui.refreshes, 1);
    EXPECT_TRUE(chip.ui.messages.empty());
}

TEST(ModifyWrite, ThreeWireWordHighByteAtOddPosition) {
    ChipBench chip("AK6416");
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "4", "ABCD"), CommandOutcome::Done);
    EXPECT_EQ(chip.buffer->at(4), 0xCD);
    EXPECT_EQ(chip.buffer->at(5), 0xAB);
    const auto written = chip.Chip();
    EXPECT_EQ(written[4], 0xCD);
    EXPECT_EQ(written[5], 0xAB);
    // The unwritten chip reads 0xFF throughout, and neither 0xCD nor 0xAB is 0xFF, so size minus 2
    // means that just these two bytes changed.
    EXPECT_EQ(std::count(written.begin(), written.end(), 0xFF),
              static_cast<std::ptrdiff_t>(written.size()) - 2);
    // Write enable from the connection, the word high byte first, write disable to end.
    EXPECT_EQ(
        WithoutPolls(chip.TakeFrames()),
        (Strings{Frame({"w A3", "w 00"}), Frame({"w A4 02", "w AB CD"}), Frame({"w A0", "w 00"})}));
}

TEST(ModifyWrite, BitReversedWordReadsBackTheSame) {
    ChipBench chip("BR9016");
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "7E", "1234"), CommandOutcome::Done);
    // Without clearing the image, a read that stored nothing could go unnoticed. The round trip
    // alone would also pass if both directions shared one mistake, so the chip's own bytes are
    // checked after it.
    chip.buffer->fill(0);
    EXPECT_EQ(ModifyRead(TargetOf(chip), "7E"), "1234");
    EXPECT_EQ(chip.Chip()[0x7E], 0x34);
    EXPECT_EQ(chip.Chip()[0x7F], 0x12);
}

TEST(ModifyWrite, ValueKeepsOnlyTheUnitsLowBits) {
    ChipBench chip("25C020");
    // The value is masked to the unit, not refused: 0x1A5 keeps its low eight bits, 0xA5.
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "0", "1A5"), CommandOutcome::Done);
    EXPECT_EQ(chip.Chip()[0], 0xA5);
    EXPECT_EQ(chip.buffer->at(1), 0x00) << "no second byte for an 8-bit chip";
}

TEST(ModifyAddress, RefusedAddressesNeverTouchTheProgrammer) {
    struct Case {
        const char* chip;
        const char* address;
        std::string message;
    };
    // The addresses sit on the edges. The BR9010 ends at 7F, which is in range but odd, so it gets
    // the alignment message, while 80 is the first address past the end. For the 25C020 that is
    // 100. Text without a hex digit counts as out of range.
    const Case cases[] = {
        {"BR9016", "3", kAlignError},        {"BR9010", "7F", kAlignError},
        {"BR9010", "80", kRangeError},       {"25C020", "100", kRangeError},
        {"25C020", "FFFFFFFF", kRangeError},  // negative as a signed 32-bit number
        {"25C020", "", kRangeError},         {"25C020", "xyz", kRangeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " at '" + c.address + "'");
        // A new bench for each case starts the messages, trace and refresh count from nothing.
        ChipBench chip(c.chip);
        chip.buffer->fill(0x11);
        EXPECT_EQ(ModifyRead(TargetOf(chip), c.address), std::nullopt);
        EXPECT_EQ(ModifyWrite(TargetOf(chip), c.address, "22"), CommandOutcome::NotConnected);
        // One message from the read and one from the write, so both go through the same address
        // check.
        EXPECT_EQ(chip.ui.messages, (Strings{c.message, c.message}));
        EXPECT_TRUE(chip.TakeTrace().empty());
        EXPECT_EQ(std::count(chip.buffer->begin(), chip.buffer->end(), 0x11), kDataBufferSize);
        EXPECT_EQ(chip.ui.refreshes, 0);
    }
}

// The last unit starts one unit before the end: FF for single bytes on a 256-byte chip, 7E for
// words on a 128-byte chip, where the word covers 7E and 7F. A range check off by one would refuse
// these.
TEST(ModifyAddress, LastUnitOfTheChipIsUsable) {
    ChipBench spi("25C020");
    EXPECT_EQ(ModifyWrite(TargetOf(spi), "FF", "77"), CommandOutcome::Done);
    EXPECT_EQ(spi.Chip()[0xFF], 0x77);
    ChipBench word("BR9010");
    EXPECT_EQ(ModifyWrite(TargetOf(word), "7E", "7766"), CommandOutcome::Done);
    EXPECT_TRUE(spi.ui.messages.empty());
    EXPECT_TRUE(word.ui.messages.empty());
}

// The value is parsed before the image is changed or the connection opened, so a refusal leaves no
// trace in either.
TEST(ModifyWrite, ValueWithoutDigitWritesNothing) {
    ChipBench chip("25C020");
    chip.buffer->fill(0x11);
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "10", ""), CommandOutcome::NotConnected);
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "10", "G"), CommandOutcome::NotConnected);
    EXPECT_TRUE(chip.TakeTrace().empty());
    EXPECT_EQ(chip.buffer->at(0x10), 0x11);
}

TEST(ModifyRead, FailedReadReportsAndKeepsTheImage) {
    for (const char* name : {"25C020", "AK6416"}) {
        SCOPED_TRACE(name);
        ChipBench chip(name);
        chip.SetChip(chip.Pattern());
        sim::UnitFaults faults;
        faults.stopAfterBytes = 0;
        chip.SetFaults(faults);
        chip.buffer->fill(0x11);
        // The empty string and nullopt mean different things: empty says that the exchange ran and
        // failed, nullopt that it never started, as with a refused address, a missing programmer
        // or a running command.
        EXPECT_EQ(ModifyRead(TargetOf(chip), "2"), "") << "an empty panel: nothing was read";
        EXPECT_EQ(chip.ui.messages, Strings{kReadError});
        EXPECT_EQ(chip.buffer->at(2), 0x11);
        EXPECT_EQ(chip.buffer->at(3), 0x11);
        ExpectOneGuardedConnection(chip, chip.TakeTrace());
    }
}

TEST(ModifyWrite, FailedWriteReportsReleasesAndKeepsTheNewValue) {
    ChipBench chip("25C020");
    sim::UnitFaults faults;
    faults.neverReady = true;
    chip.SetFaults(faults);
    // Failed is kept for an exchange that began; a write that never got a connection reports
    // NotConnected instead. After a failure the image and the chip may therefore differ at this
    // address.
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "20", "C3"), CommandOutcome::Failed);
    EXPECT_EQ(chip.ui.messages, Strings{kWriteError});
    EXPECT_EQ(chip.buffer->at(0x20), 0xC3) << "the image keeps the value to write again";
    ExpectOneGuardedConnection(chip, chip.TakeTrace());
}

TEST(ModifyExchange, NoProgrammerLeavesEverythingAsItWas) {
    ChipBench chip("25C020");
    chip.selection.programmerIndex = -1;
    chip.buffer->fill(0x11);
    EXPECT_EQ(ModifyRead(TargetOf(chip), "10"), std::nullopt);
    EXPECT_EQ(ModifyWrite(TargetOf(chip), "10", "22"), CommandOutcome::NotConnected);
    EXPECT_EQ(chip.ui.messages, (Strings{kProgrammerNotFound, kProgrammerNotFound}));
    // Together with the failed write above, this fixes the order: the new value enters the image
    // only once the connection is open, and stays there if the chip then fails.
    EXPECT_EQ(chip.buffer->at(0x10), 0x11);
    EXPECT_EQ(chip.ui.disables, 0);
    EXPECT_EQ(chip.ui.refreshes, 0);
}

TEST(ModifyExchange, RefusedWhileAnotherCommandRuns) {
    ChipBench chip("25C020");
    chip.SetChip(chip.Pattern());
    // The starting text is a marker. It tells a refused read, which gives nullopt, from a hook
    // that was never called.
    std::optional<std::string> readDuring = "not tried";
    std::optional<CommandOutcome> wroteDuring;
    chip.ui.onStep = [&](int) {
        // After the first attempt the result no longer equals the marker, so later progress steps
        // do not try again.
        if (readDuring == "not tried") {
            readDuring = ModifyRead(TargetOf(chip), "10");
            wroteDuring = ModifyWrite(TargetOf(chip), "10", "22");
        }
    };
    EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer), CommandOutcome::Done);
    EXPECT_EQ(readDuring, std::nullopt);
    EXPECT_EQ(wroteDuring, CommandOutcome::NotConnected);
    // The pattern comes out the same on each call, so it can be asked for again here instead of
    // being kept.
    EXPECT_EQ(chip.Chip(), chip.Pattern()) << "nothing written";
    EXPECT_EQ(chip.TakeFrames().size(), 1u) << "only the whole-chip read reached the chip";
}

}  // namespace
}  // namespace pellam::chiptest
