// The program's command line: a help option, the data file to load at start-up, the two options
// that pick the driver (a simulated bench file and a driver trace file) and the language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace pellam {

// Characters that begin an option. Where "/" begins every absolute path, it names files only.
#ifdef _WIN32
inline constexpr std::string_view kOptionMarks = "-/";
#else
inline constexpr std::string_view kOptionMarks = "-";
#endif

struct CommandLine {
    bool helpRequested = false;
    std::string fileName;              // the last file named; empty when none
    std::string benchFile;             // --sim FILE
    std::string traceFile;             // --trace FILE
    bool tryBench = false;             // --try-bench: the example bench, copied for the user
    std::string jobFile;               // --job FILE: opened in the production view
    std::optional<Language> language;  // --lang ja|en
    std::vector<std::string> errors;   // options that lack their value or have a wrong one
};

// `arguments` are those after the program's name. An option whose second character is "h" or
// "?" (either case) asks for help; other options are ignored; an empty argument is skipped.
// "--sim", "--trace", "--job" and "--lang" take the next argument (or "=VALUE") as their value,
// which is then neither an option nor a file. "--try-bench" takes none.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace pellam
