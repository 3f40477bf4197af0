/*
 * Parses and encodes serial numbers and keeps their sequence in two files: one with the next
 * number, and a ".reuse" file beside it with numbers given back. CheckSerialOptions turns the
 * option texts into a SerialPlan, from which ReserveSerials works out a round's numbers and
 * rewrites the files before returning them. GiveSerialBack later adds a failed unit's number to
 * the reuse file, and NextSerialNumber only looks ahead. These last three take the same ".lock"
 * file for their whole read or rewrite, which keeps concurrent runs from seeing half-updated
 * numbers.
 */
#include "production/serial_numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/result.h"
#include "data/file_io.h"
#include "data/file_names.h"
#include "production/file_lock.h"
#include "production/hex_argument.h"

namespace pellam {
namespace {

constexpr int kLargestField = 19;        // decimal digits a 64-bit number always holds
constexpr int kLongestFormatField = 20;  // a 64-bit number has at most 20 decimal digits

// Accepts 1 to 20 for both "bcd:N" and "ascii:N". For BCD that counts bytes, so the widest field
// has 40 digits, more than a 64-bit number can fill.
std::optional<int> FieldSize(std::string_view text) {
    const std::optional<std::uint64_t> size = ParseDecimal(text);
    if (!size || *size == 0 || *size > kLongestFormatField) {
        return std::nullopt;
    }
    return static_cast<int>(*size);
}

// 10 to the power `digits`, or nothing when that is beyond 64 bits.
std::optional<std::uint64_t> PowerOfTen(int digits) {
    // 10^19 still fits in 64 bits, whose maximum is about 1.8 * 10^19; 10^20 would wrap.
    if (digits > kLargestField) {
        return std::nullopt;
    }
    std::uint64_t value = 1;
    for (int i = 0; i < digits; ++i) {
        value *= 10;
    }
    return value;
}

// A BCD byte holds two digits, so bcd:4 has room for 8, while ascii:4 has room for 4.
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
        // A known prefix with an unusable size, such as "bcd:0" or "ascii:21", matches nothing
        // else and ends as no format.
        if (text.starts_with(prefix)) {
            if (const std::optional<int> size = FieldSize(text.substr(prefix.size()))) {
                return SerialFormat{kind, *size};
            }
        }
    }
    return std::nullopt;
}

// Gives back the spelling ParseSerialFormat reads: binary kinds are named in bits (4 bytes give
// "le32"), the others by their N.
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
            // A le16 field takes 65535, as 65535 >> 16 is 0, but not 65536, which leaves 1. The
            // shift is defined only while `bytes` stays below 8; a wider binary format would need
            // its own case.
            return number >> (8 * format.bytes) == 0;  // two or four bytes
        case SerialFormat::Kind::Bcd:
        case SerialFormat::Kind::Ascii:
            break;
    }
    const std::optional<std::uint64_t> limit = PowerOfTen(DecimalDigits(format));
    // No limit means the field has 20 digits or more and holds any 64-bit number, as bcd:10 does.
    // For ascii:4 the limit is 10000, so 9999 is the last that fits.
    return !limit || number < *limit;
}

// Takes the number apart from its low end and fills the field from the side where the least
// significant part belongs. Digits or bytes that do not fit are dropped without a sign, so
// SerialFits must have accepted the number first.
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
            // Filled from the back: 0x1234 as be16 puts 0x34 last and then 0x12 before it.
            for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
                *byte = static_cast<std::uint8_t>(number & 0xFF);
                number >>= 8;
            }
            break;
        case SerialFormat::Kind::Bcd:
            // Each step packs two decimal digits into a byte, the tens in the high half. For 1234
            // in bcd:2, 34 becomes 0x34 in the last byte, then 12 becomes 0x12 in the first.
            for (auto byte = field.rbegin(); byte != field.rend(); ++byte) {
                *byte = static_cast<std::uint8_t>(number % 10 | (number / 10 % 10) << 4);
                number /= 100;
            }
            break;
        case SerialFormat::Kind::Ascii:
            // Leading places get the character '0', since the number is 0 by then: 42 in ascii:4
            // becomes "0042".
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
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no sign for an unsigned value, so " 7", "+7" and "-7"
    // fail. Comparing `stop` with the end refuses a tail, as in "12a". Leading zeros are accepted.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

