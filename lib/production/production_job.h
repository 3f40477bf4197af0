// A production job (.pjob): what an engineer prepares once and an operator only runs. An INI file
// whose section [job] has the long option names of pellam-cli's program as keys, so one who knows
// either knows both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "production/exit_codes.h"
#include "ui/messages.h"

namespace pellam {

enum class SerialOnFailure { Discard, Reuse };

// The values as the command line takes them; file names already resolved against the job file's
// folder. Absent keys keep program's defaults.
struct ProductionJob {
    std::string chip;
    std::string programmer = "0";
    std::optional<std::string> voltage;
    std::string image;
    std::optional<std::uint32_t> imageCrc;
    bool changedOnly = false;
    std::optional<std::string> start;
    std::optional<std::string> length;
    std::string format;
    int maxDifferences = -1;
    std::optional<std::string> serial;
    std::optional<std::string> serialAt;
    std::string serialFormat = "le32";
    std::string serialStep = "1";
    std::string serialFile;
    SerialOnFailure serialOnFailure = SerialOnFailure::Discard;
    std::string log;
};

// Reads and checks the job file: unknown keys, a key given twice, values the command line would
// refuse and a missing chip or image are refused with the file, the line and the reason.
// A bad job fails with kExitUsage, a job file that cannot be read with kExitFileError.
Result<ProductionJob, CodedError> ReadJobFile(const std::string& path, const MessageTexts& texts);

// The job as a file's text, its file names relative to `folder` where they lie inside it.
std::string JobFileText(const ProductionJob& job, const std::string& folder);
// Writes the job, replacing the file in one step.
Result<void> WriteJobFile(const std::string& path, const ProductionJob& job);

// The CRC-32 as the job file writes it: eight hexadecimal digits.
std::string Crc32Text(std::uint32_t crc);

}  // namespace pellam
