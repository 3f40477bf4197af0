// The four whole-chip commands as a front end runs them: connect, operate, release, and what the
// user is shown, with faults on the bench.
#include <gtest/gtest.h>

#include <algorithm>

#include "chip_bench.h"

namespace pellam::chiptest {
namespace {

// Exact texts, compared for equality. The not-found, read error and no-error texts are expected in
// message boxes, the others in the status text, and the tests check that each turns up in its own
// place.
const std::string kProgrammerNotFound = "TOLV-USBが見つかりません。";
const std::string kAborted = "中断しました";
const std::string kReadError = "データの読込でエラーが発生しました。";
const std::string kWriteError = "データの書込でエラーが発生しました。";
const std::string kCompareError = "データの比較でエラーが発生しました。";
const std::string kCompareOk = "データ比較ＯＫ!";
const std::string kNoErrorFound = "エラーは見つかりませんでした。";

using Strings = std::vector<std::string>;

// Installs a progress callback that requests cancel once the given number of steps is recorded. It
// replaces any earlier onStep and must be set before the command starts. The step is captured by
// value because the callback outlives this call; the bench is held by reference and must outlive
// the callback.
void CancelAtStep(ChipBench& chip, int step) {
    chip.ui.onStep = [&chip, step](int) {
        if (static_cast<int>(chip.ui.steps.size()) == step) {
            chip.session.cancelRequested = true;
        }
    };
}

// Copies the image to the front of the buffer and leaves the rest as it was. The buffer must be at
// least as long as the image.
void LoadBuffer(ChipBench& chip, const std::vector<std::uint8_t>& image) {
    std::copy(image.begin(), image.end(), chip.buffer->begin());
}

// Matches by prefix because trace lines can carry more after the keyword, as the "open " lines do.
int CountLines(const Strings& trace, std::string_view prefix) {
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [prefix](const auto& line) {
        return line.starts_with(prefix);
    }));
}

// A read that ends early is a failure, but the bytes that did arrive stay in the buffer and the
// view is refreshed once to show them.
TEST(WholeChipRead, ShortReadShowsTheReadErrorOnceAndKeepsTheBytesRead) {
    ChipBench chip("25C256");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    sim::UnitFaults faults;
    faults.stopAfterBytes = 10000;
    chip.SetFaults(faults);
    chip.buffer->fill(0xFF);
    EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer),
              CommandOutcome::Failed);
    EXPECT_EQ(chip.ui.messages, Strings{kReadError});
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 10000, chip.buffer->begin()));
    // The first byte not delivered still has the fill value, so the kept part ends exactly at
    // 10000.
    EXPECT_EQ(chip.buffer->at(10000), 0xFF);
    EXPECT_EQ(chip.ui.refreshes, 1);
    // Disable and enable must come in pairs on the failure path too, or the front end would stay
    // locked.
    EXPECT_EQ(chip.ui.disables, 1);
    EXPECT_EQ(chip.ui.enables, 1);
}

// A device read that returns less than a whole word is not the end of the data: the rest has to be
// fetched and joined to it. This is the counterpart of a chip that stops delivering for good,
// where the read ends at the last whole word.
TEST(WholeChipRead, WordsDeliveredInPiecesAreReadToTheEnd) {
    for (const char* name : {"BR9016", "AK6440"}) {
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        sim::UnitFaults faults;
        faults.shortReads = 1;
        chip.SetFaults(faults);
        EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer),
                  CommandOutcome::Done)
            << name;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin())) << name;
    }
}

// A cancelled read also returns fewer bytes than the chip holds, so the cancel has to be told from
// a short read. Otherwise the user would get the read error box for a stop they asked for.
TEST(WholeChipRead, CancelledReadShowsNoErrorAndKeepsItsOwnText) {
    struct Case {
        const char* chip;
        std::string status;
    };
    // The block read of 25C1024 leaves the status empty on cancel, the word read of BR9016 says it
    // was aborted. The command passes on either one unchanged.
    const Case cases[] = {{"25C1024", ""}, {"BR9016", kAborted}};
    for (const Case& c : cases) {
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        CancelAtStep(chip, 2);
        EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer),
                  CommandOutcome::Cancelled)
            << c.chip;
        EXPECT_TRUE(chip.ui.messages.empty()) << c.chip;
        EXPECT_EQ(chip.ui.Status(), c.status) << c.chip;
        EXPECT_EQ(chip.ui.refreshes, 1) << c.chip << ": the bytes read so far are shown";
        EXPECT_EQ(chip.ui.enables, 1) << c.chip;
    }
}

