/*
 * Turns serial numbers into the bytes of a chip field, and reads and writes a number kept in a
 * text file. CheckSerialOptions() makes a plan from the options, SerialsFit() tests it against the
 * number of units, and then SerialOf() gives a unit's number and EncodeSerial() its bytes. The
 * last two check nothing themselves, so a plan has to pass the first two before they are used.
 */
#include "serial_numbers.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/result.h"
#include "cli_texts.h"
#include "data/file_io.h"
#include "data/file_names.h"
#include "hex_argument.h"

namespace pellam {
namespace {

constexpr int kLargestField = 19;        // decimal digits a 64-bit number always holds
constexpr int kLongestFormatField = 20;  // a 64-bit number has at most 20 decimal digits

std::optional<int> FieldSize(std::string_view text) {
    const std::optional<std::uint64_t> size = ParseDecimal(text);
    if (!size || *size == 0 || *size > kLongestFormatField) {
        return std::nullopt;
    }
    return static_cast<int>(*size);
}

// 10 to the power `digits`, or nothing when that is beyond 64 bits.
std::optional<std::uint64_t> PowerOfTen(int digits) {
    // 10^19 still fits in 64 bits, where the largest number is about 1.8 * 10^19; 10^20 would
    // wrap.
    if (digits > kLargestField) {
        return std::nullopt;
    }
    std::uint64_t value = 1;
    for (int i = 0; i < digits; ++i) {
        value *= 10;
    }
    return value;
}

int DecimalDigits(const SerialFormat& format) {
    return format.kind == SerialFormat::Kind::Bcd ? 2 * format.bytes : format.bytes;
}

}  // namespace

std::optional<SerialFormat> ParseSerialFormat(std::string_view text) {
    using Kind = SerialFormat::Kind;
    const struct {
        std::string_view name;
        SerialFormat format;
    } fixed[] = {{"le16", {Kind::LittleEndian, 2}},
                 {"be16", {Kind::BigEndian, 2}},
                 {"le32", {Kind::LittleEndian, 4}},
                 {"be32", {Kind::BigEndian, 4}}};
    for (const auto& entry : fixed) {
        if (text == entry.name) {
            return entry.format;
        }
    }
    for (const auto& [prefix, kind] : {std::pair{std::string_view("bcd:"), Kind::Bcd},
                                       std::pair{std::string_view("ascii:"), Kind::Ascii}}) {
        if (text.starts_with(prefix)) {
            // A size such as 0, 21 or 4x gives nothing here, and the loop runs out to the final
            // nullopt.
            if (const std::optional<int> size = FieldSize(text.substr(prefix.size()))) {
                return SerialFormat{kind, *size};
            }
        }
    }
    return std::nullopt;
}

std::string SerialFormatName(const SerialFormat& format) {
    switch (format.kind) {
        case SerialFormat::Kind::LittleEndian:
            return "le" + std::to_string(8 * format.bytes);
        case SerialFormat::Kind::BigEndian:
            return "be" + std::to_string(8 * format.bytes);
        case SerialFormat::Kind::Bcd:
            return "bcd:" + std::to_string(format.bytes);
        case SerialFormat::Kind::Ascii:
            return "ascii:" + std::to_string(format.bytes);
    }
    return {};
}

bool SerialFits(const SerialFormat& format, std::uint64_t number) {
    switch (format.kind) {
        case SerialFormat::Kind::LittleEndian:
        case SerialFormat::Kind::BigEndian:
            // Formats from ParseSerialFormat() shift by 16 or 32 here; a field of 8 bytes would
            // shift by 64, which is undefined for a 64-bit number.
            return number >> (8 * format.bytes) == 0;  // two or four bytes
        case SerialFormat::Kind::Bcd:
        case SerialFormat::Kind::Ascii:
            break;
    }
    const std::optional<std::uint64_t> limit = PowerOfTen(DecimalDigits(format));
    // No limit means a field of 20 digits or more, which holds every 64-bit number. With bcd:2 the
    // limit is 10000, so 9999 fits.
    return !limit || number < *limit;
}

// Fills the field from its least significant end, pads with zeros and drops what does not fit, so
// the number must have passed SerialFits() first. 4660, which is 0x1234, becomes 34 12 as le16 and
// 12 34 as be16.
std::vector<std::uint8_t> EncodeSerial(const SerialFormat& format, std::uint64_t number) {
    std::vector<std::uint8_t> field(static_cast<std::size_t>(format.bytes));
    switch (format.kind) {
        case SerialFormat::Kind::LittleEndian:
            for (std::uint8_t& byte : field) {
                byte = static_cast<std::uint8_t>(number & 0xFF);
                number >>= 8;
            }
            break;
        case SerialFormat::Kind::BigEndian:
            for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
                *byte = static_cast<std::uint8_t>(number & 0xFF);
                number >>= 8;
            }
            break;
        case SerialFormat::Kind::Bcd:
            // Two digits go into each byte, the lower one in the low four bits: 1234 in three
            // bytes becomes 00 12 34.
            for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
                *byte = static_cast<std::uint8_t>(number % 10 | (number / 10 % 10) << 4);
                number /= 100;
            }
            break;
        case SerialFormat::Kind::Ascii:
            for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
                *byte = static_cast<std::uint8_t>('0' + number % 10);
                number /= 10;
            }
            break;
    }
    return field;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports a value beyond 64 bits as an
    // error; the comparison of stop with end refuses trailing text, as in 12a.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

