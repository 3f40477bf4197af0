// A production job (.pjob): what an engineer prepares once and an operator only runs. An INI file
// whose section [job] has the long option names of pellam-cli's program as keys, so one who knows
// either knows both; it reads into the request those options fill, file names resolved against
// the job file's folder.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "production/exit_codes.h"
#include "production/program_request.h"
#include "ui/messages.h"

namespace pellam {

// Reads and checks the job file: unknown keys, a key given twice, values the command line would
// refuse and a missing chip or image are refused with the file, the line and the reason.
// A bad job fails with kExitUsage, a job file that cannot be read with kExitFileError.
Result<ProgramRequest, CodedError> ReadJobFile(const std::string& path, const MessageTexts& texts);

// A file name of a job as the job reads it: one without a folder lies in the job's `folder`.
std::string JobFileName(const std::filesystem::path& folder, const std::string& name);

// The job as a file's text, its file names relative to `folder` where they lie inside it.
std::string JobFileText(const ProgramRequest& job, const std::string& folder);
// Writes the job, replacing the file in one step.
Result<void> WriteJobFile(const std::string& path, const ProgramRequest& job);

// The CRC-32 as the job file writes it: eight hexadecimal digits.
std::string Crc32Text(std::uint32_t crc);

}  // namespace pellam
