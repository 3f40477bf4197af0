// What pellam-cli says, in the language --lang asks for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli_process.h"

namespace pellam {
namespace {

using testing::HasSubstr;

// Runs the command-line program in English and in Japanese and checks that each text comes out in
// the language asked for and that none of the other one is mixed in. SetUp lays down two benches
// and two images, and Run puts the language and the bench in front of a case's arguments. One test
// compares exact texts in both languages, another sends many failing commands through two
// detectors, HoldsJapanese and HoldsEnglishWords, and the last checks that the log file stays
// English. The size here is that of the small chip, and the images and the oversized file are
// built from it.
constexpr int kChipSize = 256;  // the 25C020 of these benches

// The second unit never finishes a write cycle, so a gang has a failed unit.
constexpr const char* kPair =
    "[unit BRASK-10 0]\n"
    "chip = 25C020\n"
    "image = a.bin\n"
    "[unit BRASK-10 1]\n"
    "chip = 25C020\n"
    "never_ready = 1\n";

// For the commands that need a chip with sectors or a whole-chip erase, which the 25C020 of the
// other bench refuses.
constexpr const char* kLarge =
    "[unit BRASK-20 0]\n"
    "chip = 25C1024\n"
    "image = large.bin\n";

class CliLanguageTest : public testing::Test {
protected:
    // The first unit's chip holds a.bin. In changed.bin two bytes, at 10 and 20 hex, are flipped
    // by XOR with a value that is not zero, so they are certain to differ: a verify reports two
    // places, the first at 00010h.
    void SetUp() override {
        folder.WriteFile("pair.ini", kPair);
        folder.WriteFile("large.ini", kLarge);
        std::vector<std::uint8_t> image = RandomBytes(kChipSize, 21);
        folder.WriteFile("a.bin", Bytes(image));
        image[0x10] ^= 0x5A;
        image[0x20] ^= 0x01;
        folder.WriteFile("changed.bin", Bytes(image));
    }

    // The arguments are taken by value because the options are inserted in front of them. An empty
    // list still gives a valid call, one without a command.
    CliRun Run(const char* language, const char* bench, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--lang", language, "--sim", bench});
        return RunCli(folder, arguments);
    }