namespace {

// The number kept in the file; nothing when the file does not exist yet; a failure when it
// cannot be read or holds no number.
Result<std::optional<std::uint64_t>> ReadSerialFile(const std::string& path,
                                                    const MessageTexts& texts) {
    std::error_code existsError;
    // Only a file known to be absent counts as not there yet. When the check itself fails, the
    // read below is still tried, so that its reason reaches the user instead of the sequence
    // starting over.
    if (!std::filesystem::exists(Utf8Path(path), existsError) && !existsError) {
        return std::optional<std::uint64_t>();
    }
    const Result<std::string> contents = ReadFileContents(path, 64);
    if (!contents) {
        return Fail(texts.Text(TextId::SerialFileUnreadable, {path, contents.error().reason}));
    }
    std::string_view text = *contents;
    // Only the end is trimmed, for a line ending left by an editor. An empty file then fails as
    // holding no number; it is not treated like a missing one.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    const std::optional<std::uint64_t> number = ParseDecimal(text);
    if (!number) {
        return Fail(texts.Text(TextId::SerialFileNotNumber, {path}));
    }
    return number;
}

// The numbers given back, lowest first; none when the file does not exist.
Result<std::vector<std::uint64_t>> ReadGivenBack(const std::string& path,
                                                 const MessageTexts& texts) {
    std::error_code existsError;
    if (!std::filesystem::exists(Utf8Path(path), existsError) && !existsError) {
        return std::vector<std::uint64_t>();
    }
    const Result<std::string> contents = ReadFileContents(path, 1 << 20);
    if (!contents) {
        return Fail(texts.Text(TextId::SerialFileUnreadable, {path, contents.error().reason}));
    }
    std::vector<std::uint64_t> numbers;
    std::istringstream lines(*contents);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        // Blank lines are skipped, so the empty file that WriteNumbers leaves for an empty list
        // reads back as no numbers.
        if (line.empty()) {
            continue;
        }
        const std::optional<std::uint64_t> number = ParseDecimal(line);
        // One unreadable line refuses the whole file, since going on would lose that number at the
        // next rewrite.
        if (!number) {
            return Fail(texts.Text(TextId::SerialFileNotNumber, {path}));
        }
        numbers.push_back(*number);
    }
    // GiveSerialBack appends without order, so sorting here is what makes the lowest number go
    // first. Dropping duplicates matters more: a number listed twice would be handed to two units.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Replaces the file as a whole, on the disk before it returns.
Result<void> WriteNumbers(const std::string& path, const std::vector<std::uint64_t>& numbers,
                          const MessageTexts& texts) {
    std::string text;
    for (const std::uint64_t number : numbers) {
        text += std::to_string(number) + "\n";
    }
    const Result<void> written = WriteFileDurably(path, text);
    if (!written) {
        return Fail(texts.Text(TextId::SerialFileUnwritable, {path, written.error().reason}));
    }
    return {};
}

std::string GivenBackFile(const std::string& file) {
    return file + ".reuse";
}

// Adds the exit code a round reports to an error that carries only its reason.
Failure<CodedError> Coded(ExitCode code, const Error& error) {
    return Failure{CodedError{code, error.reason}};
}

}  // namespace

