/*
 * Turns the user's choice of programmers into a list of units, then takes those units through one
 * round. ChooseRoundUnits resolves each entry, drops repeats and sets aside what is not attached.
 * RunRound begins the outputs, lets ProductionRound prepare the serial numbers and run the units,
 * and then closes the units one by one in unit order. Each report is shared by reference between
 * the host, the outputs and the round, so a failure noted by one step is seen by the steps after
 * it.
 */
#include "production/round_runner.h"

#include <algorithm>

#include "production/unit_names.h"

namespace pellam {

Result<RoundUnits, CodedError> ChooseRoundUnits(const std::string& programmer,
                                                const DeviceList& programmers,
                                                const MessageTexts& texts) {
    const std::vector<std::string> entries = ProgrammerEntries(programmer);
    const bool several = programmer == "all" || entries.size() > 1;
    std::vector<int> indexes;
    RoundUnits chosen;
    for (const std::string& entry : several ? entries : std::vector{programmer}) {
        const auto found = ChooseUnits(entry, programmers, texts);
        // In a list only a missing programmer is tolerated; another error, such as a name shared
        // by two units, ends the whole choice.
        if (!found && (!several || found.error().code != kExitNoProgrammer)) {
            return Failure{found.error()};
        }
        if (!found) {
            chosen.missing.emplace_back(entry, found.error().reason);
            continue;
        }
        for (int index : *found) {
            // Two entries can mean the same unit, as "U0, 0" does when U0 is at index 0; it runs
            // once, at the place of its first mention.
            if (std::find(indexes.begin(), indexes.end(), index) == indexes.end()) {
                indexes.push_back(index);
            }
        }
    }
    // "all" with nothing attached leaves both lists empty and gets past this check, so it returns
    // an empty choice rather than a failure.
    if (indexes.empty() && !chosen.missing.empty()) {
        return Failure{CodedError{kExitNoProgrammer, chosen.missing.front().second}};
    }
    const std::vector<std::string> labels = UnitLabels(programmers);
    for (int index : indexes) {
        const std::string& label = labels[static_cast<std::size_t>(index)];
        // A unit chosen alone is picked again as the user picked it.
        chosen.units.push_back({index, label, several ? label : std::string(),
                                several ? SelectorFor(index, programmers) : programmer, "",
                                std::nullopt});
    }
    return chosen;
}

Result<ExitCode, CodedError> RunRound(RoundHost& host, const RoundSettings& settings,
                                      const DeviceList& programmers, std::vector<RoundUnit> units,
                                      std::span<RoundOutput* const> outputs,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(const std::string&)>& waiting) {
    // Outputs begin before Prepare, so a log that cannot be opened stops the round before serial
    // numbers are reserved.
    for (RoundOutput* output : outputs) {
        if (Result<void, CodedError> begun = output->Begin(settings); !begun) {
            return Failure{begun.error()};
        }
    }
    ProductionRound round(host, settings);
    if (const auto prepared = round.Prepare(static_cast<int>(units.size()), cancel, waiting);
        !prepared) {
        return Failure{prepared.error()};
    }
    // Serials go by position in `units`, not by device index, so the order must not change after
    // this.
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i].serial = round.SerialAt(i);
    }
    std::vector<UnitReport> reports = round.Run(programmers, units, cancel);
    const bool cancelled = cancel;  // one answer for every unit
    ExitCode worst = kExitSuccess;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const RoundUnit& unit = units[i];
        UnitReport& report = reports[i];
        host.UnitFinished(unit, report, cancelled);
        // The host has had the read image in UnitFinished; the outputs get the report without it.
        report.readImage.reset();
        const UnitRecord record{unit, report, ModelName(programmers, unit.index)};
        for (RoundOutput* output : outputs) {
            if (const Result<void> kept = output->Unit(settings, record); !kept) {
                host.Say(unit, UnitChannel::Error, kept.error().reason);
                // A unit that had failed otherwise keeps its own, worse, result.
                if (report.code < kExitFileError) {
                    report.code = kExitFileError;
                    report.result = TextId::ResultLogNotWritten;
                    report.resultDetail = kept.error().reason;
                    report.lastMessage = kept.error().reason;
                }
            }
        }
        // Both calls come after the outputs, since a record that was not kept may just have turned
        // a success into a failure. The highest code is taken last for the same reason.
        host.UnitSettled(unit, report);
        round.Settle(unit, report);
        worst = std::max(worst, report.code);
    }
    return worst;
}

}  // namespace pellam
