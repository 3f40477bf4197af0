#include "data/code_page_932.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(CodePage932, DecodesSingleBytesPairsAndMarksWhatIsUndefined) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"LINE-A", "LINE-A"},
        {"\x5C\x7E", "\\~"},  // code page 932 keeps ASCII here, unlike plain Shift-JIS
        {"\xD7\xB2\xDD\x2D\x41", "ﾗｲﾝ-A"},
        {"\xA1\xDF", "｡ﾟ"},  // both ends of the half-width katakana
        {"\x82\xA0\x88\x9F\x81\x5B", "あ亜ー"},
        {"\x87\x40\xFA\x40\xED\x40", "①ⅰ纊"},  // NEC and IBM extensions
        {"\x85\x86", "・"},
        {"\xEB\xEC\x41", "・A"},
        {"\x80\xA0\xFD\xFE\xFF", "・・・・・"},
        {"\x81\x20", "・ "},  // a lead byte whose next byte cannot follow it
        {"AB\x82", "AB・"},   // a lead byte at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Cp932ToUtf8(c.bytes), c.text);
    }
    EXPECT_EQ(Cp932ToUtf8("\x81\x20", "."), ". ") << "a lone byte as the caller asks";
    EXPECT_EQ(Cp932ToUtf8("\x85\x86", "."), "・") << "a pair stays one wide character";
}

// Text typed to search the dump: the bytes the dump shows as that text, or nothing.
TEST(CodePage932, EncodesWhatTheDecoderShows) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"LINE-A", "LINE-A"},
        {"ﾗｲﾝ-A", "\xD7\xB2\xDD\x2D\x41"},
        {"あ亜ー・", "\x82\xA0\x88\x9F\x81\x5B\x81\x45"},
        {"①～－", "\x87\x40\x81\x60\x81\x7C"},  // where plain Shift-JIS differs or has none
        {"", ""},
        {"€", std::nullopt},
        {"¥", std::nullopt},  // the backslash byte shows as "\", so no byte shows as this
        {"A😀", std::nullopt},
        {"\xC0\xAF", std::nullopt},      // an overlong "/"
        {"\xE3\x81", std::nullopt},      // cut short
        {"\xED\xA0\x80", std::nullopt},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8ToCp932(c.text), c.bytes);
    }
    for (const char* text : {"ⅰ纊", "①ⅰ纊あ"}) {  // the extensions hold some characters twice
        const std::optional<std::string> bytes = Utf8ToCp932(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(Cp932ToUtf8(*bytes), text);
    }
}

}  // namespace
}  // namespace pellam
