/*
 * Reads a job's text into a ProgramRequest and writes a request back as such text. ReadJobFile
 * loads the bytes, brings them to UTF-8 and goes through the lines, handing each key's value to
 * TakeValue, which checks and stores it; the first bad line ends the reading. What needs the whole
 * file, such as a missing key, is checked after the last line. JobFileText goes the other way:
 * NameFrom shortens file names against the folder that JobFileName later resolves them against.
 */
#include "production/production_job.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/code_page_932.h"
#include "data/data_file.h"
#include "data/file_io.h"
#include "data/file_names.h"
#include "link/programmer_model.h"
#include "production/hex_argument.h"
#include "production/serial_numbers.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestJobFile = 1 << 20;  // a job is a few lines; anything else is wrong

// A key added here needs a branch in TakeValue too; without one its value would be accepted and
// dropped. The unknown-key message lists the keys in this order.
constexpr std::array<std::string_view, 17> kKeys{"chip",
                                                 "programmer",
                                                 "voltage",
                                                 "image",
                                                 "image-crc32",
                                                 "changed-only",
                                                 "start",
                                                 "length",
                                                 "format",
                                                 "max-diff",
                                                 "serial",
                                                 "serial-at",
                                                 "serial-format",
                                                 "serial-step",
                                                 "serial-file",
                                                 "serial-on-failure",
                                                 "log"};

// Cuts blanks and tabs at both ends; text made of them alone gives an empty view. The result
// points into `text` and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A ';' after a blank starts a comment, so "a;b.bin" stays a name.
std::string_view WithoutComment(std::string_view value) {
    // Starts at 1 because the character before is looked at. "a.bin ; old" becomes "a.bin " and
    // the caller trims the blank that is left; a ';' as the very first character stays.
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            return value.substr(0, i);
        }
    }
    return value;
}

// The lead byte gives the length of a sequence, and each byte after it must have the form
// 10xxxxxx. Leads that UTF-8 does not use, such as 0xC0 or 0xFF, get length 0 and fail.
bool IsUtf8Text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        // A sequence cut off by the end of the text fails here, which also keeps the inner loop
        // within the text.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The file's text as UTF-8: a job written on a Japanese Windows in its code page reads as well.
std::string JobText(std::string bytes) {
    // A byte order mark left in place would stick to the first line, and "[job]" would no longer
    // be recognised there.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    // Plain ASCII passes the check and stays as it is; only bytes that cannot be UTF-8 are read as
    // code page 932.
    return IsUtf8Text(bytes) ? bytes : Cp932ToUtf8(bytes);
}

