/*
 * Keeps an INI file in memory as lines, each with its own ending, so that a change to one key
 * leaves the other lines as they were. The byte order mark picks the encoding: UTF-16 text is held
 * as UTF-8 and turned back by Contents, while other bytes are held untouched and decoded only when
 * a value is read. Lookups scan the lines anew each time through Content, so there is no index to
 * keep in step. Sections and keys match without regard to case, and the first match counts for
 * reading and writing alike.
 */
#include "app/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "data/code_page_932.h"
#include "data/file_io.h"
#include "data/file_names.h"

namespace pellam {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Surrogates are encoded like other codes of three bytes, which Utf16ToUtf8 relies on to keep lone
// ones. U+3042 takes three bytes: E0 | 3, 80 | 1 and 80 | 2, thus E3 81 82.
void AppendUtf8(char32_t code, std::string& text) {
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
        return;
    }
    constexpr char32_t kLeadBits[] = {0, 0, 0xC0, 0xE0, 0xF0};
    const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    text.push_back(static_cast<char>(kLeadBits[length] | (code >> (6 * (length - 1)))));
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) {
        text.push_back(static_cast<char>(0x80 | ((code >> shift) & 0x3F)));
    }
}

bool IsSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// The code point at position in UTF-8 text, a surrogate among them (a UTF-16 file may hold a lone
// one); nothing for a broken or overlong sequence or one beyond U+10FFFF.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<std::uint8_t>(text[position]);
    // Bytes 80 to BF only continue a character, C0 and C1 could only begin overlong forms, and F5
    // upwards lies beyond U+10FFFF: all of these get length 0.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || text.size() - position < length) {
        return std::nullopt;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[position + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Catches what the lead byte alone cannot show: E0 80 80 decodes to 0, under the 0x800 that
    // three bytes must reach.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF) {
        return std::nullopt;
    }
    // The position moves only on success; after a broken sequence the caller has to step on by
    // itself.
    position += length;
    return code;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const std::optional<char32_t> code = NextCodePoint(text, position);
        if (!code || IsSurrogate(*code)) {
            return false;
        }
    }
    return true;
}

// UTF-16 as UTF-8. Nothing of a broken file is lost: a lone surrogate keeps its three bytes, and an
// odd last byte reads as a unit with a zero byte beside it.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [bytes, bigEndian](std::size_t index) -> char32_t {
        const auto first = static_cast<std::uint8_t>(bytes[index]);
        const auto second =
            index + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[index + 1]) : 0;
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string text;
    for (std::size_t index = 0; index < bytes.size(); index += 2) {
        char32_t code = unitAt(index);
        // Both units of a pair must be whole, hence index + 3. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && index + 3 < bytes.size()) {
            const char32_t low = unitAt(index + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                index += 2;
            }
        }
        AppendUtf8(code, text);
    }
    return text;
}

// And back; a byte that is no part of a character becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes;
    const auto append = [&bytes, bigEndian](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    };
    for (std::size_t position = 0; position < text.size();) {
        const std::optional<char32_t> code = NextCodePoint(text, position);
        if (!code) {
            append(0xFFFD);
            // One byte only, so a sound character right after the bad byte is still found.
            ++position;
        } else if (*code >= 0x10000) {
            append(0xD800 + ((*code - 0x10000) >> 10));
            append(0xDC00 + ((*code - 0x10000) & 0x3FF));
        } else {
            append(*code);
        }
    }
    return bytes;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    // Without a "]" find gives npos and the whole rest is the name; text after a "]" is ignored.
    return Trim(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> SplitKeyLine(std::string_view line) {
    // The first "=" divides the line, so "a=b=c" has the key a and the value b=c.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::optional<int> ParseInteger(std::string_view text) {
    int base = 10;
    if (text.starts_with('$')) {
        text.remove_prefix(1);
        base = 16;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars would accept a minus sign after the prefix, so "$-5" is stopped here by asking
    // for a hex digit first.
    if (base == 16 && (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front())))) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number must use up the whole text: "12a" and "+5" are refused, "-12" is taken, and a
    // number too large for int gives nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

IniFile::IniFile(std::string_view contents)
    : encoding_(contents.starts_with("\xFF\xFE")   ? Encoding::Utf16LittleEndian
                : contents.starts_with("\xFE\xFF") ? Encoding::Utf16BigEndian
                                                   : Encoding::Bytes) {
    const std::string decoded = encoding_ == Encoding::Bytes
                                    ? std::string()
                                    : Utf16ToUtf8(contents, encoding_ == Encoding::Utf16BigEndian);
    std::string_view text = encoding_ == Encoding::Bytes ? contents : decoded;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines_.push_back({std::string(text), ""});
            break;
        }
        // CR LF is one ending, and a lone CR or LF is one too. "a\r\nb" becomes a line a with CR
        // LF and a line b with no ending.
        const std::size_t endingLength = text.substr(end, 2) == "\r\n" ? 2 : 1;
        lines_.push_back(
            {std::string(text.substr(0, end)), std::string(text.substr(end, endingLength))});
        text.remove_prefix(end + endingLength);
    }
}

