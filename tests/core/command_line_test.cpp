/*
 * Checks how an argument list becomes a CommandLine, and how its language choice is then weighed
 * against the settings and the locale. Arguments are taken in order: an option that needs a value
 * also consumes the next argument unless the value follows "=", and what is neither an option nor
 * a value becomes the file to load. Problems are collected as error texts beside the other
 * results, so one bad option does not discard the rest. The language stays empty when no valid one
 * was given, which lets ChooseLanguage fall through to the next source.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace pellam {
namespace {

// Behind a single dash the second character alone decides, so "-Hx" asks for help while "--help",
// whose second character is a dash, does not. Of several files the last one wins, but an empty
// argument does not erase a name already found.
TEST(CommandLine, HelpOptionsAndFiles) {
    struct Case {
        std::vector<std::string> arguments;
        bool help;
        std::string file;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"-h"}, true, ""},
        {{"-H"}, true, ""},
        {{"-?"}, true, ""},
        {{"-help"}, true, ""},
        {{"-Hx", "image.hex"}, true, "image.hex"},
        {{"-"}, false, ""},
        {{"-x"}, false, ""},
        {{""}, false, ""},
        {{"--help"}, false, ""},  // the second character decides
        {{"first.bin", "second.hex"}, false, "second.hex"},
        {{"image.bin", "", "-v"}, false, "image.bin"},
#ifdef _WIN32
        {{"/h"}, true, ""},
        {{"/?"}, true, ""},
        {{"/x", "C:\\data\\image.hex"}, false, "C:\\data\\image.hex"},
#else
        // Absolute paths begin with "/" here: a file, never an option.
        {{"/home/user/image.hex"}, false, "/home/user/image.hex"},
        {{"/h"}, false, "/h"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.helpRequested, c.help);
        EXPECT_EQ(line.fileName, c.file);
        // Unknown options such as "-x" are ignored silently; they must not produce an error.
        EXPECT_TRUE(line.errors.empty());
    }
}

// Both spellings, "--sim file" and "--trace=file", are accepted, and neither value may end up as
// the file name.
TEST(CommandLine, DriverOptionsTakeTheirValue) {
    const CommandLine line =
        ParseCommandLine({"--sim", "bench.ini", "--trace=out.txt", "image.hex", "-h"});
    EXPECT_EQ(line.benchFile, "bench.ini");
    EXPECT_EQ(line.traceFile, "out.txt");
    EXPECT_EQ(line.fileName, "image.hex");
    EXPECT_TRUE(line.helpRequested);

    // The value is never taken for a help option or a file to load.
    const CommandLine helpAsValue = ParseCommandLine({"--trace", "-h"});
    EXPECT_EQ(helpAsValue.traceFile, "-h");
    EXPECT_FALSE(helpAsValue.helpRequested);

    // An option at the end of the list has no value to take: its field stays empty, an error is
    // recorded, and the file named before it is kept.
    const CommandLine missing = ParseCommandLine({"image.bin", "--sim"});
    EXPECT_EQ(missing.benchFile, "");
    EXPECT_EQ(missing.fileName, "image.bin");
    // ASSERT stops the test here, since reading errors[0] from an empty vector would be undefined.
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], "--sim needs a file name");
}

// "--lang en" names neither a file nor, through its value, anything else; a wrong or missing
// value is an error and leaves the choice to the settings and the system.
TEST(CommandLine, TryBenchTakesNoValue) {
    // The argument after this flag must stay available as the file, unlike the one after --sim.
    const CommandLine line = ParseCommandLine({"--try-bench", "image.hex"});
    EXPECT_TRUE(line.tryBench);
    EXPECT_EQ(line.fileName, "image.hex");
    EXPECT_FALSE(line.helpRequested);
    EXPECT_FALSE(ParseCommandLine({"image.hex"}).tryBench);
}

TEST(CommandLine, LanguageOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Language> language;
        std::string file;
        std::vector<std::string> errors;
    };
    // The value is matched without regard to case, and a later --lang overrides an earlier one. A
    // wrong value is still consumed, so "image.hex" straight after --lang is reported and not
    // loaded. An empty value is quoted in the error, whereas a missing one is not mentioned.
    const Case cases[] = {
        {{"--lang", "en"}, Language::English, "", {}},
        {{"--lang=ja", "image.hex"}, Language::Japanese, "image.hex", {}},
        {{"image.hex", "--lang", "EN"}, Language::English, "image.hex", {}},
        {{"--lang", "ja", "--lang", "en"}, Language::English, "", {}},
        {{"--lang", "de", "image.hex"},
         std::nullopt,
         "image.hex",
         {"--lang needs ja or en, not \"de\""}},
        {{"--lang=", "-h"}, std::nullopt, "", {"--lang needs ja or en, not \"\""}},
        {{"image.hex", "--lang"}, std::nullopt, "image.hex", {"--lang needs ja or en"}},
        {{"--lang", "image.hex"}, std::nullopt, "", {"--lang needs ja or en, not \"image.hex\""}},
        {{"-lang", "en"}, std::nullopt, "en", {}},  // not the option: an ignored one and a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.language, c.language);
        EXPECT_EQ(line.fileName, c.file);
        EXPECT_EQ(line.errors, c.errors);
        // Reads arguments[0], so each row above needs at least one argument. The exact match
        // leaves out the "--lang=" row, where "-h" is an argument of its own and not the value.
        EXPECT_FALSE(line.helpRequested && c.arguments[0] == "--lang");
    }
}

TEST(CommandLine, LanguageComesFromTheCommandLineThenTheSettingsThenTheLocale) {
    struct Case {
        std::optional<Language> commandLine;
        std::optional<Language> setting;
        const char* locale;
        Language chosen;
    };
    // An explicit choice beats the locale in both directions. The locale counts as Japanese only
    // if its language part is exactly "ja": "ja_JP.UTF-8" qualifies, "jam" does not, and an empty
    // or unknown locale falls back to English.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ja_JP", Language::Japanese},
        {std::nullopt, std::nullopt, "ja", Language::Japanese},
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", Language::Japanese},
        {std::nullopt, std::nullopt, "en_GB", Language::English},
        {std::nullopt, std::nullopt, "C", Language::English},
        {std::nullopt, std::nullopt, "jam", Language::English},
        {std::nullopt, std::nullopt, "", Language::English},
        {std::nullopt, Language::English, "ja_JP", Language::English},
        {std::nullopt, Language::Japanese, "de_DE", Language::Japanese},
        {Language::English, Language::Japanese, "ja_JP", Language::English},
        {Language::Japanese, Language::English, "en_US", Language::Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(ChooseLanguage(c.commandLine, c.setting, c.locale), c.chosen);
    }
}

}  // namespace
}  // namespace pellam