// One chip from each family goes through the same command, with a single caption and no message
// box on success.
TEST(WholeChipRead, ReadsEachFamilyIntoTheBuffer) {
    for (const char* name : {"M95640", "BR9080", "AK6416"}) {
        ChipBench chip(name);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer),
                  CommandOutcome::Done);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin())) << name;
        EXPECT_TRUE(chip.ui.messages.empty()) << name;
        EXPECT_EQ(chip.ui.captions, Strings{"データ読み込み中・・・"}) << name;
    }
}

// A write failure is reported in the status text, unlike a read failure, which opens a box. The
// buffer is the source here and does not change, hence no refresh.
TEST(WholeChipWrite, ChipNeverReadyPutsTheWriteErrorInTheStatusText) {
    ChipBench chip("BR9040");
    LoadBuffer(chip, chip.Pattern());
    sim::UnitFaults faults;
    faults.neverReady = true;
    chip.SetFaults(faults);
    EXPECT_EQ(chip.session.commands.WriteWholeChip(chip.type(), *chip.buffer),
              CommandOutcome::Failed);
    EXPECT_EQ(chip.ui.Status(), kWriteError);
    EXPECT_TRUE(chip.ui.messages.empty()) << "no message box for a write error";
    EXPECT_EQ(chip.ui.refreshes, 0);
    EXPECT_EQ(chip.ui.enables, 1);
}