Result<IniFile> IniFile::Load(const std::string& path) {
    const Result<std::string> text = ReadFileContents(path);
    if (text) {
        return IniFile(*text);
    }
    std::error_code error;
    // Only a file known to be missing counts as empty. For one that is there but cannot be read
    // the error is passed on, since an empty IniFile saved over it would lose its lines.
    if (!std::filesystem::exists(Utf8Path(path), error) && !error) {
        return IniFile();
    }
    return Failure{text.error()};
}

Result<void> IniFile::Save(const std::string& path) const {
    return WriteFileAtomically(path, Contents());
}

std::string_view IniFile::Content(std::size_t index) const {
    std::string_view text = lines_[index].text;
    // A UTF-16 mark has become the same three bytes by now. It is hidden from matching but stays
    // in the stored line, so Contents writes it back.
    if (index == 0 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string_view> name = SectionName(Content(i));
        if (name && SameIgnoringCase(*name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::ReadString(std::string_view section,
                                               std::string_view key) const {
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    // The search stops at the next header, so a second section of the same name is not looked
    // into.
    for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(Content(i)); ++i) {
        const std::optional<KeyLine> line = SplitKeyLine(Content(i));
        if (line && SameIgnoringCase(line->key, key)) {
            std::string_view value = line->value;
            // Quotes go only as a matching pair; the size test keeps a lone quote from counting as
            // both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            // Judged value by value, since WriteString stores the caller's bytes as they are and a
            // file in code page 932 may so come to hold UTF-8 too.
            return IsUtf8(value) ? std::string(value) : Cp932ToUtf8(value);
        }
    }
    return std::nullopt;
}

std::optional<int> IniFile::ReadInteger(std::string_view section, std::string_view key) const {
    const std::optional<std::string> value = ReadString(section, key);
    return value ? ParseInteger(*value) : std::nullopt;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string keyLine(key);
    keyLine.append("=").append(value);
    const std::optional<std::size_t> header = FindSection(section);
    if (!header) {
        std::string sectionLine("[");
        sectionLine.append(section).append("]");
        InsertLine(lines_.size(), std::move(sectionLine));
        InsertLine(lines_.size(), std::move(keyLine));
        return;
    }
    std::size_t lastFilled = *header;
    for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(Content(i)); ++i) {
        const std::optional<KeyLine> line = SplitKeyLine(Content(i));
        if (line && SameIgnoringCase(line->key, key)) {
            lines_[i].text = std::move(keyLine);
            return;
        }
        if (!Trim(Content(i)).empty()) {
            lastFilled = i;
        }
    }
    // After the section's last line with text, so a blank line before the next section stays.
    InsertLine(lastFilled + 1, std::move(keyLine));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::InsertLine(std::size_t index, std::string text) {
    // New lines end the way the file's lines already do; a new file gets CR LF.
    const auto ended = std::find_if(lines_.begin(), lines_.end(),
                                    [](const Line& line) { return !line.ending.empty(); });
    // A copy, because the insertion below may move the lines that ended points into. In a file
    // with mixed endings the first one found decides.
    const std::string ending = ended == lines_.end() ? "\r\n" : ended->ending;
    // A last line without an ending would otherwise run together with the new one.
    if (index > 0 && lines_[index - 1].ending.empty()) {
        lines_[index - 1].ending = ending;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(text), ending});
}

std::string IniFile::Contents() const {
    std::string text;
    // With each line's own ending put back, a byte file that was not written to comes out exactly
    // as it was read.
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    return encoding_ == Encoding::Bytes ? text
                                        : Utf8ToUtf16(text, encoding_ == Encoding::Utf16BigEndian);
}

}  // namespace pellam
