#include "ui/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pellam {
namespace {

// A numbered message or status text is the one table's, in the run's language; a number beyond
// them says nothing.
TEST(Messages, NumberedTextsFollowTheLanguage) {
    EXPECT_EQ(MessageTexts(true).MessageText(kProgrammerNotFound), "TOLV-USBが見つかりません。");
    EXPECT_EQ(MessageTexts(false).MessageText(kProgrammerNotFound), "TOLV-USB not found.");
    EXPECT_EQ(MessageTexts(false).StatusText(kStatusChecking), "Data Checking...");
    EXPECT_EQ(MessageTexts(true).MessageText(kPortNotOpened + 1), "");
    EXPECT_EQ(MessageTexts(true).StatusText(-1), "");
}

TEST(Messages, MismatchLineInBothLanguages) {
    EXPECT_EQ(MessageTexts(true).MismatchText(0x1A2B, 0x5A, 0xFF),
              "アドレス:01A2Bh,バッファ:5Ah,データ:FFh");
    EXPECT_EQ(MessageTexts(false).MismatchText(0x1A2B, 0x5A, 0xFF),
              "Address:01A2Bh,buffer:5Ah,data:FFh");
}

// The arguments a text shows, marked "<1>" to "<9>" when it was given all nine.
std::set<std::string> ArgumentsShown(const std::string& text) {
    std::set<std::string> shown;
    for (char n = '1'; n <= '9'; ++n) {
        const std::string marker = std::string("<") + n + ">";
        if (text.find(marker) != std::string::npos) {
            shown.insert(marker);
        }
    }
    return shown;
}

// Both front ends take these texts as they are: each must exist in both languages and show the
// same arguments in each, or one language would drop a file name or a number.
TEST(Messages, EveryTextInBothLanguagesWithTheSameArguments) {
    const MessageTexts japanese(true);
    const MessageTexts english(false);
    for (int i = 0; i < kTextCount; ++i) {
        SCOPED_TRACE(i);
        const auto id = static_cast<TextId>(i);
        const std::string ja =
            japanese.Text(id, {"<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>", "<8>", "<9>"});
        const std::string en =
            english.Text(id, {"<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>", "<8>", "<9>"});
        EXPECT_TRUE(std::any_of(ja.begin(), ja.end(), [](char c) { return c & 0x80; })) << ja;
        EXPECT_TRUE(std::none_of(en.begin(), en.end(), [](char c) { return c & 0x80; })) << en;
        EXPECT_EQ(ArgumentsShown(ja), ArgumentsShown(en)) << ja << "\n" << en;
        EXPECT_EQ(ja.find('%'), std::string::npos) << ja;
        EXPECT_EQ(en.find('%'), std::string::npos) << en;
    }
}

TEST(Messages, ArgumentsTakeEachLanguagesWordOrder) {
    EXPECT_EQ(MessageTexts(true).Text(TextId::ProgrammersShareName, {"2", "LINE"}),
              "LINE という名前のプログラマが 2 台あります。-p で番号を指定してください（一覧: "
              "pellam-cli list）。");
    EXPECT_EQ(MessageTexts(false).Text(TextId::ProgrammersShareName, {"2", "LINE"}),
              "2 programmers are named LINE: choose one by its index with -p (see: pellam-cli "
              "list)");
    EXPECT_EQ(MessageTexts(false).Text(TextId::Differences, {}), "%1 difference(s)")
        << "a missing argument leaves its place visible";
}

}  // namespace
}  // namespace pellam