Result<std::optional<SerialPlan>> CheckSerialOptions(const SerialOptions& options, int start,
                                                     int length, const MessageTexts& texts) {
    // Without a start or a file there is no serial plan, but an address given alone is an error
    // rather than being ignored.
    if (!options.start && options.file.empty()) {
        if (options.at) {
            return Fail(texts.Text(TextId::SerialAtWithoutSerial));
        }
        return std::optional<SerialPlan>();
    }
    const std::optional<SerialFormat> format = ParseSerialFormat(options.format);
    // With only a file, 0 merely fills the field: startGiven stays false, and ReserveSerials then
    // refuses to start from it when the file is missing.
    const std::optional<std::uint64_t> first =
        options.start ? ParseDecimal(*options.start) : std::optional<std::uint64_t>(0);
    const std::optional<std::uint64_t> step = ParseDecimal(options.step);
    // -1 when missing or not a number, which no field starts at.
    const std::int64_t address = options.at ? ParseHexArgument(*options.at).value_or(-1) : -1;
    if (!format) {
        return Fail(texts.Text(TextId::SerialFormatUnknown, {options.format}));
    }
    // A step of 0 would give the same number to every new unit.
    if (!first || !step || *step == 0) {
        return Fail(texts.Text(TextId::SerialNotDecimal));
    }
    if (address < 0) {
        return Fail(texts.Text(TextId::SerialAtNotHexadecimal));
    }
    // The whole field must lie in the range, not just its first byte. With start 0x100 and length
    // 0x100, a four-byte field at 0x1FC ends exactly at 0x200 and passes; at 0x1FD it reaches
    // 0x201 and is refused. The sum is made in 64 bits, as start + length could exceed an int.
    if (address < start || address + format->bytes > std::int64_t{start} + length) {
        char range[64];
        std::snprintf(range, sizeof range, "%X-%X", start, start + length - 1);
        return Fail(texts.Text(TextId::SerialFieldOutside,
                               {std::to_string(format->bytes), *options.at, range}));
    }
    return std::optional<SerialPlan>(
        SerialPlan{*format, static_cast<int>(address), *first, *step, options.start.has_value()});
}

Result<std::vector<std::uint64_t>, CodedError> ReserveSerials(
    const SerialPlan& plan, const SerialKeeping& keeping, int units, const MessageTexts& texts,
    const std::atomic<bool>& cancel, const std::function<void(const std::string&)>& waiting) {
    std::uint64_t first = plan.first;
    std::vector<std::uint64_t> givenBack;
    // Declared outside the block below so that it covers everything from the first read to the
    // last write; a narrower scope would let another run read the same numbers.
    FileLock lock;
    if (!keeping.file.empty()) {
        const std::string lockFile = keeping.file + ".lock";
        const Result<void> locked =
            lock.LockPath(lockFile, texts, cancel, [&] { waiting(lockFile); });
        // Asked before the lock's own result, so that a wait ended by the user counts as
        // interrupted and not as a file error.
        if (cancel) {
            return Failure{CodedError{kExitInterrupted, {}}};  // nothing reserved
        }
        if (!locked) {
            return Coded(kExitFileError, locked.error());
        }
        const Result<std::optional<std::uint64_t>> kept = ReadSerialFile(keeping.file, texts);
        if (!kept) {
            return Coded(kExitFileError, kept.error());
        }
        // A number in the file wins over the plan's first, even when --serial was given; otherwise
        // a repeated command would start the sequence again.
        if (*kept) {
            first = **kept;
        } else if (!plan.startGiven) {
            return Failure{
                CodedError{kExitUsage, texts.Text(TextId::SerialFileMissing, {keeping.file})}};
        }
        if (keeping.reuse) {
            Result<std::vector<std::uint64_t>> numbers =
                ReadGivenBack(GivenBackFile(keeping.file), texts);
            if (!numbers) {
                return Coded(kExitFileError, numbers.error());
            }
            givenBack = std::move(numbers).value();
        }
    }
    // With 3 and 7 given back, 20 as the next number, a step of 1 and four units, `reused` and
    // `count` are both 2. The round gets 3, 7, 20 and 21, the reuse file is left empty and the
    // serial file then holds 22.
    const std::size_t reused = std::min(givenBack.size(), static_cast<std::size_t>(units));
    std::vector<std::uint64_t> serials(givenBack.begin(), givenBack.begin() + reused);
    const std::uint64_t count = static_cast<std::uint64_t>(units) - reused;
    // Tests first + count * step, which is the next number to be stored and not only the last one
    // used, so what goes into the file cannot wrap. Dividing keeps the test itself from
    // overflowing; `count` is checked first to avoid a division by zero.
    const bool overflows = count > 0 && plan.step > (UINT64_MAX - first) / count;
    // May wrap when `overflows` is set; the value is then not used, as the message below names the
    // overflow instead.
    const std::uint64_t last = first + (count > 0 ? count - 1 : 0) * plan.step;
    // Numbers given back are checked too, as they may come from a round with a wider format: 70000
    // given back under le32 does not fit le16.
    const auto largest = std::max_element(serials.begin(), serials.end());
    const std::uint64_t highest =
        std::max(count > 0 ? last : 0, largest != serials.end() ? *largest : 0);
    // Comes before the first write, so a refused round leaves both files as they were.
    if (overflows || !SerialFits(plan.format, highest)) {
        return Failure{CodedError{
            kExitUsage,
            texts.Text(TextId::SerialDoesNotFit, {overflows ? texts.Text(TextId::SerialBeyond64Bits)
                                                            : std::to_string(highest),
                                                  SerialFormatName(plan.format)})}};
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        serials.push_back(first + i * plan.step);
    }
    if (!keeping.file.empty()) {
        // The numbers taken back leave their file before the next number moves on: a crash in
        // between loses them (a gap), and never gives one twice.
        if (reused > 0) {
            // The reused numbers are the front of the sorted list, so the rest of it is what stays
            // on file.
            const std::vector<std::uint64_t> left(givenBack.begin() + reused, givenBack.end());
            if (const Result<void> written = WriteNumbers(GivenBackFile(keeping.file), left, texts);
                !written) {
                return Coded(kExitFileError, written.error());
            }
        }
        // Written even when all units got numbers given back; `count` is then 0 and the next
        // number stays the same. On a first run this creates the file.
        if (const Result<void> written =
                WriteNumbers(keeping.file, {first + count * plan.step}, texts);
            !written) {
            return Coded(kExitFileError, written.error());
        }
    }
    return serials;
}

