// Serial numbers patched into each unit's copy of the image, and the file that keeps the next
// number between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

#include "cli_options.h"

namespace pellam {

struct SerialFormat {
    enum class Kind { LittleEndian, BigEndian, Bcd, Ascii };
    Kind kind = Kind::LittleEndian;
    int bytes = 4;  // bytes the field takes in the image
};

// "le16", "be16", "le32", "be32", "bcd:N" (N bytes) or "ascii:N" (N digits); nothing otherwise.
std::optional<SerialFormat> ParseSerialFormat(std::string_view text);
std::string SerialFormatName(const SerialFormat& format);

bool SerialFits(const SerialFormat& format, std::uint64_t number);
// The field's bytes in image order; BCD and ASCII put the most significant digit first.
std::vector<std::uint8_t> EncodeSerial(const SerialFormat& format, std::uint64_t number);

// A plain decimal number, the whole text; nothing for anything else or one beyond 64 bits.
std::optional<std::uint64_t> ParseDecimal(std::string_view text);

// The number kept in the file; nothing when the file does not exist yet; a failure when it
// cannot be read or holds no number.
Result<std::optional<std::uint64_t>> ReadSerialFile(const std::string& path);
// Replaces the file as a whole with `next`.
Result<void> WriteSerialFile(const std::string& path, std::uint64_t next);

// What --serial and its companions asked for, checked against the chip and the range.
struct SerialPlan {
    SerialFormat format;
    int address = 0;
    std::uint64_t first = 0;  // --serial; replaced by the serial file's number when it has one
    std::uint64_t step = 1;
};

// Nothing without --serial or --serial-file; a failure when the options are unusable or the
// field does not lie inside [start, start + length).
Result<std::optional<SerialPlan>> CheckSerialOptions(const CliOptions& options, int start,
                                                     int length);

// A failure when the last unit's number is beyond what the format holds.
Result<void> SerialsFit(const SerialPlan& plan, int units);
std::uint64_t SerialOf(const SerialPlan& plan, int position);

}  // namespace pellam
