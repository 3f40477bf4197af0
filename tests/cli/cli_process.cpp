#include "cli_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

// Beside the folder, not in it: the tests look for files left behind there.
std::string OutputBase(const TempFolder& folder) {
    return std::filesystem::path(folder.Path("")).parent_path().string();
}

}  // namespace

CliRun RunCli(const TempFolder& folder, const std::vector<std::string>& arguments) {
    const std::string outFile = OutputBase(folder) + ".out";
    const std::string errFile = OutputBase(folder) + ".err";
    CliRun run;
    run.exitCode = ExitCodeOf(std::system((CommandLine(folder, PELLAM_CLI, arguments) + " >" +
                                           Quoted(outFile) + " 2>" + Quoted(errFile))
                                              .c_str()));
    run.out = TakeFile(outFile);
    run.err = TakeFile(errFile);
    return run;
}

CliRun RunCliInterrupted(const TempFolder& folder, std::vector<std::string> arguments) {
    const std::string pipe = folder.Path("trace.pipe");
    if (mkfifo(pipe.c_str(), 0600) != 0) {
        return {};
    }
    arguments.insert(arguments.begin(), {"--trace", pipe});
    const std::string outFile = OutputBase(folder) + ".out";
    const std::string errFile = OutputBase(folder) + ".err";
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(PELLAM_CLI)};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(folder.Path("").c_str()) != 0) {
            _exit(127);
        }
        execv(PELLAM_CLI, argv.data());
        _exit(127);
    }
    // Long enough to be waiting on the pipe, far longer than the start takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGINT);
        TakeFile(pipe);  // reads the trace to its end, so the program can finish writing it
        waitpid(child, &status, 0);
    }
    std::filesystem::remove(pipe);
    return {ExitCodeOf(status), TakeFile(outFile), TakeFile(errFile)};
}

int RunTool(const TempFolder& folder, const std::string& program,
            const std::vector<std::string>& arguments) {
    return ExitCodeOf(
        std::system((CommandLine(folder, program, arguments) + " 2>/dev/null").c_str()));
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string UnitLines(const std::string& out) {
    const std::size_t table = out.find("\n\nunit ");
    return table == std::string::npos ? out : out.substr(0, table + 1);
}

}  // namespace pellam
