#include "cli_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pellam {
namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string CommandLine(const TempFolder& folder, const std::string& program,
                        const std::vector<std::string>& arguments) {
    std::string line = "cd " + Quoted(folder.Path("")) + " && " + Quoted(program);
    for (const std::string& argument : arguments) {
        line += " " + Quoted(argument);
    }
    return line;
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Taken and removed at once, so the folder itself only holds what the program wrote.
std::string TakeFile(const std::string& name) {
    std::string text;
    {
        std::ifstream in(name, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(name);
    return text;
}

}  // namespace

CliRun RunCli(const TempFolder& folder, const std::vector<std::string>& arguments) {
    // Beside the folder, not in it: the tests look for files left behind there.
    const std::string base = std::filesystem::path(folder.Path("")).parent_path().string();
    const std::string outFile = base + ".out";
    const std::string errFile = base + ".err";
    CliRun run;
    run.exitCode = ExitCodeOf(std::system((CommandLine(folder, PELLAM_CLI, arguments) + " >" +
                                           Quoted(outFile) + " 2>" + Quoted(errFile))
                                              .c_str()));
    run.out = TakeFile(outFile);
    run.err = TakeFile(errFile);
    return run;
}

int RunTool(const TempFolder& folder, const std::string& program,
            const std::vector<std::string>& arguments) {
    return ExitCodeOf(
        std::system((CommandLine(folder, program, arguments) + " 2>/dev/null").c_str()));
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace pellam
