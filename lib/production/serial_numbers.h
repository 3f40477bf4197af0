// Serial numbers patched into each unit's copy of the image, and the file that keeps the next
// number between runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "production/exit_codes.h"
#include "ui/messages.h"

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

// What --serial and its companions asked for, checked against the chip and the range.
struct SerialPlan {
    SerialFormat format;
    int address = 0;
    std::uint64_t first = 0;  // --serial; replaced by the serial file's number when it has one
    std::uint64_t step = 1;
    bool startGiven = false;  // whether --serial gave the first; else only the file can
};

// The serial options as the command line and the job file give them.
struct SerialOptions {
    std::optional<std::string> start;  // --serial, decimal
    std::optional<std::string> at;     // --serial-at, hexadecimal
    std::string format = "le32";
    std::string step = "1";  // decimal
    std::string file;        // --serial-file
};

// Nothing without --serial or --serial-file; a failure when the options are unusable or the
// field does not lie inside [start, start + length).
Result<std::optional<SerialPlan>> CheckSerialOptions(const SerialOptions& options, int start,
                                                     int length, const MessageTexts& texts);

// Where the numbers are kept between rounds: the file with the next number (none: every round
// starts at the plan's first), and beside it, when failed units give their numbers back,
// FILE.reuse with the numbers given back.
struct SerialKeeping {
    std::string file;
    bool reuse = false;
};

// The numbers of `units` units: numbers given back first, lowest first, then the next ones. The
// files are rewritten (flushed to the disk) before the numbers are handed out, so a crash or a
// failed unit never leads to two chips with one number, under a lock on FILE.lock that runs
// started at once take turns on; `waiting` is called once when that lock takes a second, and
// `cancel` ends the wait with kExitInterrupted, reserving nothing. A failure with kExitUsage when
// a number does not fit the format or the file is missing without a first number, kExitFileError
// when a file cannot be read or written.
Result<std::vector<std::uint64_t>, CodedError> ReserveSerials(
    const SerialPlan& plan, const SerialKeeping& keeping, int units, const MessageTexts& texts,
    const std::atomic<bool>& cancel, const std::function<void(const std::string&)>& waiting);

// The number the next unit gets as the files say now, read under their lock: the lowest given
// back (when `reuse`), else the serial file's, else `first`. A file that cannot be read says none
// here; a round reports it.
std::uint64_t NextSerialNumber(const std::string& file, std::uint64_t first, bool reuse,
                               const MessageTexts& texts);

// Keeps a failed unit's number for the next unit, in the reuse file beside `file`.
Result<void> GiveSerialBack(const std::string& file, std::uint64_t number,
                            const MessageTexts& texts);

}  // namespace pellam
