// A whole production round, the same sequence in every front end, which differ only in their
// host: the units chosen, the outputs begun, the numbers reserved, the units run, and each unit
// finished, told to the outputs and its number settled.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "link/device_list.h"
#include "production/exit_codes.h"
#include "production/production_round.h"
#include "production/round_output.h"

namespace pellam {

// The units a round runs on, as -p or a job's programmer list names them.
struct RoundUnits {
    // Each with its name; with its label too when several may run at once ("all" or a list).
    std::vector<RoundUnit> units;
    // The entries of a list that no attached unit answers, each with why.
    std::vector<std::pair<std::string, std::string>> missing;
};

// "all", one unit, or a list "U0, U1". One unit that is not attached fails (kExitNoProgrammer);
// a list runs on the units attached and names the others. A name two units share fails
// (kExitUsage), as does a list of which no unit is attached.
Result<RoundUnits, CodedError> ChooseRoundUnits(const std::string& programmer,
                                                const DeviceList& programmers,
                                                const MessageTexts& texts);

// Runs the round on `units`. Fails before any chip is touched with the reason and the code
// (an output that cannot begin, numbers that cannot be reserved; `cancel` during the wait for
// the serial file's lock: kExitInterrupted and no reason); else the highest exit code of the
// units. An output that does not keep a unit's record fails the unit ("log not written").
Result<ExitCode, CodedError> RunRound(RoundHost& host, const RoundSettings& settings,
                                      const DeviceList& programmers, std::vector<RoundUnit> units,
                                      std::span<RoundOutput* const> outputs,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(const std::string&)>& waiting);

}  // namespace pellam
