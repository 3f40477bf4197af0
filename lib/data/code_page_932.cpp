#include "data/code_page_932.h"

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

// The double-byte range comes from the system's own table; every pair maps into the BMP.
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
#else
class PairDecoder {
public:
    PairDecoder() = default;
    ~PairDecoder() {
        if (converter_ != kNoConverter) {
            iconv_close(converter_);
        }
    }
    PairDecoder(const PairDecoder&) = delete;
    PairDecoder& operator=(const PairDecoder&) = delete;

    bool Append(std::string_view pair, std::string& text) {
        if (!opened_) {  // most texts hold no pair: they cost no converter
            converter_ = iconv_open("UTF-8", "CP932");
            opened_ = true;
        }
        if (converter_ == kNoConverter) {
            return false;
        }
        std::array<char, 2> in{pair[0], pair[1]};
        std::array<char, 8> out{};
        char* inPointer = in.data();
        char* outPointer = out.data();
        std::size_t inLeft = in.size();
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
    iconv_t converter_ = kNoConverter;
    bool opened_ = false;
};
#endif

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

}  // namespace pellam
