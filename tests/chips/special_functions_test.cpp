// The special functions over the simulator: the frames on the wire, what they do to the chip,
// and what the dialog is shown.
#include "chips/special_functions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue.h"
#include "chip_bench.h"

namespace pellam::chiptest {
namespace {

using sim::UnitModel;

// Instruction and answer byte share one frame. Protection checks, erase polls and read-backs all
// look like this, so the tests tell them apart by position and number.
const std::string kReadStatus = Frame({"w 05", "r 1"});
const char kNoSupply[] = "デバイスの電源が入りません。";

// Keeps what it is shown in order, so a test can check the whole sequence, including that nothing
// was shown, and not just the last state.
class RecordingView final : public SpecialFunctionsView {
public:
    void ShowStatusBits(std::uint8_t status) override { shown.push_back(status); }
    void SetStatusLine(const std::string& text) override { lines.push_back(text); }

    std::vector<std::uint8_t> shown;
    std::vector<std::string> lines;
};

// A chip bench with the special functions of the dialog over its session.
struct SpecialBench {
    explicit SpecialBench(std::string_view chipName, UnitModel model = UnitModel::Brask10)
        : chip(chipName, model) {}

    // Puts the chip back into its socket with this timing and contents.
    void Reinsert(const sim::ChipTiming& timing, const std::vector<std::uint8_t>& contents) {
        // The insert comes before the contents, so that they land in the chip now in the socket. A
        // failed ASSERT returns from this function only, not from the test.
        ASSERT_TRUE(chip.unit->InsertChip(chip.unit->chipName(), timing));
        chip.SetChip(contents);
    }
    std::int64_t Now() { return chip.bench.clock().NowMicroseconds(); }
    // Lets a status write cycle finish.
    void Wait() { chip.bench.clock().Advance(20000); }
    // The frames since the last call. A BRASK-10 releases its lines high, chip select among
    // them, so the cutter sees an empty frame between two exchanges; those are dropped.
    std::vector<std::string> Frames() {
        std::vector<std::string> frames = chip.TakeFrames();
        std::erase(frames, "");
        return frames;
    }