// The failing request is the one each family uses to ask for ready: a 25C chip needs a read length
// for its status read, the word chips need the line states.
TEST(WholeChipWrite, BusySampleThatCannotBeTakenStopsTheWrite) {
    // No answer is not "ready": the next piece would go out during the write cycle and be lost.
    struct Case {
        const char* chip;
        std::uint32_t failing;
        int firstPiece;  // bytes the first page or word covers
    };
    const Case cases[] = {
        {"25C256", IOCTL_SET_READ_LENGTH, 64},
        {"BR9016", IOCTL_GET_LINES, 2},
        {"AK6440", IOCTL_GET_LINES, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        ChipBench chip(c.chip);
        // Old and new contents use different seeds, so a piece written after the failed sample
        // would show up against the old image.
        const auto old = chip.Pattern(1);
        chip.SetChip(old);
        LoadBuffer(chip, chip.Pattern(2));
        sim::UnitFaults faults;
        // Connecting must still succeed with this request failing; the expected outcome is Failed,
        // not NotConnected.
        faults.failingRequests = {c.failing};
        chip.SetFaults(faults);
        EXPECT_EQ(chip.session.commands.WriteWholeChip(chip.type(), *chip.buffer),
                  CommandOutcome::Failed);
        EXPECT_EQ(chip.ui.Status(), kWriteError);
        // The first piece is left out of the comparison because it was already sent when ready was
        // first asked for.
        const auto memory = chip.Chip();
        EXPECT_TRUE(
            std::equal(memory.begin() + c.firstPiece, memory.end(), old.begin() + c.firstPiece))
            << "nothing after the first piece was sent";
    }
}

// The write stops short of the full size here as well, and must not be taken for a write error.
TEST(WholeChipWrite, CancelLeavesAbortedAndNoWriteError) {
    ChipBench chip("25C256");
    LoadBuffer(chip, chip.Pattern());
    CancelAtStep(chip, 5);
    EXPECT_EQ(chip.session.commands.WriteWholeChip(chip.type(), *chip.buffer),
              CommandOutcome::Cancelled);
    // The whole list is compared, not just the latest text: a write error shown before or after
    // the abort text would fail the test.
    EXPECT_EQ(chip.ui.statusTexts, (Strings{"", kAborted}));
    EXPECT_TRUE(chip.ui.messages.empty());
    EXPECT_EQ(chip.ui.enables, 1);
    // The running mark must be cleared after a cancel, or later commands would be refused.
    EXPECT_FALSE(chip.session.commands.IsRunning());
}

// Each row gives the outcome together with what the user sees. Success is shown in both the box
// and the status text; differences and a cancel are shown in the status text alone.
TEST(WholeChipCompare, ResultsAreShownAsStatusTextAndBox) {
    struct Case {
        const char* name;
        std::vector<int> changed;
        // The answer given at each reported difference: true goes on comparing, false stops there.
        bool goOn;
        int cancelAtStep;  // 0: none
        CommandOutcome outcome;
        Strings messages;
        std::string status;
    };
    // Addresses 5 and 700 lie far apart, so going on from the first difference has to cross many
    // chunks to reach the second.
    const Case cases[] = {
        {"equal", {}, true, 0, CommandOutcome::Done, {kNoErrorFound}, kCompareOk},
        {"continue at each", {5, 700}, true, 0, CommandOutcome::Differences, {}, kCompareError},
        {"abort", {5, 700}, false, 0, CommandOutcome::Differences, {}, kCompareError},
        // The compare's own "aborted" gives way to the compare error.
        {"cancel", {}, true, 10, CommandOutcome::Cancelled, {}, kCompareError},
    };
    for (const Case& c : cases) {
        ChipBench chip("25C160");
        const auto image = chip.Pattern();
        chip.SetChip(image);
        LoadBuffer(chip, image);
        // The buffer is changed, not the chip, and flipping all eight bits makes each listed
        // address differ.
        for (int address : c.changed) {
            (*chip.buffer)[static_cast<std::size_t>(address)] ^= 0xFF;
        }
        chip.ui.answerMismatch = [&c](int) { return c.goOn; };
        if (c.cancelAtStep) {
            CancelAtStep(chip, c.cancelAtStep);
        }
        EXPECT_EQ(chip.session.commands.CompareWholeChip(chip.type(), *chip.buffer), c.outcome)
            << c.name;
        EXPECT_EQ(chip.ui.messages, c.messages) << c.name;
        EXPECT_EQ(chip.ui.Status(), c.status) << c.name;
        // When the user goes on, all changed bytes are reported. When the user stops, there is one
        // report if anything was changed and none otherwise: the bool multiplies 1u to give 1 or
        // 0.
        EXPECT_EQ(chip.ui.mismatches.size(), c.goOn ? c.changed.size() : 1u * !c.changed.empty())
            << c.name;
        EXPECT_EQ(chip.ui.enables, 1) << c.name;
        // The last line the driver saw must be the close, whichever way the compare ended.
        const auto trace = chip.TakeTrace();
        EXPECT_EQ(trace.back(), "close") << c.name << ": released";
    }
}

// Both halves share a single connection: one open, one close, and one disable and enable pair
// around the whole.
TEST(WholeChipWriteAndVerify, WritesAndComparesOverOneConnection) {
    ChipBench chip("AK6480");
    const auto image = chip.Pattern();
    LoadBuffer(chip, image);
    EXPECT_EQ(chip.session.commands.WriteAndVerifyWholeChip(chip.type(), *chip.buffer),
              CommandOutcome::Done);
    // Read straight from the simulated chip, so the result does not rest on the command's own
    // compare.
    EXPECT_EQ(chip.Chip(), image);
    EXPECT_EQ(chip.ui.Status(), kCompareOk);
    EXPECT_EQ(chip.ui.messages, Strings{kNoErrorFound});
    // The captions prove the order: the write is announced first, then the compare.
    EXPECT_EQ(chip.ui.captions, (Strings{"データ書き込み中・・・", "データ比較中・・・"}));
    const auto trace = chip.TakeTrace();
    EXPECT_EQ(CountLines(trace, "open "), 1);
    EXPECT_EQ(CountLines(trace, "close"), 1);
    EXPECT_EQ(chip.ui.disables, 1);
    EXPECT_EQ(chip.ui.enables, 1);
}

// After a failed write a compare would just report the unwritten bytes as differences and replace
// the write error in the status text.
TEST(WholeChipWriteAndVerify, FailedWriteNeverCompares) {
    ChipBench chip("25C080");
    LoadBuffer(chip, chip.Pattern());
    sim::UnitFaults faults;
    faults.neverReady = true;
    chip.SetFaults(faults);
    EXPECT_EQ(chip.session.commands.WriteAndVerifyWholeChip(chip.type(), *chip.buffer),
              CommandOutcome::Failed);
    EXPECT_EQ(chip.ui.Status(), kWriteError);
    EXPECT_TRUE(chip.ui.mismatches.empty());
    // The write caption standing alone shows that the compare never started, which an empty
    // mismatch list could not prove by itself.
    EXPECT_EQ(chip.ui.captions, Strings{"データ書き込み中・・・"});
    EXPECT_TRUE(chip.ui.messages.empty());
    EXPECT_EQ(chip.ui.enables, 1);
}

using Command = CommandOutcome (*)(ChipBench&);
// The lambdas capture nothing, so they convert to plain function pointers. The order matters: the
// unplug test pairs its cases with these entries by index and loops to the size of this array, so
// a new command needs a case there too.
const Command kCommands[] = {
    [](ChipBench& chip) { return chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer); },
    [](ChipBench& chip) { return chip.session.commands.WriteWholeChip(chip.type(), *chip.buffer); },
    [](ChipBench& chip) {
        return chip.session.commands.CompareWholeChip(chip.type(), *chip.buffer);
    },
    [](ChipBench& chip) {
        return chip.session.commands.WriteAndVerifyWholeChip(chip.type(), *chip.buffer);
    },
};

