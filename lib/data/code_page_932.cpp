#include "data/code_page_932.h"

#include <algorithm>
#include <array>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace pellam {
namespace {

bool IsLeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

void AppendUtf8(char32_t code, std::string& text) {
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Characters beyond ASCII go through the system's own table. None of code page 932 lies beyond the
// BMP, so one UTF-16 unit is one character.
#ifdef _WIN32
class PairDecoder {
public:
    bool Append(std::string_view pair, std::string& text) {
        wchar_t character = 0;
        if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair.data(), 2, &character, 1) != 1) {
            return false;
        }
        AppendUtf8(static_cast<char32_t>(character), text);
        return true;
    }
};

class CharacterEncoder {
public:
    bool Append(char32_t code, std::string& bytes) {
        const auto character = static_cast<wchar_t>(code);
        std::array<char, 2> out{};
        BOOL usedDefault = FALSE;
        const int written = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &character, 1,
                                                out.data(), out.size(), nullptr, &usedDefault);
        if (written <= 0 || usedDefault) {
            return false;
        }
        bytes.append(out.data(), static_cast<std::size_t>(written));
        return true;
    }
};
#else
// One character at a time through iconv, opened on first use: most texts need no converter.
class Iconv {
public:
    Iconv(const char* to, const char* from) : to_(to), from_(from) {}
    ~Iconv() {
        if (converter_ != kNoConverter) {
            iconv_close(converter_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Append(std::string_view character, std::string& text) {
        if (!opened_) {
            converter_ = iconv_open(to_, from_);
            opened_ = true;
        }
        if (converter_ == kNoConverter) {
            return false;
        }
        std::array<char, 8> in{};
        std::array<char, 8> out{};
        std::copy(character.begin(), character.end(), in.begin());
        char* inPointer = in.data();
        char* outPointer = out.data();
        std::size_t inLeft = character.size();
        std::size_t outLeft = out.size();
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter_, &inPointer, &inLeft, &outPointer, &outLeft) ==
                static_cast<size_t>(-1) ||
            inLeft != 0) {
            return false;
        }
        text.append(out.data(), out.size() - outLeft);
        return true;
    }

private:
    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
    const char* to_;
    const char* from_;
    iconv_t converter_ = kNoConverter;
    bool opened_ = false;
};

class PairDecoder {
public:
    bool Append(std::string_view pair, std::string& text) { return iconv_.Append(pair, text); }

private:
    Iconv iconv_{"UTF-8", "CP932"};
};

class CharacterEncoder {
public:
    bool Append(char32_t code, std::string& bytes) {
        std::string character;
        AppendUtf8(code, character);
        return iconv_.Append(character, bytes);
    }

private:
    Iconv iconv_{"CP932", "UTF-8"};
};
#endif

// The next character of UTF-8 text, up to three bytes long (the BMP, where all of code page 932
// lies); nothing for a longer one, a surrogate, an overlong form or a broken sequence.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<std::uint8_t>(text[position]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || position + length > text.size()) {
        return std::nullopt;
    }
    char32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[position + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3F);
    }
    const char32_t smallest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    position += length;
    return code;
}

// ASCII as itself, 0xA1 to 0xDF as half-width katakana; the rest of the single bytes is undefined.
bool AppendSingleByte(std::uint8_t byte, std::string& text) {
    if (byte < 0x80) {
        text.push_back(static_cast<char>(byte));
        return true;
    }
    if (byte >= 0xA1 && byte <= 0xDF) {
        AppendUtf8(U'\uFF61' + (byte - 0xA1), text);
        return true;
    }
    return false;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes, std::string_view undefinedByte) {
    std::string text;
    PairDecoder pairs;
    std::size_t position = 0;
    while (position < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[position]);
        const bool pair = IsLeadByte(byte) && position + 1 < bytes.size() &&
                          IsTrailByte(static_cast<std::uint8_t>(bytes[position + 1]));
        const bool decoded =
            pair ? pairs.Append(bytes.substr(position, 2), text) : AppendSingleByte(byte, text);
        if (!decoded) {
            text.append(pair ? kCp932Undefined : undefinedByte);
        }
        position += pair ? 2 : 1;
    }
    return text;
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
    std::string bytes;
    CharacterEncoder encoder;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::optional<char32_t> code = NextCharacter(text, position);
        if (!code) {
            return std::nullopt;
        }
        if (*code < 0x80) {
            bytes.push_back(static_cast<char>(*code));
        } else if (!encoder.Append(*code, bytes)) {
            return std::nullopt;
        }
    }
    // A system table may map a character to bytes that read back as another one (U+00A5 to 0x5C,
    // say): such a character has no form that finds what the dump shows.
    if (Cp932ToUtf8(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace pellam
