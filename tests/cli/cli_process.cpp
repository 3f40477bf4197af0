#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// Whether the process has a handler for SIGINT, from the caught-signal mask Linux shows.
bool CatchesInterrupt(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught & (1ULL << (SIGINT - 1))) != 0;
        }
    }
    return false;
}

// Reads the trace pipe until the program has written it to its end, so it can finish. A program
// that saw the interrupt before opening its trace never opens it: then the read ends with the
// program, whose status is taken (true) instead of waiting on the pipe for ever.
bool DrainTrace(const std::string& pipe, pid_t child, int& status) {
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) {
        return false;
    }
    bool ended = false;
    char bytes[4096];
    for (;;) {
        pollfd entry{reader, POLLIN, 0};
        if (poll(&entry, 1, 50) > 0) {
            const ssize_t got = read(reader, bytes, sizeof bytes);
            if (got > 0) {
                continue;
            }
            if (got == 0) {
                break;  // the program closed its trace
            }
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
    }
    close(reader);
    return ended;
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
    // Ctrl-C only once the program catches it; a slow start (a sanitizer build) would otherwise
    // be killed before it opens the pipe, and the read of the pipe below would wait for ever.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CatchesInterrupt(child) && waitpid(child, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGINT);
        if (!DrainTrace(pipe, child, status)) {
            waitpid(child, &status, 0);
        }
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
