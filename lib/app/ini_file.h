// An INI file changed line by line: writing a key replaces only that key's line (or adds it), so
// comments, other keys and other sections written by hand stay exactly as they were. A file that
// begins with a UTF-16 byte order mark (Notepad's "Unicode") is read and written in UTF-16; any
// other file is 8-bit text, in UTF-8 or in code page 932 as Windows programs in Japan write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pellam {

class IniFile {
public:
    // The file's bytes as found. A line ends at CR LF, LF or a CR alone.
    explicit IniFile(std::string_view contents = {});

    // A missing file reads as empty; a failure when the file exists but cannot be read.
    static Result<IniFile> Load(const std::string& path);
    // Replaces the file as a whole, or leaves it as it was and says why.
    Result<void> Save(const std::string& path) const;

    // Section and key names match in any letter case; blanks around the value are dropped, and
    // quotes around it too. The value is UTF-8: one that is not reads as code page 932.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, or hexadecimal after "$" or "0x"; a value that is no number reads as missing.
    std::optional<int> ReadInteger(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds it at the end of the section, adding the section at the
    // end of the file when it is missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

    // The file's bytes, in the encoding it was read in.
    std::string Contents() const;

private:
    enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

    // A UTF-16 file's lines are held in UTF-8, a lone surrogate encoded as a character would be.
    struct Line {
        std::string text;
        std::string ending;  // "\r\n", "\n", "\r", or empty on a last line without one
    };

    std::string_view Content(std::size_t index) const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    void InsertLine(std::size_t index, std::string text);

    Encoding encoding_;
    std::vector<Line> lines_;
};

}  // namespace pellam
