#include "data/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>
#include <system_error>

#include "base/windows_error.h"
#include "data/file_names.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pellam {
namespace fs = std::filesystem;

namespace {

// A name beside the target that no file has yet, so a save never touches a stranger's file.
std::optional<fs::path> UnusedTemporaryPath(const fs::path& target) {
    // One generator per thread: gang units save their files at the same time.
    static thread_local std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08X.tmp", static_cast<unsigned>(generator()));
        fs::path candidate = target;
        candidate += suffix;
        std::error_code error;
        if (!fs::exists(candidate, error) && !error) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A step that failed without saying why counts as an input/output error.
Failure<Error> Failed(int reason) {
    return Failure{SystemError(reason != 0 ? reason : EIO)};
}

}  // namespace

bool ExistsButIsNotARegularFile(const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::status(Utf8Path(name), error);
    return fs::exists(status) && !fs::is_regular_file(status);
}

Result<std::string> ReadFileContents(const std::string& name, std::size_t maxBytes) {
    // A pipe or a device may never end, or make the open itself wait for ever.
    std::error_code typeError;
    const fs::file_status status = fs::status(Utf8Path(name), typeError);
    if (!fs::is_regular_file(status)) {
        if (fs::exists(status)) {
            return Fail(fs::is_directory(status) ? SystemError(EISDIR).reason
                                                 : "not a regular file");
        }
        return Failure{typeError ? Error{typeError.message()} : SystemError(ENOENT)};
    }
    errno = 0;
    std::ifstream in(Utf8Path(name), std::ios::binary);
    if (!in.is_open()) {
        return Failed(errno);
    }
    try {
        // One allocation of the file's size where it is known; the loop still copes with a
        // file that turns out longer or shorter.
        std::error_code error;
        const std::uintmax_t expected = fs::file_size(Utf8Path(name), error);
        constexpr std::size_t kBlockSize = 65536;
        std::string contents;
        if (!error) {
            contents.reserve(
                static_cast<std::size_t>(std::min<std::uintmax_t>(expected, maxBytes)));
        }
        while (contents.size() < maxBytes) {
            const std::size_t had = contents.size();
            const std::size_t wanted =
                std::min(std::max(kBlockSize, contents.capacity() - had), maxBytes - had);
            contents.resize(had + wanted);
            in.read(contents.data() + had, static_cast<std::streamsize>(wanted));
            contents.resize(had + static_cast<std::size_t>(in.gcount()));
            if (in.bad() || (in.fail() && !in.eof())) {
                return Failed(EIO);
            }
            if (in.eof()) {
                break;
            }
        }
        return contents;
    } catch (const std::bad_alloc&) {
        return Failed(ENOMEM);
    } catch (const std::length_error&) {
        return Failed(EFBIG);
    }
}

namespace {

#ifdef _WIN32
// The written file's bytes out of the system's cache.
Result<void> FlushFile(const fs::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure{WindowsError(GetLastError())};
    }
    const bool flushed = FlushFileBuffers(file) != 0;
    const DWORD reason = flushed ? 0 : GetLastError();
    CloseHandle(file);
    return flushed ? Result<void>() : Failure{WindowsError(reason)};
}

// The rename returns once the new name is on the disk.
Result<void> RenameDurably(const fs::path& from, const fs::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        return Failure{WindowsError(GetLastError())};
    }
    return {};
}
#else
// fsync on a descriptor of its own: the stream that wrote the file keeps its own to itself.
Result<void> FlushFile(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return Failed(errno);
    }
    const bool flushed = fsync(descriptor) == 0;
    const int reason = errno;
    close(descriptor);
    return flushed ? Result<void>() : Failed(reason);
}

// A rename is kept only once the folder that holds the name is flushed as well.
Result<void> RenameDurably(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        return Failed(error.default_error_condition().value());
    }
    return FlushFile(to.parent_path().empty() ? fs::path(".") : to.parent_path());
}
#endif

enum class Durability { Cached, Flushed };

Result<void> ReplaceFile(const std::string& name, std::string_view contents,
                         Durability durability) {
    if (name.empty()) {
        return Failed(ENOENT);
    }
    fs::path target = Utf8Path(name);
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    if (fs::exists(old)) {
        // Only a regular file is ever replaced: never a folder, a device or a pipe.
        if (!fs::is_regular_file(old)) {
            return Failed(fs::is_directory(old) ? EISDIR : EINVAL);
        }
        // A file the user may not change stays as it is: opening it for appending tests that
        // without altering it.
        errno = 0;
        if (!std::ofstream(target, std::ios::binary | std::ios::app).is_open()) {
            return Failed(errno);
        }
        // Through a link, the file it names is replaced and the link kept.
        target = fs::canonical(target, error);
        if (error) {
            return Failed(error.default_error_condition().value());
        }
    }
    const std::optional<fs::path> temporary = UnusedTemporaryPath(target);
    if (!temporary) {
        return Failed(EEXIST);
    }
    errno = 0;
    std::ofstream out(*temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        return Failed(errno);
    }
    errno = 0;
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    int reason = errno;
    if (!out.fail()) {
        // A replaced file keeps its access rights.
        if (fs::exists(old)) {
            fs::permissions(*temporary, old.permissions(), error);
        }
        if (durability == Durability::Flushed) {
            Result<void> done = FlushFile(*temporary);
            if (done) {
                done = RenameDurably(*temporary, target);
            }
            if (!done) {
                fs::remove(*temporary, error);  // gone already when only the folder's flush failed
            }
            return done;
        }
        fs::rename(*temporary, target, error);
        if (!error) {
            return {};
        }
        reason = error.default_error_condition().value();
    }
    fs::remove(*temporary, error);
    return Failed(reason);
}

}  // namespace

Result<void> WriteFileAtomically(const std::string& name, std::string_view contents) {
    return ReplaceFile(name, contents, Durability::Cached);
}

Result<void> WriteFileDurably(const std::string& name, std::string_view contents) {
    return ReplaceFile(name, contents, Durability::Flushed);
}

}  // namespace pellam