// Reserves nothing: once the lock is released another run may take the number, so the answer is
// for display and not for programming a chip.
std::uint64_t NextSerialNumber(const std::string& file, std::uint64_t first, bool reuse,
                               const MessageTexts& texts) {
    // Read between a run's read and write, the files would say a number already taken; and an
    // open file here would make that run's rename fail on Windows.
    FileLock lock;
    // This wait cannot be cancelled and tells nobody that it waits. If the lock cannot be had, the
    // answer falls back to `first`.
    if (!lock.LockPath(file + ".lock", texts, std::atomic<bool>(false), [] {})) {
        return first;
    }
    if (reuse) {
        // An unreadable or empty reuse file is passed over, and the serial file decides.
        const Result<std::vector<std::uint64_t>> given = ReadGivenBack(GivenBackFile(file), texts);
        if (given && !given->empty()) {
            return given->front();
        }
    }
    const Result<std::optional<std::uint64_t>> kept = ReadSerialFile(file, texts);
    // Two checks are needed: the first that the read succeeded, the second that the file exists
    // and so has a number.
    return kept && *kept ? **kept : first;
}

// Reads, extends and rewrites the reuse file under the lock, so that two runs giving numbers back
// at once do not lose one. The serial file is not touched. If the existing list cannot be read, it
// fails without writing, which keeps that list intact.
Result<void> GiveSerialBack(const std::string& file, std::uint64_t number,
                            const MessageTexts& texts) {
    FileLock lock;
    const Result<void> locked =
        lock.LockPath(file + ".lock", texts, std::atomic<bool>(false), [] {});
    if (!locked) {
        return locked;
    }
    Result<std::vector<std::uint64_t>> numbers = ReadGivenBack(GivenBackFile(file), texts);
    if (!numbers) {
        return Failure{numbers.error()};
    }
    std::vector<std::uint64_t> kept = std::move(numbers).value();
    kept.push_back(number);
    return WriteNumbers(GivenBackFile(file), kept, texts);
}

}  // namespace pellam
