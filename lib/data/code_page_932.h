// Text in code page 932 (Shift-JIS as Windows has it), as the programmers report their names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellam {

inline constexpr std::string_view kCp932Undefined = "\xE3\x83\xBB";  // "・"

// The bytes as UTF-8. A pair that code page 932 leaves undefined shows as "・", as Windows shows
// it; so does a single byte it leaves undefined (a lead byte without its second byte among them),
// unless `undefinedByte` says otherwise.
std::string Cp932ToUtf8(std::string_view bytes, std::string_view undefinedByte = kCp932Undefined);

// UTF-8 text as the bytes the decoder above turns back into it; nothing when a character has no
// code page 932 form or the text is not UTF-8.
std::optional<std::string> Utf8ToCp932(std::string_view text);

}  // namespace pellam
