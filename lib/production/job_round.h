// A job file made ready for rounds, the one reading of a job for the window and pellam-cli run:
// its settings checked, its image loaded and refused when it changed since the job was saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "production/exit_codes.h"
#include "production/production_job.h"
#include "production/production_round.h"
#include "ui/messages.h"

namespace pellam {

struct OpenedJob {
    std::string path;
    ProductionJob job;
    RoundSettings settings;
    std::uint32_t imageCrc = 0;  // of the very bytes loaded
};

// Fails with the message to show and the exit code it ends a run in: the job file's own
// (kExitUsage, or kExitFileError when it cannot be read), or the image's (kExitFileError).
Result<OpenedJob, CodedError> OpenJob(const std::string& path, const MessageTexts& texts);

// The number the next unit gets: the first number given back, else the serial file's, else the
// job's first; nothing for a job without serial numbers.
std::optional<std::uint64_t> NextSerial(const RoundSettings& settings);

}  // namespace pellam
