#include "app/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "data/file_io.h"
#include "data/file_names.h"

namespace pellam {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A carriage return counts as a blank: a lone one ending the last line would otherwise join the
// value and then vanish when a later save puts a line feed after it.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    return Trim(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> SplitKeyLine(std::string_view line) {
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
    if (base == 16 && (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front())))) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines_.push_back({std::string(text), ""});
            break;
        }
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        lines_.push_back(
            {std::string(text.substr(0, crlf ? newline - 1 : newline)), crlf ? "\r\n" : "\n"});
        text.remove_prefix(newline + 1);
    }
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
    if (const std::optional<std::string> text = ReadFileContents(path)) {
        return IniFile(*text);
    }
    std::error_code error;
    if (!std::filesystem::exists(Utf8Path(path), error) && !error) {
        return IniFile();
    }
    return std::nullopt;
}

bool IniFile::Save(const std::string& path) const {
    return WriteFileAtomically(path, Text());
}

std::string_view IniFile::Content(std::size_t index) const {
    std::string_view text = lines_[index].text;
    if (index == 0 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string_view> name = SectionName(Content(i));
        if (name && SameName(*name, section)) {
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
    for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(Content(i)); ++i) {
        const std::optional<KeyLine> line = SplitKeyLine(Content(i));
        if (line && SameName(line->key, key)) {
            std::string_view value = line->value;
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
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
        if (line && SameName(line->key, key)) {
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
    const std::string ending = ended == lines_.end() ? "\r\n" : ended->ending;
    if (index > 0 && lines_[index - 1].ending.empty()) {
        lines_[index - 1].ending = ending;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(text), ending});
}

std::string IniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

}  // namespace pellam
