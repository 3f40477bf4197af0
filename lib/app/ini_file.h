// An INI file changed line by line: writing a key replaces only that key's line (or adds it), so
// comments, other keys and other sections written by hand stay exactly as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

class IniFile {
public:
    explicit IniFile(std::string_view text = {});

    // A missing file reads as empty; nothing when the file exists but cannot be read.
    static std::optional<IniFile> Load(const std::string& path);
    // Replaces the file as a whole, or leaves it as it was and returns false.
    bool Save(const std::string& path) const;

    // Section and key names match in any letter case; blanks around the value are dropped, and
    // quotes around it too.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, or hexadecimal after "$" or "0x"; a value that is no number reads as missing.
    std::optional<int> ReadInteger(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds it at the end of the section, adding the section at the
    // end of the file when it is missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

    std::string Text() const;

private:
    struct Line {
        std::string text;
        std::string ending;  // "\r\n", "\n", or empty on a last line without one
    };

    std::string_view Content(std::size_t index) const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    void InsertLine(std::size_t index, std::string text);

    std::vector<Line> lines_;
};

}  // namespace pellam
