/*
 * Turns the argument list into a CommandLine in one pass from left to right. The options that
 * carry a value are rows of one table, each with a function that stores the value and tells
 * whether it fits; the parser matches the names and TakeValue words the complaint. Mistakes are
 * gathered in errors while parsing goes on, and a later file name or option value replaces the
 * earlier one.
 */
#include "app/command_line.h"

#include <cctype>

namespace pellam {
namespace {

struct ValueOption {
    std::string_view name;
    std::string_view valueName;  // what the option needs, for its error message
    bool (*take)(CommandLine& line, const std::string& value);  // false: not a value it takes
};

constexpr ValueOption kValueOptions[] = {
    {"--sim", "a file name",
     [](CommandLine& line, const std::string& value) {
         line.benchFile = value;
         return true;
     }},
    {"--trace", "a file name",
     [](CommandLine& line, const std::string& value) {
         line.traceFile = value;
         return true;
     }},
    {"--job", "a file name",
     [](CommandLine& line, const std::string& value) {
         line.jobFile = value;
         return true;
     }},
    {"--lang", "ja or en",
     [](CommandLine& line, const std::string& value) {
         // A name that gives no language leaves the field empty, and that alone makes the value
         // wrong.
         line.language = LanguageNamed(value);
         return line.language.has_value();
     }},
};

void TakeValue(CommandLine& line, const ValueOption& option, const std::string& value) {
    if (!option.take(line, value)) {
        line.errors.push_back(std::string(option.name) + " needs " + std::string(option.valueName) +
                              ", not \"" + value + "\"");
    }
}

bool IsOption(const std::string& argument) {
    // front() needs at least one character, so the parser drops empty arguments before it asks.
    return kOptionMarks.find(argument.front()) != std::string_view::npos;
}

bool AsksForHelp(const std::string& option) {
    if (option.size() < 2) {
        return false;
    }
    // tolower is undefined for most negative values, so the character goes in as unsigned.
    const char second = static_cast<char>(std::tolower(static_cast<unsigned char>(option[1])));
    return second == 'h' || second == '?';
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty()) {
            continue;
        }
        if (!IsOption(argument)) {
            line.fileName = argument;
            continue;
        }
        if (argument == "--try-bench") {
            line.tryBench = true;
            continue;
        }
        bool tookValue = false;
        for (const ValueOption& option : kValueOptions) {
            const std::string prefix = std::string(option.name) + "=";
            if (argument == option.name) {
                if (i + 1 < arguments.size()) {
                    // The next argument is taken whatever it looks like: "--trace --sim" traces
                    // into a file called --sim. The reference still names the option after i moves
                    // on, so the remaining rows are not compared with the value.
                    TakeValue(line, option, arguments[++i]);
                } else {
                    line.errors.push_back(std::string(option.name) + " needs " +
                                          std::string(option.valueName));
                }
                tookValue = true;
            } else if (argument.starts_with(prefix)) {
                // Only the prefix is cut off, so "--sim=a=b" gives a=b.
                TakeValue(line, option, argument.substr(prefix.size()));
                tookValue = true;
            }
        }
        if (!tookValue && AsksForHelp(argument)) {
            line.helpRequested = true;
        }
    }
    return line;
}

}  // namespace pellam