    // Member order matters: the functions are built from the session and clock inside the bench
    // and from the view, so both must be declared, and thereby constructed, before them.
    ChipBench chip;
    RecordingView view;
    SpecialFunctions functions{chip.session.connection, chip.session.commands, chip.bench.clock(),
                               view};
};

std::vector<std::string> Repeated(const std::string& frame, int times) {
    // The count must not be negative, since the cast would turn it into a huge size. Callers that
    // subtract from a frame count check its minimum first.
    return std::vector<std::string>(static_cast<std::size_t>(times), frame);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(SpecialFunctions, StatusReadIsOneFrameOverItsOwnGuardedConnection) {
    for (UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        SpecialBench special("25C256", model);
        special.functions.ReadStatus(special.chip.type());
        const std::vector<std::string> trace = special.chip.TakeTrace();
        ASSERT_FALSE(trace.empty());
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(trace.front().rfind("open ", 0), 0u) << trace.front();
        EXPECT_EQ(trace.back(), "close");
        // Taking the trace above used up the first exchange, so the frames below belong to this
        // second read alone.
        special.functions.ReadStatus(special.chip.type());
        EXPECT_EQ(special.Frames(), std::vector<std::string>{kReadStatus});
        EXPECT_EQ(special.view.shown, (std::vector<std::uint8_t>{0x00, 0x00}));
        EXPECT_EQ(special.chip.ui.disables, 2);
        EXPECT_EQ(special.chip.ui.enables, 2);
        EXPECT_TRUE(special.view.lines.empty());
    }
}

TEST(SpecialFunctions, OnlySrwdAndTheBlockProtectBitsToggle) {
    SpecialBench special("25C256");
    for (int bit = 0; bit < 8; ++bit) {
        const bool togglable = bit == 7 || bit == 3 || bit == 2;
        EXPECT_EQ(special.functions.ToggleStatusBit(bit), togglable) << bit;
    }
    // Bits 7, 3 and 2 give 0x80 + 0x08 + 0x04 = 0x8C, counted from a held status of 0. Toggling
    // bit 7 again leaves 0x0C.
    EXPECT_EQ(special.functions.HeldStatus(), 0x8C);
    EXPECT_TRUE(special.functions.ToggleStatusBit(7));
    EXPECT_EQ(special.functions.HeldStatus(), 0x0C);
    // Four entries for nine calls: a refused toggle does not refresh the view.
    EXPECT_EQ(special.view.shown, (std::vector<std::uint8_t>{0x04, 0x0C, 0x8C, 0x0C}));
    EXPECT_TRUE(special.chip.TakeTrace().empty()) << "a toggle sends nothing";
}

TEST(SpecialFunctions, StatusWriteSendsAllBitsBetweenEnableAndDisableThenReadsBackAtOnce) {
    SpecialBench special("25C256");
    special.functions.ReadStatus(special.chip.type());  // 0x00 on a fresh chip
    special.functions.ToggleStatusBit(3);
    special.functions.ToggleStatusBit(2);
    // Drops the frames of the first read, so that the comparison below starts with the write.
    special.chip.TakeTrace();
    special.functions.WriteStatus(special.chip.type());
    EXPECT_EQ(special.Frames(),
              (std::vector<std::string>{"w 06", Frame({"w 01", "w 0C"}), "w 08", kReadStatus}));
    // No wait before the read-back: the chip is still storing the value (WIP and WEL set).
    EXPECT_EQ(special.functions.HeldStatus(), 0x0F);
    EXPECT_EQ(special.view.shown.back(), 0x0F);
    special.Wait();
    special.functions.ReadStatus(special.chip.type());
    EXPECT_EQ(special.functions.HeldStatus(), 0x0C);

    // What was read, WIP and WEL included, goes out as it stands on the next write.
    special.functions.WriteStatus(special.chip.type());
    special.Wait();
    special.chip.TakeTrace();
    special.functions.WriteStatus(special.chip.type());
    // Index 1 is the status frame, as index 0 is the write enable.
    EXPECT_EQ(special.Frames()[1], Frame({"w 01", "w 0F"}));
    EXPECT_EQ(special.chip.ui.disables, special.chip.ui.enables);
}

TEST(SpecialFunctions, BlockProtectBitsWrittenReallyProtectTheChip) {
    struct Case {
        std::uint8_t bits;  // BP1, BP0
        int protectedFrom;
    };
    // The bits protect the upper none, quarter, half or all of the 131072 bytes. For 0x04 that is
    // 131072 - 32768 = 98304 as the first protected address.
    const Case cases[] = {{0x00, 131072}, {0x04, 98304}, {0x08, 65536}, {0x0C, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protectedFrom);
        SpecialBench special("25C1024");
        const auto image = special.chip.Pattern();
        special.functions.ReadStatus(special.chip.type());
        for (int bit : {2, 3}) {
            // Bit 2 stands for 0x04 and bit 3 for 0x08. A toggle flips the held bit, so this gives
            // the wanted value only from a held status of 0.
            if (c.bits & (1 << bit)) {
                special.functions.ToggleStatusBit(bit);
            }
        }
        special.functions.WriteStatus(special.chip.type());
        // The read-back inside the write still shows WIP and WEL. Only a read after the cycle has
        // ended gives the plain protect bits compared below.
        special.Wait();
        special.functions.ReadStatus(special.chip.type());
        EXPECT_EQ(special.functions.HeldStatus(), c.bits);
        EXPECT_EQ(ProtectedFrom(131072, special.functions.HeldStatus()), c.protectedFrom);

        std::copy(image.begin(), image.end(), special.chip.buffer->begin());
        // The write reports Done even with the whole chip protected, so the effect of the bits can
        // be seen only in the chip's contents.
        EXPECT_EQ(
            special.chip.session.commands.WriteWholeChip(special.chip.type(), *special.chip.buffer),
            CommandOutcome::Done);
        const auto chip = special.chip.Chip();
        // For 0x0C this range is empty, and for 0x00 the one below is; both checks then hold
        // trivially. The chip starts out erased, so refused bytes still read 0xFF.
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.protectedFrom, chip.begin()));
        EXPECT_TRUE(std::all_of(chip.begin() + c.protectedFrom, chip.end(),
                                [](std::uint8_t b) { return b == 0xFF; }));
    }
}

TEST(SpecialFunctions, SectorEraseSendsItsAddressIn24BitsAndErasesThatSectorOnly) {
    // Each address is the sector number times 0x8000, high byte first: sector 3 gives 0x018000,
    // sent as 01 80 00.
    const std::string addresses[] = {"w 00 00 00", "w 00 80 00", "w 01 00 00", "w 01 80 00"};
    for (int sector = 0; sector < 4; ++sector) {
        SCOPED_TRACE(sector);
        SpecialBench special("25C1024");
        const auto image = special.chip.Pattern();
        special.chip.SetChip(image);
        special.functions.EraseSector(special.chip.type(), sector);

        // The protection check, enable, the erase, then polls until ready and a last read.
        const auto frames = special.Frames();
        // Five is the least possible: check, enable, erase, one poll and the last read. It also
        // keeps the indexes and the subtraction below in range.
        ASSERT_GE(frames.size(), 5u);
        EXPECT_EQ(frames[0], kReadStatus);
        EXPECT_EQ(frames[1], "w 06");
        EXPECT_EQ(frames[2], Frame({"w 52", addresses[sector]}));
        EXPECT_EQ(std::vector<std::string>(frames.begin() + 3, frames.end()),
                  Repeated(kReadStatus, static_cast<int>(frames.size()) - 3));

        const auto chip = special.chip.Chip();
        // One byte in every 4096 is sampled, which makes eight in each 32768-byte sector.
        // Whole-number division by the sector size tells which sector an address lies in.
        for (int address = 0; address < 131072; address += 4096) {
            const bool erased = address / kSectorSize == sector;
            EXPECT_EQ(chip[static_cast<std::size_t>(address)], erased ? 0xFF : image[address])
                << address;
        }
        EXPECT_EQ(
            special.view.lines,
            (std::vector<std::string>{"セクタ消去中。しばらくお待ちください。", "セクタ消去完了"}));
        EXPECT_EQ(special.functions.HeldStatus() & kStatusBusyBit, 0);
        EXPECT_EQ(special.chip.ui.disables, 1);
        EXPECT_EQ(special.chip.ui.enables, 1);
    }
}

TEST(SpecialFunctions, PollingCostsOne100msWaitPerStatusReadUntilReady) {
    struct Case {
        std::int64_t eraseUs;
        int polls;
    };
    // The wait follows each status read, even the one that finds the chip ready. An erase of
    // 250000 µs is polled at about 0, 100, 200 and 300 ms, which makes 4 polls; one of 20000 µs is
    // busy at the first and done at the second.
    for (const Case& c : {Case{0, 1}, Case{20000, 2}, Case{250000, 4}}) {
        SCOPED_TRACE(c.eraseUs);
        SpecialBench special("25C512");
        sim::ChipTiming timing;
        timing.sectorEraseUs = c.eraseUs;
        special.Reinsert(timing, special.chip.Pattern());
        // Taken after the chip is reinserted, so that only the erase itself is measured.
        const std::int64_t before = special.Now();
        special.functions.EraseSector(special.chip.type(), 1);
        const std::int64_t waited = special.Now() - before;
        // The extra status read is the closing one, which comes after the polls and has no wait of
        // its own.
        EXPECT_EQ(special.Frames(), Joined({{kReadStatus, "w 06", Frame({"w 52", "w 00 80 00"})},
                                            Repeated(kReadStatus, c.polls + 1)}));
        EXPECT_GE(waited, c.polls * 100000);
        // The margin of 50 ms leaves room for the time on the wire but not for another 100 ms
        // wait.
        EXPECT_LT(waited, c.polls * 100000 + 50000);
        EXPECT_EQ(special.view.lines.back(), "セクタ消去完了");
    }
}

TEST(SpecialFunctions, ChipEraseIsOneInstructionAndErasesEveryByte) {
    for (const char* name : {"25C512", "25C1024"}) {
        SCOPED_TRACE(name);
        SpecialBench special(name);
        special.chip.SetChip(special.chip.Pattern());
        special.functions.EraseChip(special.chip.type());
        const auto frames = special.Frames();
        ASSERT_GE(frames.size(), 4u);
        // Only the first three frames are compared, as the number of polls after them depends on
        // the erase time. The erase frame carries no address.
        EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 3),
                  (std::vector<std::string>{kReadStatus, "w 06", "w 62"}));
        const auto chip = special.chip.Chip();
        EXPECT_TRUE(
            std::all_of(chip.begin(), chip.end(), [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(
            special.view.lines,
            (std::vector<std::string>{"チップ消去中。しばらくお待ちください。", "チップ消去完了"}));
    }
}

TEST(SpecialFunctions, AChipThatNeverFinishesIsPolled50TimesAndNotCalledErased) {
    SpecialBench special("25C1024");
    sim::UnitFaults faults;
    faults.neverReady = true;
    special.chip.SetFaults(faults);
    const std::int64_t before = special.Now();
    special.functions.EraseChip(special.chip.type());
    const auto frames = special.Frames();
    // The protection check, the polls and the closing read add up to 1 + 50 + 1 = 52 status
    // frames.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), kReadStatus), 1 + kErasePolls + 1);
    // 50 polls of 100 ms each make 5 seconds, here in microseconds.
    EXPECT_GE(special.Now() - before, 5'000'000);
    EXPECT_EQ(special.view.lines.back(), "チップ消去が完了しません。");
    // The held status comes from the closing read, so the busy bit stays visible after the polling
    // gives up.
    EXPECT_EQ(special.functions.HeldStatus() & kStatusBusyBit, 1) << "WIP shows the truth";
    EXPECT_EQ(special.chip.ui.enables, 1);
}

TEST(SpecialFunctions, AFrameCutShortIsNeitherAnAnswerNorAnErase) {
    // One byte per write: every instruction goes out, no 24-bit sector address does.
    SpecialBench special("25C1024");
    const auto image = special.chip.Pattern();
    special.chip.SetChip(image);
    sim::UnitFaults faults;
    faults.shortWrites = 1;
    special.chip.SetFaults(faults);
    // A status read needs to send a single byte, so the protection check still gets its answer and
    // the erase is attempted. Only the longer erase frame is cut, which makes the outcome
    // Unfinished and not NoAnswer.
    EXPECT_EQ(special.functions.EraseSector(special.chip.type(), 1), SpecialOutcome::Unfinished);
    EXPECT_EQ(special.view.lines.back(), "セクタ消去が完了しません。");
    EXPECT_EQ(special.chip.Chip(), image);

    // Nothing at all goes out: no status and no identifier are made of the silence.
    faults.shortWrites = 0;
    special.chip.SetFaults(faults);
    EXPECT_EQ(special.functions.ReadStatus(special.chip.type()), SpecialOutcome::NoAnswer);
    EXPECT_EQ(special.functions.ReadIdentifier(special.chip.type()), SpecialOutcome::NoAnswer);
    // The chip erase begins with the protection check. Without a status to judge by it stops
    // there, so it ends like the plain status read.
    EXPECT_EQ(special.functions.EraseChip(special.chip.type()), SpecialOutcome::NoAnswer);
    EXPECT_EQ(special.chip.Chip(), image);
}

TEST(SpecialFunctions, AnEraseTheProtectionWouldRefuseIsNotSentAndNotCalledDone) {
    SpecialBench special("25C1024");
    const auto image = special.chip.Pattern();
    special.chip.SetChip(image);
    special.functions.ToggleStatusBit(2);  // BP0: the upper quarter, that is sector 4
    special.functions.WriteStatus(special.chip.type());
    special.Wait();
    special.chip.TakeTrace();

    // Sectors count from 0 here, so 3 is the last one, starting at 0x18000, exactly where BP0
    // begins to protect. A chip erase touches that quarter too and is refused as well.
    special.functions.EraseSector(special.chip.type(), 3);
    special.functions.EraseChip(special.chip.type());
    // One status frame for each refused erase: the check was made, and neither the enable nor the
    // erase followed.
    EXPECT_EQ(special.Frames(), Repeated(kReadStatus, 2));
    EXPECT_EQ(special.chip.Chip(), image);
    EXPECT_EQ(special.view.lines.back(), "ブロックプロテクトされているため消去できません。");

    special.functions.EraseSector(special.chip.type(), 2);  // below the protected quarter
    EXPECT_EQ(special.view.lines.back(), "セクタ消去完了");
    // Sector 2 runs from 0x10000 to 0x17FFF, so the second address checked is the first byte
    // beyond it.
    EXPECT_EQ(special.chip.Chip()[0x10000], 0xFF);
    EXPECT_EQ(special.chip.Chip()[0x18000], image[0x18000]);
}

TEST(SpecialFunctions, The25C512HasTwoSectorsAndRefusesTheOthersWithoutTouchingIt) {
    SpecialBench special("25C512");
    const auto image = special.chip.Pattern();
    special.chip.SetChip(image);
    // The chip ends at 0x10000. Sector 3 would start at 0x18000, and without the top address bit
    // that is 0x8000, the start of sector 1. The sector number is therefore checked before any
    // connection is opened.
    for (int sector : {2, 3}) {
        special.functions.EraseSector(special.chip.type(), sector);
        EXPECT_EQ(special.view.lines.back(), "このチップにそのセクタはありません。");
    }
    EXPECT_TRUE(special.chip.TakeTrace().empty());
    EXPECT_EQ(special.chip.Chip(), image) << "sector 3 would have wrapped onto sector 1";
    EXPECT_EQ(special.chip.ui.disables, 0);
}

TEST(SpecialFunctions, SectorsExistOnlyOnTheTwoLargeParts) {
    for (int row = 0; row < kChipTypeCount; ++row) {
        // The expected counts are tied to catalogue rows 9 and 10, so moving rows in the catalogue
        // means changing this line too.
        const int expected = row == 9 ? 2 : row == 10 ? 4 : 0;
        EXPECT_EQ(SectorCount(ChipAt(row)), expected) << ChipAt(row).name;
    }
    EXPECT_EQ(SectorAddress(3), 0x18000u);
}

TEST(SpecialFunctions, TheIdentifierIsTwoBytesHighFirstAndLeavesTheHeldStatus) {
    SpecialBench special("25C1024");
    special.functions.ToggleStatusBit(7);
    special.functions.ReadIdentifier(special.chip.type());
    EXPECT_EQ(special.view.lines, std::vector<std::string>{"DeviceID:2910"});

    // The two bytes of this identifier differ, so a swapped order would show as 3412. The bytes
    // arrive through two separate one-byte reads in the same frame.
    ASSERT_TRUE(special.chip.unit->InsertChip("25C1024", {}, 0x1234));
    special.chip.TakeTrace();
    special.functions.ReadIdentifier(special.chip.type());
    EXPECT_EQ(special.Frames(), std::vector<std::string>{Frame({"w 15", "r 1", "r 1"})});
    EXPECT_EQ(special.view.lines.back(), "DeviceID:1234");
    // The number is padded to four digits, so a high byte of zero stays visible.
    EXPECT_EQ(DeviceIdText(0x00AB), "DeviceID:00AB");
    // The bit toggled at the start is still held, so neither identifier read replaced the status.
    EXPECT_EQ(special.functions.HeldStatus(), 0x80);
}

// The refusal is silent: no connection and no status line. A missing sector on a chip that does
// have sectors gets a message instead.
TEST(SpecialFunctions, OtherChipTypesGetNoEraseOrIdentifierFrame) {
    SpecialBench special("25C256");
    const auto image = special.chip.Pattern();
    special.chip.SetChip(image);
    special.functions.EraseSector(special.chip.type(), 0);
    special.functions.EraseChip(special.chip.type());
    special.functions.ReadIdentifier(special.chip.type());
    EXPECT_TRUE(special.chip.TakeTrace().empty());
    EXPECT_TRUE(special.view.lines.empty());
    EXPECT_EQ(special.chip.Chip(), image);
}

TEST(SpecialFunctions, WithoutAProgrammerNothingChangesAndTheUserIsTold) {
    SpecialBench special("25C1024");
    special.functions.ToggleStatusBit(3);
    sim::UnitFaults faults;
    faults.failOpen = true;
    special.chip.SetFaults(faults);
    special.functions.ReadStatus(special.chip.type());
    special.functions.WriteStatus(special.chip.type());
    // A failed read does not reset the held status and a failed write does not alter it, so the
    // user's toggle is kept for another try.
    EXPECT_EQ(special.functions.HeldStatus(), 0x08);
    EXPECT_EQ(special.view.shown.size(), 1u) << "only the toggle was shown";
    EXPECT_EQ(special.chip.ui.messages.size(), 2u);
    EXPECT_TRUE(special.view.lines.empty());

    special.functions.EraseSector(special.chip.type(), 0);
    special.functions.EraseChip(special.chip.type());
    special.functions.ReadIdentifier(special.chip.type());
    // Erases and the identifier read report a failed connection twice, in the status line and as a
    // message. The status read and write give the message only, hence 2 + 3 = 5 messages in all.
    EXPECT_EQ(special.view.lines, Repeated(kNoSupply, 3));
    EXPECT_EQ(special.chip.ui.messages.size(), 5u);
    EXPECT_EQ(special.chip.ui.messages.back(),
              special.chip.session.texts.MessageText(kProgrammerNotFound));
    EXPECT_EQ(special.chip.ui.disables, 0);
    EXPECT_TRUE(special.Frames().empty());
}

TEST(SpecialFunctions, NothingStartsWhileAnotherCommandRuns) {
    SpecialBench special("25C1024");
    const auto image = special.chip.Pattern();
    special.chip.SetChip(image);
    int tried = 0;
    special.chip.ui.onStep = [&](int) {
        // The counter limits the attempts to the first progress step, and its final value proves
        // that the hook ran. Otherwise the checks for silence below would pass without having
        // tested anything.
        if (tried++ == 0) {
            special.functions.ReadStatus(special.chip.type());
            special.functions.WriteStatus(special.chip.type());
            special.functions.EraseChip(special.chip.type());
            special.functions.EraseSector(special.chip.type(), 0);
            special.functions.ReadIdentifier(special.chip.type());
        }
    };
    EXPECT_EQ(
        special.chip.session.commands.ReadWholeChip(special.chip.type(), *special.chip.buffer),
        CommandOutcome::Done);
    EXPECT_GT(tried, 0);
    EXPECT_EQ(special.Frames().size(), 1u) << "only the read's own frame";
    EXPECT_EQ(special.chip.Chip(), image);
    // A call refused because of a running command leaves the view alone, unlike one refused for
    // want of a programmer.
    EXPECT_TRUE(special.view.lines.empty());
    EXPECT_TRUE(special.view.shown.empty());
}

}  // namespace
}  // namespace pellam::chiptest