Result<std::optional<std::uint64_t>> ReadSerialFile(const std::string& path) {
    std::error_code existsError;
    // A missing file is a success without a number, which the caller can tell from an error. When
    // the existence test itself fails, the read below gets to report the reason.
    if (!std::filesystem::exists(Utf8Path(path), existsError) && !existsError) {
        return std::optional<std::uint64_t>();
    }
    const Result<std::string> contents = ReadFileContents(path, 64);
    if (!contents) {
        return Fail(Say(TextId::SerialFileUnreadable, {path, contents.error().reason}));
    }
    std::string_view text = *contents;
    // WriteSerialFile() ends the number with a line break, which ParseDecimal() would refuse.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> number = ParseDecimal(text);
    if (!number) {
        return Fail(Say(TextId::SerialFileNotNumber, {path}));
    }
    return number;
}

Result<void> WriteSerialFile(const std::string& path, std::uint64_t next) {
    const Result<void> written = WriteFileDurably(path, std::to_string(next) + "\n");
    if (!written) {
        return Fail(Say(TextId::SerialFileUnwritable, {path, written.error().reason}));
    }
    return {};
}

Result<std::optional<SerialPlan>> CheckSerialOptions(const CliOptions& options, int start,
                                                     int length) {
    if (!options.serialStart && options.serialFile.empty()) {
        if (options.serialAt) {
            return Fail(Say(TextId::SerialAtWithoutSerial));
        }
        return std::optional<SerialPlan>();
    }
    const std::optional<SerialFormat> format = ParseSerialFormat(options.serialFormat);
    // With just a serial file given, the plan's first number is 0; the file is not read in this
    // function.
    const std::optional<std::uint64_t> first =
        options.serialStart ? ParseDecimal(*options.serialStart) : std::optional<std::uint64_t>(0);
    const std::optional<std::uint64_t> step = ParseDecimal(options.serialStep);
    // -1 when missing or not a number, which no field starts at.
    const std::int64_t address =
        options.serialAt ? ParseHexArgument(*options.serialAt).value_or(-1) : -1;
    if (!format) {
        return Fail(Say(TextId::SerialFormatUnknown, {options.serialFormat}));
    }
    if (!first || !step || *step == 0) {
        return Fail(Say(TextId::SerialNotDecimal));
    }
    if (address < 0) {
        return Fail(Say(TextId::SerialAtNotHexadecimal));
    }
    // The whole field must lie in the range. For start 0 and length 256, le32 may start at FC (252
    // + 4 = 256) but not at FD. The end is summed in 64 bits, so it cannot overflow int.
    if (address < start || address + format->bytes > std::int64_t{start} + length) {
        char range[64];
        std::snprintf(range, sizeof range, "%X-%X", start, start + length - 1);
        return Fail(Say(TextId::SerialFieldOutside,
                        {std::to_string(format->bytes), *options.serialAt, range}));
    }
    return std::optional<SerialPlan>(SerialPlan{*format, static_cast<int>(address), *first, *step});
}

Result<void> SerialsFit(const SerialPlan& plan, int units) {
    const std::uint64_t count = static_cast<std::uint64_t>(units);
    // The division tests first + count * step without overflowing itself, so the number after the
    // last unit's also fits in 64 bits.
    const bool overflows = count > 0 && plan.step > (UINT64_MAX - plan.first) / count;
    // For le16 from 65530 in steps of 2, three units end at 65534 and fit; four would reach 65536
    // and do not. After an overflow this value is not used.
    const std::uint64_t last = plan.first + (count - 1) * plan.step;
    if (!overflows && SerialFits(plan.format, last)) {
        return {};
    }
    return Fail(Say(TextId::SerialDoesNotFit,
                    {overflows ? Say(TextId::SerialBeyond64Bits) : std::to_string(last),
                     SerialFormatName(plan.format)}));
}

// Positions count from 0: from 100 in steps of 5, position 3 gets 115.
std::uint64_t SerialOf(const SerialPlan& plan, int position) {
    return plan.first + static_cast<std::uint64_t>(position) * plan.step;
}

}  // namespace pellam
