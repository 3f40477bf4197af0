/*
 * Starts pellam-cli, or another program, as a child process in a test's folder, waits for it to
 * end and hands back its exit code, in most cases with the captured output. Plain runs build a
 * quoted shell command for std::system; runs that must be signalled, watched or overlapped fork
 * through StartCli, which gives the caller a process id. Output goes to files named after the
 * folder, which are read and deleted once the child has ended. Because those names are fixed, two
 * runs over one folder must not overlap, except inside RunClisAtOnce, which numbers its files.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Within single quotes the shell takes every character literally, so only the quote itself needs
// care: it closes the string, adds an escaped quote and opens it again. it's becomes 'it'\''s',
// and an empty text becomes '', which still counts as an argument.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The && keeps the program from running in the wrong directory when cd fails. A redirection that a
// caller appends belongs to the program alone, as the last command of the line.
std::string CommandLine(const TempFolder& folder, const std::string& program,
                        const std::vector<std::string>& arguments) {
    std::string line = "cd " + Quoted(folder.Path("")) + " && " + Quoted(program);
    for (const std::string& argument : arguments) {
        line += " " + Quoted(argument);
    }
    return line;
}

// Takes a wait status, as waitpid and std::system give it. A child ended by a signal has no exit
// code and yields -1, as does a failed std::system.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Taken and removed at once, so the folder itself only holds what the program wrote.
std::string TakeFile(const std::string& name) {
    // A file that cannot be opened gives an empty string, and removing a name that does not exist
    // is no error. The inner scope closes the stream before the file is removed.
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
    // With a trailing slash the parent path is the folder itself: /tmp/x/ gives /tmp/x, so adding
    // .out names /tmp/x.out, a sibling of the folder.
    return std::filesystem::path(folder.Path("")).parent_path().string();
}

// Starts pellam-cli in the folder with its output going to the given descriptors; with
// `interruptPending` Ctrl-C has come before the program started, as a signal held back by the
// mask it inherits.
pid_t StartCli(const TempFolder& folder, std::vector<std::string> arguments, int out, int err,
               bool interruptPending) {
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // Built in the child from its own copy of the arguments, whose buffers stay in place until
    // execv has read them.
    std::vector<char*> argv{const_cast<char*>(PELLAM_CLI)};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (interruptPending) {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        // Blocked before it is raised, or the signal would end the child right here. A pending
        // signal and the mask both survive execv.
        sigprocmask(SIG_BLOCK, &interrupt, nullptr);
        raise(SIGINT);
    }
    // The descriptors made by dup2 do not inherit close-on-exec, so 1 and 2 stay open in the
    // program while the originals close.
    if (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
        chdir(folder.Path("").c_str()) != 0) {
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice.
        _exit(127);
    }
    execv(PELLAM_CLI, argv.data());
    _exit(127);
}

int OpenOutput(const std::string& name) {
    return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// Whether a thread of the process waits in a write to its standard error.
bool WritesToStandardError(pid_t process) {
    // The kernel shows a blocked thread's system call as its number followed by its arguments in
    // hexadecimal. A running thread shows a word instead, so reading the number fails and the
    // thread is passed over.
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream call(task.path() / "syscall");
        long number = -1;
        std::string descriptor;
        if (call >> number >> descriptor && number == SYS_write && descriptor == "0x2") {
            return true;
        }
    }
    return false;
}

}  // namespace

CliRun RunCli(const TempFolder& folder, const std::vector<std::string>& arguments,
              int timeLimitSeconds) {
    const std::string outFile = OutputBase(folder) + ".out";
    const std::string errFile = OutputBase(folder) + ".err";
    // timeout sends KILL, which a program cannot catch or ignore, so a hung run ends too.
    std::vector<std::string> limited{"-s", "KILL", std::to_string(timeLimitSeconds), PELLAM_CLI};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    CliRun run;
    run.exitCode = ExitCodeOf(std::system(
        (CommandLine(folder, "timeout", limited) + " >" + Quoted(outFile) + " 2>" + Quoted(errFile))
            .c_str()));
    run.out = TakeFile(outFile);
    run.err = TakeFile(errFile);
    return run;
}

CliRun RunCliInterrupted(const TempFolder& folder, const std::vector<std::string>& arguments) {
    const std::string outFile = OutputBase(folder) + ".out";
    const std::string errFile = OutputBase(folder) + ".err";
    const int out = OpenOutput(outFile);
    const int err = OpenOutput(errFile);
    int status = 0;
    const pid_t child = StartCli(folder, arguments, out, err, true);
    close(out);
    close(err);
    waitpid(child, &status, 0);
    return {ExitCodeOf(status), TakeFile(outFile), TakeFile(errFile)};
}

CliRun RunCliStoppedAtMessage(const TempFolder& folder, const std::vector<std::string>& arguments) {
    const std::string outFile = OutputBase(folder) + ".out";
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    const int reader = pipeEnds[0];
    const int writer = pipeEnds[1];
    // Filled to the brim, so the program's first write to it waits.
    fcntl(writer, F_SETFL, O_NONBLOCK);
    const std::string block(4096, '.');
    while (write(writer, block.data(), block.size()) > 0) {
    }
    // The flag belongs to the open pipe, which the child shares; left set, the child's write would
    // fail at once instead of waiting.
    fcntl(writer, F_SETFL, 0);
    const int out = OpenOutput(outFile);
    const pid_t child = StartCli(folder, arguments, out, writer, false);
    close(out);
    // With the test's own write end closed, the read below sees end of file once the child has
    // ended.
    close(writer);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!WritesToStandardError(child) && waitpid(child, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGINT);  // a child that has ended already is a zombie still: no other process
    std::string err;
    char bytes[4096];
    // Draining comes before the final wait: a child blocked on the full pipe could not end
    // otherwise.
    for (ssize_t got; (got = read(reader, bytes, sizeof bytes)) > 0;) {
        err.append(bytes, static_cast<std::size_t>(got));
    }
    close(reader);
    waitpid(child, &status, 0);
    // Strips the filler: "....error" leaves "error", and filler alone leaves an empty string.
    err.erase(0, err.find_first_not_of('.'));
    return {ExitCodeOf(status), TakeFile(outFile), err};
}

CliRun RunCliInterruptedAt(const TempFolder& folder, const std::vector<std::string>& arguments,
                           const std::string& text, long& afterSignal) {
    const std::string outFile = OutputBase(folder) + ".out";
    const std::string errFile = OutputBase(folder) + ".err";
    const int out = OpenOutput(outFile);
    const int err = OpenOutput(errFile);
    const pid_t child = StartCli(folder, arguments, out, err, false);
    close(out);
    close(err);
    using Clock = std::chrono::steady_clock;
    int status = 0;
    bool found = false;
    bool ended = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    afterSignal = -1;
    while (!found && Clock::now() < deadline && !(ended = waitpid(child, &status, WNOHANG) != 0)) {
        // Read from the start each round, so a text that arrives in two writes is still found.
        std::ifstream in(errFile);
        const std::string said((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        found = said.find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended) {
        return {ExitCodeOf(status), TakeFile(outFile), TakeFile(errFile)};
    }
    const auto signalled = Clock::now();
    // SIGKILL is for a child that never printed the text in time; it makes the wait below certain
    // to return.
    kill(child, found ? SIGINT : SIGKILL);
    waitpid(child, &status, 0);
    if (found) {
        afterSignal = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled)
                .count());
    }
    return {ExitCodeOf(status), TakeFile(outFile), TakeFile(errFile)};
}

std::vector<CliRun> RunClisAtOnce(const TempFolder& folder,
                                  const std::vector<std::vector<std::string>>& argumentLists) {
    std::vector<pid_t> children;
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < argumentLists.size(); ++i) {
        const std::string base = OutputBase(folder) + "." + std::to_string(i);
        files.emplace_back(base + ".out", base + ".err");
        const int out = OpenOutput(files.back().first);
        const int err = OpenOutput(files.back().second);
        children.push_back(StartCli(folder, argumentLists[i], out, err, false));
        close(out);
        close(err);
    }
    std::vector<CliRun> runs;
    // Waiting begins after the last start, and in start order, so result i belongs to argument
    // list i whichever child ends first.
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        waitpid(children[i], &status, 0);
        runs.push_back({ExitCodeOf(status), TakeFile(files[i].first), TakeFile(files[i].second)});
    }
    return runs;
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
    // Cuts at the blank line before the table but keeps the first newline: "A: ok\n\nunit ..."
    // becomes "A: ok\n". Output without a table comes back whole.
    const std::size_t table = out.find("\n\nunit ");
    return table == std::string::npos ? out : out.substr(0, table + 1);
}

}  // namespace pellam