// The front end is disabled only after a connection is made. A failed open therefore shows one box
// and neither disables nor enables anything.
TEST(WholeChipCommands, FailedConnectLeavesTheCommandsEnabled) {
    for (std::size_t k = 0; k < std::size(kCommands); ++k) {
        ChipBench chip("25C020");
        sim::UnitFaults faults;
        faults.failOpen = true;
        chip.SetFaults(faults);
        EXPECT_EQ(kCommands[k](chip), CommandOutcome::NotConnected) << k;
        EXPECT_EQ(chip.ui.messages, Strings{kProgrammerNotFound}) << k;
        EXPECT_EQ(chip.ui.disables, 0) << k;
        EXPECT_EQ(chip.ui.enables, 0) << k;
        EXPECT_TRUE(chip.ui.captions.empty()) << k << ": no chip operation ran";
    }
}

// Each command loses its unit partway and must report that as its own kind of error: reading and
// comparing in a box, the two that write in the status text. The front end is enabled again in
// each case.
TEST(WholeChipCommands, UnitUnpluggedMidTransferGivesAMessage) {
    struct Case {
        const char* chip;
        std::int64_t transfers;  // before the unit drops off, about half the command's
        CommandOutcome outcome;
        Strings messages;
        std::string status;
    };
    // Indexed like kCommands.
    const Case cases[] = {
        {"25C1024", 40, CommandOutcome::Failed, {kReadError}, ""},
        {"BR9016", 2000, CommandOutcome::Failed, {}, kWriteError},
        {"AK6416", 2000, CommandOutcome::Failed, {kReadError}, ""},  // not differences
        {"25C256", 2000, CommandOutcome::Failed, {}, kWriteError},
    };
    for (std::size_t k = 0; k < std::size(kCommands); ++k) {
        const Case& c = cases[k];
        ChipBench chip(c.chip);
        const auto image = chip.Pattern();
        chip.SetChip(image);
        // The buffer equals the chip, so the compare has no real differences and anything it
        // reported would come from the lost unit.
        LoadBuffer(chip, image);
        sim::UnitFaults faults;
        faults.unplugAfter = c.transfers;
        chip.SetFaults(faults);
        chip.ui.answerMismatch = [](int) { return false; };
        EXPECT_EQ(kCommands[k](chip), c.outcome) << c.chip;
        EXPECT_EQ(chip.ui.messages, c.messages) << c.chip;
        EXPECT_EQ(chip.ui.Status(), c.status) << c.chip;
        EXPECT_EQ(chip.ui.enables, 1) << c.chip;
        // Confirms that the fault struck; with too high a transfer count the command would simply
        // have finished.
        EXPECT_FALSE(chip.unit->plugged()) << c.chip;

        // Cleared so that the second run's box is checked on its own.
        chip.ui.messages.clear();
        // The unit stays gone, so a second try ends at connecting. The not-found box shows that
        // the first run left the session ready to try again.
        EXPECT_EQ(kCommands[k](chip), CommandOutcome::NotConnected) << c.chip;
        EXPECT_EQ(chip.ui.messages, Strings{kProgrammerNotFound}) << c.chip;
    }
}

// The progress callback runs while a command is active, which is where a front end that handles
// events could start another. All four commands are tried at each step and must be turned away
// before they touch the driver.
TEST(WholeChipCommands, SecondCommandFromInsideARunningOneIsRefused) {
    ChipBench chip("25C128");
    const auto image = chip.Pattern();
    chip.SetChip(image);
    std::vector<CommandOutcome> nested;
    chip.ui.onStep = [&chip, &nested](int) {
        EXPECT_TRUE(chip.session.commands.IsRunning());
        // Throws away the outer read's lines so far, so whatever the check below finds came from
        // the nested commands.
        chip.TakeTrace();
        for (const Command command : kCommands) {
            nested.push_back(command(chip));
        }
        EXPECT_TRUE(chip.TakeTrace().empty()) << "the nested commands reached the driver";
    };
    EXPECT_EQ(chip.session.commands.ReadWholeChip(chip.type(), *chip.buffer), CommandOutcome::Done);
    // The nested commands were given the same buffer, so an intact image also shows that none of
    // them disturbed it.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.buffer->begin()));
    // Needed because all_of is true for an empty range: without any nested call the next check
    // would pass.
    EXPECT_FALSE(nested.empty());
    EXPECT_TRUE(std::all_of(nested.begin(), nested.end(),
                            [](CommandOutcome o) { return o == CommandOutcome::NotConnected; }));
    // One pair for the outer command; a refused command must not enable the front end while the
    // outer one is still running.
    EXPECT_EQ(chip.ui.disables, 1);
    EXPECT_EQ(chip.ui.enables, 1);
    EXPECT_FALSE(chip.session.commands.IsRunning());
}

}  // namespace
}  // namespace pellam::chiptest
