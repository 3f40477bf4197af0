// A round made ready from its request, whether pellam-cli's options or a job file gave it: one
// set of rules and one set of messages for both front ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "data/data_buffer.h"
#include "data/load_result.h"
#include "production/production_round.h"

namespace pellam {

class MessageTexts;

// The round `request` asks of `command`, checked as both front ends check it: the chip, the
// voltage, the range, the serial plan, a log or serial file that is no regular file (a pipe would
// make the round wait for a reader), and for a command that takes an image, the image loaded
// once with its CRC-32, refused when the request names another. Usage errors fail with
// kExitUsage, files with kExitFileError, each with the lines to show; `advice` says how an image
// can be read in another format. The caller names the command's word and the job.
Result<RoundSettings, CodedError> PrepareRound(ProgramRequest request, RoundCommand command,
                                               const MessageTexts& texts, ReadAsAdvice advice);

// Fills image with 0xFF and then the file's data for the chip of chipRow, in the format its name
// gives; a name that reads as binary is read as `format` says (none: "") when it holds its
// records. Data beyond the chip is refused rather than dropped: a conversion would lose it, and
// a write or verify would report success for a file that does not fit; a file without data is no
// image, since writing it would only erase the chip. The file is read once: the CRC-32 it
// returns is that of the very bytes loaded. Fails with the lines to show: the file, then why,
// with `advice` on how to read it otherwise.
Result<std::uint32_t> LoadImage(const std::string& name, const std::string& format, int chipRow,
                                const MessageTexts& texts, ReadAsAdvice advice, DataBuffer& image);

}  // namespace pellam
