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

}  // namespace pellam
