// A job file made ready for rounds, the one reading of a job for the window and pellam-cli run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "production/exit_codes.h"
#include "production/production_round.h"
#include "ui/messages.h"

namespace pellam {

struct OpenedJob {
    std::string path;
    RoundSettings settings;  // the job's request among them
};

// The job's round as PrepareRound makes it, its command word "run": fails with the message to
// show and the exit code it ends a run in, the job file's own (kExitUsage, or kExitFileError
// when it cannot be read) or the round's.
// `log` is kept where the job names no log (pellam-cli's --log).
Result<OpenedJob, CodedError> OpenJob(const std::string& path, const MessageTexts& texts,
                                      const std::string& log = {});

// The number the next unit gets: the first number given back, else the serial file's, else the
// job's first; nothing for a job without serial numbers.
std::optional<std::uint64_t> NextSerial(const RoundSettings& settings);

}  // namespace pellam
