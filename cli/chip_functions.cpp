/*
 * Checks the options of a function command once and then runs it on one unit at a time. A check
 * turns CliOptions into the fields of a FunctionRequest, or fails with the text to print.
 * RunChipFunction builds the SpecialFunctions for the unit and hands everything to the run
 * function as a FunctionRun. Status texts are collected on the way and shown by Finish, while the
 * line for scripts comes back in the FunctionResult with the exit code. The check has to come
 * first, since the run functions rely on its ranges.
 */
#include "chip_functions.h"

#include <cstdio>
#include <vector>

#include "catalogue/catalogue.h"
#include "chips/special_functions.h"
#include "cli_texts.h"
#include "dialogs/address_range.h"
#include "dialogs/modify.h"
#include "production/hex_argument.h"

namespace pellam {
namespace {

constexpr std::uint8_t kSrwdBit = 0x80;
// Moves a protection level of 0 to 3 onto BP1 and BP0: 2 becomes 0x08, which is BP1 alone.
constexpr int kBlockProtectShift = 2;
constexpr std::uint8_t kWritableStatusBits = 0x8C;  // SRWD, BP1, BP0
// The read-back comes at once and may catch the chip still storing the value: a few more
// reads let it settle, so a value that was taken is not reported as refused.
constexpr int kSettleReads = 10;
// Waited before each of the further reads, so a chip that stays busy costs at most 100 ms on top
// of the reads.
constexpr int kSettleMilliseconds = 10;

std::string ChipName(int row) {
    return std::string(ChipAt(row).name);
}

// `digits` is a minimum width: 5 with two digits gives "05", and a wider value is not cut.
std::string HexText(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Keeps the dialog's status line texts until the outcome is known, so --quiet can leave out
// the ones that only say all went well.
class HeldStatusLines final : public SpecialFunctionsView {
public:
    // Ignored, because RunStatus takes the bits from HeldStatus when the run is over.
    void ShowStatusBits(std::uint8_t) override {}
    void SetStatusLine(const std::string& text) override { lines.push_back(text); }

    std::vector<std::string> lines;
};

// Everything from the address ProtectedFrom returns up to the chip's end is protected; an address
// at or past the size means nothing is. A status of 8C shows SRWD, BP1 and BP0 as 1, WEL and WIP
// as 0. The formatted part is 51 characters long for every status, so it fits the buffer.
std::string StatusLine(std::uint8_t status, int chipRow) {
    const int size = ChipAt(chipRow).size;
    const int from = ProtectedFrom(size, status);
    char text[80];
    std::snprintf(text, sizeof text,
                  "status=%02X SRWD=%d BP1=%d BP0=%d WEL=%d WIP=%d protected=", status,
                  status >> 7 & 1, status >> 3 & 1, status >> 2 & 1, status >> 1 & 1, status & 1);
    if (from >= size) {
        return std::string(text) + "none";
    }
    return text + AddressFormat(from, size) + "-" + AddressFormat(size - 1, size);
}

// A chip without erase counts as wrong usage, not as a failed chip. The return after the switch
// covers values outside the enumeration.
ExitCode ExitCodeFor(SpecialOutcome outcome) {
    switch (outcome) {
        case SpecialOutcome::Done:
            return kExitSuccess;
        case SpecialOutcome::NotConnected:
            return kExitNoProgrammer;
        case SpecialOutcome::NoErase:
            return kExitUsage;
        case SpecialOutcome::NoAnswer:
        case SpecialOutcome::Protected:
        case SpecialOutcome::Unfinished:
            return kExitChipFailed;
    }
    return kExitChipFailed;
}

// What the dialog showed on its status line, then the outcome's code. A read that delivered
// nothing is a read error, as everywhere else.
ExitCode Finish(const FunctionRun& run, SpecialOutcome outcome) {
    // With `quiet` the lines are dropped only after success; after a failure they tell what went
    // wrong.
    if (!run.quiet || outcome != SpecialOutcome::Done) {
        for (const std::string& line : run.statusLines) {
            run.console.SetStatusText(line);
        }
    }
    if (outcome == SpecialOutcome::NoAnswer) {
        run.console.ShowMessage(run.session.texts.MessageText(kDataReadError));
    }
    return ExitCodeFor(outcome);
}

SpecialOutcome WriteStatusBits(const FunctionRun& run) {
    SpecialFunctions& functions = run.functions;
    for (int bit = 0; bit < 8; ++bit) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
        // Toggles just the bits that are asked for and differ from the held status, which
        // therefore must have been read before. Held 84, asked 08 with mask 0C: the difference is
        // 8C, within the mask 0C, so bits 2 and 3 toggle and give 88, with SRWD kept.
        if ((run.request.statusMask & mask) &&
            ((functions.HeldStatus() ^ run.request.statusBits) & mask)) {
            functions.ToggleStatusBit(bit);
        }
    }
    SpecialOutcome outcome = functions.WriteStatus(run.chip);
    // Ends when the busy bit clears, when a read fails or after kSettleReads reads. The status may
    // still be busy then, which RunStatus checks.
    for (int read = 0; outcome == SpecialOutcome::Done && read < kSettleReads &&
                       (functions.HeldStatus() & kStatusBusyBit);
         ++read) {
        run.clock.SleepMilliseconds(kSettleMilliseconds);
        outcome = functions.ReadStatus(run.chip);
    }
    return outcome;
}

FunctionResult RunStatus(const FunctionRun& run) {
    const FunctionRequest& request = run.request;
    SpecialOutcome outcome = run.functions.ReadStatus(run.chip);
    if (outcome == SpecialOutcome::Done && request.statusMask != 0) {
        // Last chance to stop before the chip is changed.
        if (gInterrupted) {
            return {kExitInterrupted, ""};
        }
        outcome = WriteStatusBits(run);
    }
    FunctionResult result{Finish(run, outcome), ""};
    if (outcome != SpecialOutcome::Done) {
        return result;
    }
    const std::uint8_t status = run.functions.HeldStatus();
    // Set before the checks below, so scripts get the status the chip really holds even when the
    // exit code reports a failure.
    result.output = StatusLine(status, request.chipRow);
    if (request.statusMask == 0) {
        return result;
    }
    // Tested before the comparison, because the bits of a chip that is still storing are not
    // final.
    if (status & kStatusBusyBit) {
        run.console.ShowMessage(Say(TextId::StatusStillBusy));
        // Compares only the bits asked for: 84 with mask 0C leaves 04, which differs from an asked
        // 08 and is reported.
        result.code = kExitChipFailed;
    } else if ((status & request.statusMask) != request.statusBits) {
        run.console.ShowMessage(Say(
            TextId::StatusNotTaken,
            {HexText(status, 2), HexText(request.statusBits, 2), HexText(request.statusMask, 2)}));
        result.code = kExitChipFailed;
    }
    return result;
}

FunctionResult RunModify(const FunctionRun& run) {
    const FunctionRequest& request = run.request;
    const ModifyTarget target{run.session, run.console, run.selection, run.image};
    // Turned back into text, since the modify functions take the address and value as the dialog's
    // fields hold them.
    const std::string address = AddressFormat(request.address, ChipAt(request.chipRow).size);
    if (request.value) {
        return {
            ExitCodeFor(ModifyWrite(target, address, ValueText(*request.value, request.chipRow))),
            ""};
    }
    // No value at all is reported as a missing programmer, an empty text as a failed chip.
    const std::optional<std::string> value = ModifyRead(target, address);
    if (!value) {
        return {kExitNoProgrammer, ""};
    }
    if (value->empty()) {
        return {kExitChipFailed, ""};
    }
    return {kExitSuccess, *value};
}

FunctionResult RunBlank(const FunctionRun& run) {
    const FunctionRequest& request = run.request;
    const CommandOutcome outcome =
        run.session.commands.ReadRange(run.chip, run.image, request.start, request.length);
    if (outcome != CommandOutcome::Done) {
        return {ExitCodeFor(outcome), ""};
    }
    int first = -1;
    int count = 0;
    // The image is indexed by chip address, so the scan starts at request.start, not at 0. With
    // four bytes from 10 hex reading FF 12 FF 00, `first` is 11 hex and `count` is 2.
    for (int address = request.start; address < request.start + request.length; ++address) {
        if (run.image[static_cast<std::size_t>(address)] != kErasedByte) {
            first = first < 0 ? address : first;
            ++count;
        }
    }
    if (count == 0) {
        return {kExitSuccess, "blank=yes"};
    }
    // Has its own exit code, so a script can tell a chip that is not blank from one that could not
    // be read.
    return {kExitDifferences,
            "blank=no first=" + AddressFormat(first, ChipAt(request.chipRow).size) +
                " count=" + std::to_string(count)};
}

Result<void> CheckStatusArguments(const CliOptions& options, const MessageTexts&,
                                  FunctionRequest& request) {
    if (ChipFamilyOf(request.chipRow).threeWire) {
        return Fail(Say(TextId::NoStatusRegister, {ChipName(request.chipRow)}));
    }
    if (options.setValue) {
        const std::optional<std::int32_t> value = ParseHexArgument(*options.setValue);
        if (!value || *value < 0 || *value > 0xFF) {
            return Fail(Say(TextId::StatusSetNotByte));
        }
        // Refuses a value with other bits instead of dropping them: 8D is turned down for its bit
        // 0.
        if (*value & ~kWritableStatusBits) {
            return Fail(Say(TextId::StatusBitsNotWritable, {HexText(*value, 2)}));
        }
        request.statusBits = static_cast<std::uint8_t>(*value);
        // The whole writable mask is set, so zeros are asked for too: 04 also means SRWD and BP1
        // off.
        request.statusMask = kWritableStatusBits;
    }
    // Adds only bit 7 to the mask, so the protection bits keep their state on the chip unless they
    // are asked for as well.
    if (options.srwd) {
        request.statusMask |= kSrwdBit;
        request.statusBits |= static_cast<std::uint8_t>(*options.srwd << 7);
    }
    // The level must already be 0 to 3; a 4 would land on bit 4, outside the mask 0C added here.
    if (options.blockProtect) {
        request.statusMask |= kWritableStatusBits & ~kSrwdBit;
        request.statusBits |=
            static_cast<std::uint8_t>(*options.blockProtect << kBlockProtectShift);
    }
    return {};
}

Result<void> CheckModifyArguments(const CliOptions& options, const MessageTexts& texts,
                                  FunctionRequest& request) {
    const std::optional<std::int32_t> address = ParseHexArgument(options.address);
    if (!address) {
        return Fail(Say(TextId::AddressNotHexadecimal));
    }
    // 0 means the address suits the chip; any other number is that of the message explaining the
    // refusal.
    if (const int refusal = AddressRefusal(*address, request.chipRow); refusal != 0) {
        return Fail(texts.MessageText(refusal));
    }
    request.address = *address;
    if (options.setValue) {
        const int digits = ValueDigits(request.chipRow);
        const std::optional<std::int32_t> value = ParseHexArgument(*options.setValue);
        // Each hex digit holds four bits: two digits allow values below 100 hex, four digits below
        // 10000 hex.
        if (!value || *value < 0 || *value >= (1 << (4 * digits))) {
            return Fail(Say(TextId::ModifyValueTooLong,
                            {std::to_string(digits), ChipName(request.chipRow)}));
        }
        request.value = *value;
    }
    return {};
}

Result<void> CheckEraseAndIdArguments(const CliOptions& options, const MessageTexts&,
                                      FunctionRequest& request) {
    if (!ChipAt(request.chipRow).hasEraseAndIdentifier) {
        return Fail(Say(TextId::NoEraseNoIdentifier, {ChipName(request.chipRow)}));
    }
    // Users count sectors from 1 and the core from 0, so 3 becomes 2. The whole chip, -1, wins
    // over a sector and is also the result when no sector is given.
    request.sector = options.eraseAll || !options.sector ? -1 : *options.sector - 1;
    return {};
}

// Its range is checked with the other commands' ranges.
Result<void> NoOtherArguments(const CliOptions&, const MessageTexts&, FunctionRequest&) {
    return {};
}

FunctionResult RunErase(const FunctionRun& run) {
    return {Finish(run, run.request.sector < 0
                            ? run.functions.EraseChip(run.chip)
                            : run.functions.EraseSector(run.chip, run.request.sector)),
            ""};
}

FunctionResult RunId(const FunctionRun& run) {
    // After success the identifier is the output and the held status lines are not shown; other
    // outcomes go through Finish.
    const SpecialOutcome outcome = run.functions.ReadIdentifier(run.chip);
    if (outcome == SpecialOutcome::Done) {
        return {kExitSuccess, DeviceIdText(run.functions.LastIdentifier())};
    }
    return {Finish(run, outcome), ""};
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be visible in this file only.
const ChipFunction kStatusFunction{CheckStatusArguments, RunStatus};
const ChipFunction kEraseFunction{CheckEraseAndIdArguments, RunErase};
const ChipFunction kIdFunction{CheckEraseAndIdArguments, RunId};
const ChipFunction kModifyFunction{CheckModifyArguments, RunModify};
const ChipFunction kBlankFunction{NoOtherArguments, RunBlank};

FunctionResult RunChipFunction(DeviceSession& session, ConsoleInterface& console,
                               const Selection& selection, Clock& clock,
                               const FunctionRequest& request, DataBuffer& image, bool quiet) {
    // Checked before anything is sent to this unit.
    if (gInterrupted) {
        return {kExitInterrupted, ""};
    }
    // Declared before `functions`, which keeps using it as its view. FunctionRun refers to its
    // vector, so lines added during the run are visible to Finish.
    HeldStatusLines lines;
    SpecialFunctions functions(session.connection, session.commands, clock, lines);
    const FunctionRun run{session, console,     selection, ChipAt(request.chipRow),
                          request, lines.lines, functions, clock,
                          image,   quiet};
    return request.function->run(run);
}

}  // namespace pellam
