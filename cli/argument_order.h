// Lets every option stand before or after the command: the arguments are put into the one order
// the parser takes, the program's own options first, then the command with everything else.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace pellam {

// `arguments` without the program name. Left as given when no command is found, so the parser
// reports what is wrong; everything after "--" keeps its place.
std::vector<std::string> CommandOrder(const CLI::App& app,
                                      const std::vector<std::string>& arguments);

// Whether a word names a command; when none does, the first word that is neither an option nor
// an option's value stands where the command belongs (Unknown), or there is none (Missing).
enum class CommandPresence { Found, Missing, Unknown };
struct CommandWord {
    CommandPresence presence;
    std::string word;  // the unknown word
};
CommandWord FindCommandWord(const CLI::App& app, const std::vector<std::string>& arguments);

// "list, chips, read, ..." in the order the commands were added.
std::string CommandList(const CLI::App& app);
// The value of the last --lang among `arguments`, before the parser has checked it.
std::string LanguageArgument(const std::vector<std::string>& arguments);

}  // namespace pellam
