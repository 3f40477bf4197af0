// The checks a round's settings pass on their way in, whether they come from pellam-cli's
// options or from a job file the window opens: one set of rules and one set of messages.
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

// The row of the voltage list that "3.3" or "3.3V" names; -1 when none is given.
Result<int> VoltageRowNamed(const std::optional<std::string>& voltage, const MessageTexts& texts);

// The part of the chip that `start` and `length` (hexadecimal, either may be absent) name,
// into settings; the whole chip when neither is given. The chip row must already be set.
Result<void> SetRoundRange(const std::optional<std::string>& start,
                           const std::optional<std::string>& length, const MessageTexts& texts,
                           RoundSettings& settings);

// The serial number plan, checked against the range already set.
Result<void> SetRoundSerial(const SerialOptions& options, const MessageTexts& texts,
                            RoundSettings& settings);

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