// Compares exactly, so "Yes" gives nothing and the caller refuses it.
std::optional<bool> YesOrNo(std::string_view value) {
    for (std::string_view yes : {"yes", "true", "1", "on"}) {
        if (value == yes) {
            return true;
        }
    }
    for (std::string_view no : {"no", "false", "0", "off"}) {
        if (value == no) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Crc32Value(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    // The whole text must be digits: "0x1A" stops at the 'x' and is refused. Nine digits are
    // refused as well, even when leading zeros would let the value fit.
    if (text.empty() || text.size() > 8 || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool IsVoltage(std::string_view value) {
    return std::any_of(kSupplyVoltages.begin(), kSupplyVoltages.end(),
                       [value](const SupplyVoltage& supply) {
                           // An entry "3.3" would take both "3.3" and "3.3V"; a small 'v' does not
                           // match.
                           return value == supply.volts || value == std::string(supply.volts) + "V";
                       });
}

bool IsFormatName(std::string_view value) {
    const auto formats = ImageFormats();
    return std::any_of(formats.begin(), formats.end(),
                       [value](const ImageFormat& format) { return value == format.name; });
}

// Takes one key's value into the job; the reason when the value is not one the key takes.
std::optional<std::string> TakeValue(ProgramRequest& job, std::string_view key,
                                     const std::string& value, const fs::path& folder,
                                     const MessageTexts& texts) {
    const auto choice = [&](const char* allowed) {
        return texts.Text(TextId::JobValueChoice, {std::string(key), allowed});
    };
    // Refused before the branches for every key, so none of them has to deal with an empty value.
    if (value.empty()) {
        return texts.Text(TextId::JobValueEmpty, {std::string(key)});
    }
    if (key == "chip") {
        if (FindChipRow(value) < 0) {
            return texts.Text(TextId::UnknownChip, {value});
        }
        job.chip = value;
    } else if (key == "programmer") {
        // Any text passes here; which programmer it means is not settled while the job is read.
        job.programmer = value;
    } else if (key == "voltage") {
        if (!IsVoltage(value)) {
            return choice("1.8, 2.5, 3.3, 5.0");
        }
        job.voltage = value;
    } else if (key == "image") {
        // Resolved at once, so the request can be used without knowing where the job file lay.
        job.image = JobFileName(folder, value);
    } else if (key == "image-crc32") {
        job.imageCrc = Crc32Value(value);
        if (!job.imageCrc) {
            return choice("1A2B3C4D");
        }
    } else if (key == "changed-only") {
        const std::optional<bool> changedOnly = YesOrNo(value);
        if (!changedOnly) {
            return choice("yes, no");
        }
        job.changedOnly = *changedOnly;
    } else if (key == "start" || key == "length") {
        // Only the outcome of the parse is used. The request keeps the text as written, and
        // JobFileText puts the same text back.
        if (!ParseHexArgument(value)) {
            return texts.Text(TextId::RangeNotHexadecimal);
        }
        (key == "start" ? job.start : job.length) = value;
    } else if (key == "format") {
        if (!IsFormatName(value)) {
            return choice("hex, bin, srec");
        }
        job.format = value;
    } else if (key == "max-diff") {
        const std::optional<std::uint64_t> count = ParseDecimal(value);
        // The count goes into an int: 2147483647 is the most it can hold, and 2147483648 is
        // refused instead of being changed by the cast.
        if (!count || *count > 0x7FFFFFFF) {
            return choice("0, 1, 2, ...");
        }
        job.maxDifferences = static_cast<int>(*count);
    } else if (key == "serial" || key == "serial-step") {
        const std::optional<std::uint64_t> number = ParseDecimal(value);
        // A step of 0 would give one number to unit after unit; a first number of 0 is fine.
        if (!number || (key == "serial-step" && *number == 0)) {
            return texts.Text(TextId::SerialNotDecimal);
        }
        if (key == "serial") {
            job.serial.start = value;
        } else {
            job.serial.step = value;
        }
    } else if (key == "serial-at") {
        if (!ParseHexArgument(value)) {
            return texts.Text(TextId::SerialAtNotHexadecimal);
        }
        job.serial.at = value;
    } else if (key == "serial-format") {
        if (!ParseSerialFormat(value)) {
            return texts.Text(TextId::SerialFormatUnknown, {value});
        }
        job.serial.format = value;
    } else if (key == "serial-file") {
        job.serial.file = JobFileName(folder, value);
    } else if (key == "serial-on-failure") {
        if (value != "discard" && value != "reuse") {
            return choice("discard, reuse");
        }
        job.serialOnFailure = value == "reuse" ? SerialOnFailure::Reuse : SerialOnFailure::Discard;
    } else if (key == "log") {
        job.log = JobFileName(folder, value);
    }
    // No reason means that the value was taken.
    return std::nullopt;
}

std::string KeyList() {
    std::string list;
    for (std::string_view key : kKeys) {
        list.append(list.empty() ? "" : ", ").append(key);
    }
    return list;
}

// A name relative to `folder` when it lies inside it, so a job moves with its files.
std::string NameFrom(const std::string& folder, const std::string& name) {
    const fs::path path = Utf8Path(name);
    // The parent path of a bare file name is empty; it stands for the current folder.
    const fs::path base = Utf8Path(folder.empty() ? "." : folder);
    std::error_code error;
    const fs::path relative = fs::relative(path, base, error);
    // Outside the folder the relative path begins with "..", and between two drives it is empty;
    // the name then stays as given. With folder "/jobs", "/jobs/img/a.bin" becomes "img/a.bin"
    // while "/data/a.bin" is kept whole.
    if (error || relative.empty() || *relative.begin() == "..") {
        return name;
    }
    const std::u8string portable = relative.generic_u8string();  // "/" works on every system
    return std::string(portable.begin(), portable.end());
}

}  // namespace

// Works on the text alone, without looking at the disk: folder "/jobs" and name "../img/a.bin"
// give "/img/a.bin". An absolute name comes back untouched.
std::string JobFileName(const std::filesystem::path& folder, const std::string& name) {
    const fs::path path = Utf8Path(name);
    return path.is_absolute() ? name : Utf8Name((folder / path).lexically_normal());
}

std::string Crc32Text(std::uint32_t crc) {
    // Eight digits and the closing zero byte. Small values are padded, so 0x1F gives "0000001F".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", crc);
    return text;
}

Result<ProgramRequest, CodedError> ReadJobFile(const std::string& path, const MessageTexts& texts) {
    // Asks for one byte more than the limit, so the size check below can tell a file of exactly
    // 1048576 bytes, which is taken, from a longer one.
    const Result<std::string> contents = ReadFileContents(path, kLargestJobFile + 1);
    if (!contents) {
        return Failure{CodedError{
            kExitFileError, texts.Text(TextId::JobCannotRead, {path, contents.error().reason})}};
    }
    if (contents->size() > kLargestJobFile) {
        return Failure{CodedError{kExitUsage, texts.Text(TextId::JobTooLarge, {path})}};
    }
    const fs::path folder = Utf8Path(path).parent_path();
    const std::string text = JobText(*contents);
    const auto refuse = [&](int line, const std::string& reason) {
        return Failure{CodedError{
            kExitUsage, texts.Text(TextId::JobLineRefused, {path, std::to_string(line), reason})}};
    };
    ProgramRequest job;
    // Serves to find repeated and missing keys and to name a line after the loop. The transparent
    // comparison lets a string_view be looked up without making a string of it.
    std::map<std::string, int, std::less<>> given;  // each key's line
    bool inJob = false;
    int number = 0;
    // The `<=` gives the text after the last line break its turn too, even when empty; the step to
    // end + 1 then leaves the range. For "a\n", of size 2, start goes 0, 2, 3.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        ++number;
        // Windows line ends leave a '\r', which Trimmed does not cut.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A second [job] is accepted: it goes on filling the same request, and keys given
            // under the first still count as given.
            inJob = Trimmed(WithoutComment(line)) == "[job]";
            if (!inJob) {
                return refuse(number, texts.Text(TextId::JobUnknownSection, {std::string(line)}));
            }
            continue;
        }
        // The first '=' divides the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return refuse(number, texts.Text(TextId::JobNotKeyValue));
        }
        if (!inJob) {
            return refuse(number, texts.Text(TextId::JobOutsideSection));
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        // The comment goes first and the blanks after it, so the blank before the ';' is trimmed
        // as well.
        const std::string value(Trimmed(WithoutComment(line.substr(equals + 1))));
        if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
            return refuse(number, texts.Text(TextId::JobUnknownKey, {std::string(key), KeyList()}));
        }
        // emplace leaves an entry that is already there alone and returns false, so the repeated
        // key is refused before its value can replace the first.
        if (!given.emplace(key, number).second) {
            return refuse(number, texts.Text(TextId::JobKeyTwice, {std::string(key)}));
        }
        if (const std::optional<std::string> reason = TakeValue(job, key, value, folder, texts)) {
            return refuse(number, *reason);
        }
    }
    // A missing key has no line to point at, so the message names the file and the key only.
    for (std::string_view key : {"chip", "image"}) {
        if (!given.contains(key)) {
            return Failure{CodedError{kExitUsage,
                                      texts.Text(TextId::JobKeyMissing, {path, std::string(key)})}};
        }
    }
    // Numbers kept nowhere would start again at `serial` every round: two chips, one number.
    if (job.serial.start && job.serial.file.empty()) {
        // Points at the line of `serial`: in this reader that key alone sets `start`, and its line
        // was noted before its value was taken.
        return refuse(given.find("serial")->second, texts.Text(TextId::JobSerialNeedsFile));
    }
    return job;
}

