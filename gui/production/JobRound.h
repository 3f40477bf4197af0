// A job file made ready for rounds in the window: its settings checked as pellam-cli run checks
// them and its image loaded, refused when it changed since the job was saved.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "production/production_job.h"
#include "production/production_round.h"
#include "ui/messages.h"

namespace pellam {

struct OpenedJob {
    std::string path;
    ProductionJob job;
    RoundSettings settings;
    std::uint32_t imageCrc = 0;  // of the image file as it was read
};

// Fails with the message to show: the job file's own, or the image's.
Result<OpenedJob> OpenJob(const std::string& path, const MessageTexts& texts);

// The number the next unit gets: the first number given back, else the serial file's, else the
// job's first; nothing for a job without serial numbers.
std::optional<std::uint64_t> NextSerial(const RoundSettings& settings);

}  // namespace pellam
