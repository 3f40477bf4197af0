#include "app/command_line.h"

#include <cctype>

namespace pellam {
namespace {

struct ValueOption {
    std::string_view name;
    std::string CommandLine::*value;
};

constexpr ValueOption kValueOptions[] = {
    {"--sim", &CommandLine::benchFile},
    {"--trace", &CommandLine::traceFile},
};

bool IsOption(const std::string& argument) {
    return kOptionMarks.find(argument.front()) != std::string_view::npos;
}

bool AsksForHelp(const std::string& option) {
    if (option.size() < 2) {
        return false;
    }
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
        bool tookValue = false;
        for (const ValueOption& option : kValueOptions) {
            const std::string prefix = std::string(option.name) + "=";
            if (argument == option.name) {
                if (i + 1 < arguments.size()) {
                    line.*option.value = arguments[++i];
                } else {
                    line.errors.push_back(std::string(option.name) + " needs a file name");
                }
                tookValue = true;
            } else if (argument.starts_with(prefix)) {
                line.*option.value = argument.substr(prefix.size());
                tookValue = true;
            }
        }
        if (!tookValue && AsksForHelp(argument)) {
            line.HelpRequested = true;
        }
    }
    return line;
}

}  // namespace pellam
