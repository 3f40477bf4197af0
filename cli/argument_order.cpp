/*
 * Sorts the raw arguments before the parser sees them, using the options and commands registered
 * in the CLI11 program to tell an option, its value and a command apart. CommandOrder collects the
 * program's options in one list and everything else in another, and joins them around the command.
 * FindCommandWord walks the tokens by the same rules, so both agree on which word is the command.
 * Options and commands must be registered before these functions are called.
 */
#include "argument_order.h"

#include <CLI/CLI.hpp>

namespace pellam {
namespace {

// Looks at the options of this one app only; `name` includes its dashes.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->check_name(name)) {
            return option;
        }
    }
    return nullptr;
}

// The option a token names, looked for in the program and in every command.
const CLI::Option* AnyOption(const CLI::App& app, const std::string& name) {
    if (const CLI::Option* option = FindOption(app, name)) {
        return option;
    }
    // The filter that accepts everything is needed: without one, CLI11 lists just the commands
    // already parsed, and nothing has been parsed yet. Option groups are subcommands without a
    // name, so each command's groups are searched too.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (const CLI::Option* option = FindOption(*command, name)) {
            return option;
        }
        for (const CLI::App* group : command->get_subcommands(
                 [](const CLI::App* sub) { return sub->get_name().empty(); })) {
            if (const CLI::Option* option = FindOption(*group, name)) {
                return option;
            }
        }
    }
    return nullptr;
}

// Nameless option groups are left out, since they are no words a user can type.
bool IsCommand(const CLI::App& app, const std::string& token) {
    return !app.get_subcommands([&](const CLI::App* command) {
                   return !command->get_name().empty() && command->check_name(token);
               })
                .empty();
}

// A lone "-" counts as an ordinary word, and "--" is left to the callers, which treat it as the
// end of the options.
bool IsOptionToken(const std::string& token) {
    return token.size() > 1 && token[0] == '-' && token != "--";
}

// "--name=value" and "-pVALUE" carry their value; "--name value" and "-p value" take the next.
bool TakesNextToken(const CLI::App& app, const std::string& token) {
    if (token.find('=') != std::string::npos) {
        return false;
    }
    const bool longName = token.rfind("--", 0) == 0;
    if (!longName && token.size() > 2) {
        return false;
    }
    // Flags take no items, and an unknown option gives false, so the word after either is judged
    // on its own.
    const CLI::Option* option = AnyOption(app, token);
    return option != nullptr && option->get_items_expected_max() > 0;
}

std::string OptionName(const std::string& token) {
    return token.substr(0, token.find('='));
}

// Help after the command stays there: it asks for the command's help, not the program's.
bool IsProgramOption(const CLI::App& app, const std::string& token, bool afterCommand) {
    // Cuts the value off before the lookup: "--lang=de" becomes "--lang" and "-pVALUE" becomes
    // "-p".
    const std::string name = token.rfind("--", 0) == 0 ? OptionName(token) : token.substr(0, 2);
    const CLI::Option* option = FindOption(app, name);
    return option != nullptr && !(afterCommand && option == app.get_help_ptr());
}

}  // namespace

// The first real command wins even after an unknown word: "foo read" gives Found if "read" is a
// command. If none follows, the first unknown word is kept.
CommandWord FindCommandWord(const CLI::App& app, const std::vector<std::string>& arguments) {
    CommandWord found{CommandPresence::Missing, ""};
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string& token = arguments[i];
        if (IsOptionToken(token)) {
            // Skips the option's value, so a value that happens to spell a command is not taken
            // for one.
            i += TakesNextToken(app, token) ? 1 : 0;
        } else if (IsCommand(app, token)) {
            return {CommandPresence::Found, token};
        } else if (found.presence == CommandPresence::Missing) {
            found = {CommandPresence::Unknown, token};
        }
    }
    return found;
}

std::string CommandList(const CLI::App& app) {
    std::string list;
    for (const CLI::App* command :
         app.get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); })) {
        list += (list.empty() ? "" : ", ") + command->get_name();
    }
    return list;
}

// A later --lang replaces an earlier one, and the result is empty if there is none. A --lang as
// the last token has no value and is passed over.
std::string LanguageArgument(const std::vector<std::string>& arguments) {
    constexpr std::string_view kOption = "--lang";
    std::string language;
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string& token = arguments[i];
        if (token == kOption && i + 1 < arguments.size()) {
            language = arguments[++i];
        } else if (token.starts_with(std::string(kOption) + "=")) {
            language = token.substr(kOption.size() + 1);
        }
    }
    return language;
}

// If --lang belongs to the program and --chip to the command, "--chip X read --lang de" becomes
// "--lang de read --chip X". Within each list the tokens keep their order.
std::vector<std::string> CommandOrder(const CLI::App& app,
                                      const std::vector<std::string>& arguments) {
    std::vector<std::string> program;
    std::vector<std::string> rest;
    std::string command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& token = arguments[i];
        if (token == "--") {
            // The "--" itself is copied as well, so the parser still sees where the options end.
            rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.end());
            break;
        }
        if (!IsOptionToken(token)) {
            // Only the first command word is taken out; a later word that also names a command
            // stays an argument.
            if (command.empty() && IsCommand(app, token)) {
                command = token;
            } else {
                rest.push_back(token);
            }
            continue;
        }
        // Help goes to the program as long as no command has been seen, and to the command
        // afterwards.
        std::vector<std::string>& into =
            IsProgramOption(app, token, !command.empty()) ? program : rest;
        into.push_back(token);
        if (TakesNextToken(app, token) && i + 1 < arguments.size()) {
            // The value moves together with its option; apart, it would be read as a stray word.
            into.push_back(arguments[++i]);
        }
    }
    if (command.empty()) {
        return arguments;
    }
    program.push_back(command);
    program.insert(program.end(), rest.begin(), rest.end());
    return program;
}

}  // namespace pellam