// Collects pairs first and joins them at the end. An option the request leaves unset gets no line,
// so reading the text back finds that key not given.
std::string JobFileText(const ProgramRequest& job, const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> lines{{"chip", job.chip},
                                                           {"programmer", job.programmer}};
    if (job.voltage) {
        lines.emplace_back("voltage", *job.voltage);
    }
    lines.emplace_back("image", NameFrom(folder, job.image));
    if (job.imageCrc) {
        lines.emplace_back("image-crc32", Crc32Text(*job.imageCrc));
    }
    lines.emplace_back("changed-only", job.changedOnly ? "yes" : "no");
    // Holds pointers to the optionals, so no string is copied to find out which ones are set.
    const std::pair<const char*, const std::optional<std::string>*> optional[] = {
        {"start", &job.start},
        {"length", &job.length},
        {"serial", &job.serial.start},
        {"serial-at", &job.serial.at}};
    for (const auto& [key, value] : optional) {
        if (*value) {
            lines.emplace_back(key, **value);
        }
    }
    if (!job.format.empty()) {
        lines.emplace_back("format", job.format);
    }
    // A negative count has no spelling in a job file, so it is left out.
    if (job.maxDifferences >= 0) {
        lines.emplace_back("max-diff", std::to_string(job.maxDifferences));
    }
    // These three are written even at their defaults, but only for a job that has a first number
    // or a serial file.
    if (job.serial.start || !job.serial.file.empty()) {
        lines.emplace_back("serial-format", job.serial.format);
        lines.emplace_back("serial-step", job.serial.step);
        lines.emplace_back("serial-on-failure",
                           job.serialOnFailure == SerialOnFailure::Reuse ? "reuse" : "discard");
    }
    if (!job.serial.file.empty()) {
        lines.emplace_back("serial-file", NameFrom(folder, job.serial.file));
    }
    if (!job.log.empty()) {
        lines.emplace_back("log", NameFrom(folder, job.log));
    }
    std::string text = "[job]\n";
    for (const auto& [key, value] : lines) {
        text += key + " = " + value + "\n";
    }
    return text;
}

Result<void> WriteJobFile(const std::string& path, const ProgramRequest& job) {
    // The folder is that of the path being written, so the names fit the place the job will be
    // read from.
    return WriteFileAtomically(path, JobFileText(job, Utf8Name(Utf8Path(path).parent_path())));
}

}  // namespace pellam