    TempFolder folder;
};

TEST_F(CliLanguageTest, EachTextInTheLanguageAsked) {
    struct Case {
        const char* bench;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<const char*> english;
        std::vector<const char*> japanese;
    };
    // Each case runs once per language on the same files, so it must leave the bench as good as it
    // found it. Programming a.bin onto the chip that already holds a.bin does, and so does erasing
    // the large chip twice. The 64 pages in the table are 256 bytes in pages of 4.
    const Case cases[] = {
        {"pair.ini",
         {"verify", "changed.bin"},
         1,
         {"Address:00010h,", "2 difference(s)\n", "Data compare error."},
         {"アドレス:00010h,", "相違 2 か所\n", "データの比較でエラーが発生しました。"}},
        {"pair.ini",
         {"read", "-p", "5", "x.bin"},
         3,
         {"programmer 5 is not attached (see: pellam-cli list)\n"},
         {"プログラマ 5 はつながっていません（一覧: pellam-cli list）。\n"}},
        // Each unit's result line, then the table with the columns lined up on the terminal.
        {"pair.ini",
         {"program", "-p", "all", "a.bin"},
         5,
         {"BRASK-10-0: ok\n", "BRASK-10-1: chip operation failed\n",
          "\nunit        result                 serial  pages_written  wire_ms\n"
          "BRASK-10-0  ok                     -       64             ",
          "BRASK-10-1  chip operation failed  -       -              "},
         {"BRASK-10-0: 成功\n", "BRASK-10-1: デバイス操作の失敗\n",
          "\nユニット    結果                シリアル番号  書込ページ数  通信時間(ms)\n"
          "BRASK-10-0  成功                -             64            ",
          "BRASK-10-1  デバイス操作の失敗  -             -             "}},
        {"large.ini",
         {"erase", "-c", "25C1024", "--all"},
         0,
         {"Erasing the chip. Please wait.\nChip erased\n"},
         {"チップ消去中。しばらくお待ちください。\nチップ消去完了\n"}},
        {"large.ini",
         {"erase", "-c", "25C512", "--sector", "3"},
         2,
         {"This chip has no such sector."},
         {"このチップにそのセクタはありません。"}},
        {"pair.ini",
         {"frobnicate", "x.bin"},
         2,
         {"unknown command frobnicate; the commands are: list, chips, read, write, verify, "
          "program, status, erase, id, modify, blank, run, convert\n"},
         {"frobnicate というコマンドはありません。コマンド: list, chips, read, write, verify, "
          "program, status, erase, id, modify, blank, run, convert\n"}},
        {"pair.ini",
         {},
         2,
         {"a command is required; the commands are: list, chips, "},
         {"コマンドを指定してください。コマンド: list, chips, "}},
    };
    for (const Case& c : cases) {
        for (const char* language : {"en", "ja"}) {
            const CliRun run = Run(language, c.bench, c.arguments);
            // Results go to standard output and failures to standard error. Joined, they let one
            // list of texts cover both, as long as no expected text spans the seam.
            const std::string said = run.out + run.err;
            SCOPED_TRACE(std::string(language) + ": " + said);
            EXPECT_EQ(run.exitCode, c.exitCode);
            const bool japanese = std::string(language) == "ja";
            for (const char* text : japanese ? c.japanese : c.english) {
                EXPECT_THAT(said, HasSubstr(text));
            }
            // Nothing of the other language slips in.
            for (const char* text : japanese ? c.english : c.japanese) {
                // This catches a text printed in both languages, which the check above would let
                // through.
                EXPECT_THAT(said, testing::Not(HasSubstr(text)));
            }
        }
    }
    // The parser's own words stay English, after a sentence in the run's language.
    const CliRun parser = Run("ja", "pair.ini", {"read"});
    // A missing argument counts as wrong usage and ends in 2, like an unknown command.
    EXPECT_EQ(parser.exitCode, 2);
    EXPECT_THAT(parser.err, HasSubstr("コマンドラインの指定が正しくありません"));
    EXPECT_THAT(parser.err, HasSubstr("FILE is required"));
}

// Two English words in a row: words that were not translated. Option names, file names and the
// commands a hint gives to type never make them.
bool HoldsEnglishWords(const std::string& text) {
    // Taken out first, because "pellam-cli list" would otherwise match as the two words "cli
    // list". Option names go too, so that a word after one is not paired with it.
    static const std::regex command("pellam-cli [a-z]+|--[a-z-]+");
    // Exactly one space must part the words, each of two letters or more. The list "read, write,
    // verify" does not match because of its commas, nor does "-p all" because p is a single
    // letter.
    static const std::regex words("[A-Za-z]{2,} [A-Za-z]{2,}");
    return std::regex_search(std::regex_replace(text, command, ""), words);
}

// In UTF-8 the lead bytes E3 to E9 cover U+3000 to U+9FFF, and EF covers U+F000 to U+FFFF. "プ",
// for one, is E3 83 97. Plain English is ASCII and has no byte above 7F, so one such byte is
// enough.
bool HoldsJapanese(const std::string& text) {
    // The lead byte of every character from U+3000 on (kana, kanji, full-width forms).
    return text.find_first_of("\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEF") != std::string::npos;
}

TEST_F(CliLanguageTest, JapaneseRunsSayEveryFailureInJapanese) {
    // One byte more than the chip holds, so writing it has to be refused.
    folder.WriteFile("big.bin", std::string(kChipSize + 1, 'x'));
    // An Intel HEX file with nothing but its end record: well-formed, yet without data to write.
    folder.WriteFile("empty.hex", ":00000001FF\r\n");
    folder.WriteFile("a.bin.status", std::string(1, '\x08'));  // BP1: 80-FF protected
    std::string protectedPart = folder.ReadFile("a.bin");
    // The changed byte lies in the protected half, 80 to FF, so this image cannot be programmed
    // while BP1 is set.
    protectedPart[0xF0] ^= 0x01;
    folder.WriteFile("protected.bin", protectedPart);
    // Sector 4 is a real sector of the 25C1024, so its erase in the last case fails because of
    // this protection and not because of the number.
    folder.WriteFile("large.bin.status", std::string(1, '\x0C'));  // BP1 BP0: all protected
    struct Case {
        const char* bench;
        std::vector<std::string> arguments;
    };
    // Several cases sit just past a limit: start 100 hex is one beyond the last address FF, a
    // four-byte number at FE would end at 101, and 70000 is above the 65535 that le16 can hold.
    const Case cases[] = {
        {"pair.ini", {"frobnicate"}},
        {"pair.ini", {}},
        {"pair.ini", {"read", "-p", "5", "x.bin"}},
        {"pair.ini", {"read", "-p", "LINE", "x.bin"}},
        {"pair.ini", {"read", "-c", "NOCHIP", "x.bin"}},
        {"pair.ini", {"read", "--voltage", "7", "x.bin"}},
        {"pair.ini", {"read", "--start", "10G", "x.bin"}},
        {"pair.ini", {"read", "--start", "100", "x.bin"}},
        {"pair.ini", {"read", "--format", "bin", "x.hex"}},
        {"pair.ini", {"read", "--log", ".", "x.bin"}},
        {"pair.ini", {"write", "big.bin"}},
        {"pair.ini", {"write", "empty.hex"}},
        {"pair.ini", {"verify", "missing.bin"}},
        {"pair.ini", {"verify", "changed.bin"}},
        {"pair.ini", {"program", "-p", "all", "changed.bin", "--serial", "1", "--serial-at", "0"}},
        {"pair.ini", {"program", "protected.bin"}},
        {"pair.ini", {"program", "--changed-only", "protected.bin"}},
        {"pair.ini", {"write", "--serial-at", "0", "a.bin"}},
        {"pair.ini", {"write", "--serial", "x", "--serial-at", "0", "a.bin"}},
        {"pair.ini", {"write", "--serial", "1", "--serial-at", "G", "a.bin"}},
        {"pair.ini", {"write", "--serial", "1", "--serial-at", "FE", "a.bin"}},
        {"pair.ini",
         {"write", "--serial", "70000", "--serial-format", "le16", "--serial-at", "0", "a.bin"}},
        {"pair.ini",
         {"write", "--serial", "1", "--serial-format", "le24", "--serial-at", "0", "a.bin"}},
        {"pair.ini", {"write", "--serial-file", "serial.txt", "--serial-at", "0", "a.bin"}},
        {"pair.ini", {"status", "-c", "BR9016"}},
        {"pair.ini", {"status", "--set", "3"}},
        {"pair.ini", {"status", "--set", "XY"}},
        {"pair.ini", {"erase", "--all"}},
        {"pair.ini", {"modify", "--address", "ZZ"}},
        {"pair.ini", {"modify", "--address", "10", "--set", "123"}},
        {"pair.ini", {"-p", "1", "status", "--srwd", "1"}},
        {"large.ini", {"erase", "-c", "25C512", "--sector", "3"}},
        {"large.ini", {"erase", "-c", "25C1024", "--sector", "4"}},
    };
    for (const Case& c : cases) {
        const CliRun run = Run("ja", c.bench, c.arguments);
        const std::string said = run.out + run.err;
        SCOPED_TRACE(said);
        EXPECT_NE(run.exitCode, 0);
        // Needed beside the next check: a run that failed without a word would hold no English
        // either.
        EXPECT_TRUE(HoldsJapanese(said));
        // The system's reason for a file it cannot open is its own, in its own words.
        EXPECT_FALSE(HoldsEnglishWords(
            std::regex_replace(said, std::regex("No such file or directory"), "")));
    }
}

// Programs that read the log look for fixed words, so its header and results must not follow
// --lang. The run fails in the unit that never gets ready, which puts a passed and a failed line
// into one log.
TEST_F(CliLanguageTest, TheLogKeepsItsEnglishWordsInAJapaneseRun) {
    const CliRun run = Run("ja", "pair.ini", {"program", "-p", "all", "a.bin", "--log", "log.csv"});
    EXPECT_EQ(run.exitCode, 5);
    const std::string log = folder.ReadFile("log.csv");
    EXPECT_THAT(log, testing::StartsWith("time,unit,model,index,chip,command,image,"));
    // The result and the exit code are neighbouring columns, so the commas on both sides pin whole
    // fields and not parts of longer ones.
    EXPECT_THAT(log, HasSubstr(",ok,0,"));
    EXPECT_THAT(log, HasSubstr(",chip operation failed,5,"));
    EXPECT_FALSE(HoldsJapanese(log));
}

}  // namespace
}  // namespace pellam
