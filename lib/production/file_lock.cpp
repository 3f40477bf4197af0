/*
 * Takes an exclusive lock on a file and releases it in the destructor. Lock blocks in the system
 * call on a descriptor the caller owns, while LockPath opens the file itself and polls, so that it
 * can be cancelled and can report the wait. Both store the descriptor only once the lock is held,
 * so a failed attempt leaves the destructor nothing to undo.
 */
#include "production/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/result.h"
#include "base/windows_error.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace pellam {
namespace {

#ifdef _WIN32
// One byte far beyond any data: Windows locks keep others from the bytes they cover.
OVERLAPPED LockedByte() {
    // Locking and unlocking must name the same range, so both take it from here.
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFF;
    where.OffsetHigh = 0x7FFFFFFF;
    return where;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}
#endif

Result<void> LockDescriptor(int descriptor) {
#ifdef _WIN32
    OVERLAPPED where = LockedByte();
    if (LockFileEx(HandleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        return {};
    }
    return Failure{WindowsError(GetLastError())};
#else
    int result;
    // EINTR only means that a signal handler ran during the wait, so the call is made again.
    do {
        result = flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? Result<void>() : Failure{SystemError(errno)};
#endif
}

// One try without waiting: true when locked, false while another holds the lock.
Result<bool> TryLockDescriptor(int descriptor) {
#ifdef _WIN32
    OVERLAPPED where = LockedByte();
    if (LockFileEx(HandleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                   0, &where)) {
        return true;
    }
    const DWORD error = GetLastError();
    // A lock held by another is an ordinary answer, false; other errors are failures.
    return error == ERROR_LOCK_VIOLATION ? Result<bool>(false) : Failure{WindowsError(error)};
#else
    int result;
    do {
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return true;
    }
    return errno == EWOULDBLOCK ? Result<bool>(false) : Failure{SystemError(errno)};
#endif
}

// Polled rather than blocking, so that Ctrl-C ends the wait on every system.
Result<void> WaitForLock(int descriptor, const std::atomic<bool>& cancel,
                         const std::function<void()>& waiting) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point announce = Clock::now() + std::chrono::seconds(1);
    bool announced = false;
    for (;;) {
        const Result<bool> locked = TryLockDescriptor(descriptor);
        // Two separate questions: `!locked` means the try itself failed, `*locked` tells whether
        // the lock was obtained.
        if (!locked) {
            return Failure{locked.error()};
        }
        if (*locked) {
            return {};
        }
        // Tested after the try, so a free lock is taken even when `cancel` is already set.
        if (cancel) {
            return Failure{SystemError(EINTR)};
        }
        if (!announced && Clock::now() >= announce) {
            announced = true;
            waiting();
        }
        // Keeps the loop from spinning, while a cancel or a freed lock is noticed after about 20
        // ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void UnlockDescriptor(int descriptor) {
#ifdef _WIN32
    OVERLAPPED where = LockedByte();
    UnlockFileEx(HandleOf(descriptor), 0, 1, 0, &where);
#else
    flock(descriptor, LOCK_UN);
#endif
}

#ifdef _WIN32
constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_BINARY;
#else
// Non-blocking, so a pipe put in its place cannot hold the open up.
constexpr int kLockFileFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK;
#endif

}  // namespace

FileLock::~FileLock() {
    if (descriptor_ < 0) {
        return;
    }
    // Unlocked explicitly, because a borrowed descriptor stays open and would otherwise keep the
    // lock.
    UnlockDescriptor(descriptor_);
    if (ownsDescriptor_) {
        close(descriptor_);
    }
}

Result<void> FileLock::Lock(int descriptor) {
    const Result<void> locked = LockDescriptor(descriptor);
    if (locked) {
        descriptor_ = descriptor;
    }
    return locked;
}

Result<void> FileLock::LockPath(const std::string& path, const MessageTexts& texts,
                                const std::atomic<bool>& cancel,
                                const std::function<void()>& waiting) {
    // Nothing is truncated, so an existing file keeps its contents; the mode matters only when the
    // file is created.
    const int descriptor = open(path.c_str(), kLockFileFlags, 0644);
    if (descriptor < 0) {
        return Fail(texts.Text(TextId::CannotLock, {path, SystemError(errno).reason}));
    }
    struct stat status {};
    // The check looks at the opened descriptor rather than the path, so it judges the very file
    // that is about to be locked. It comes before the wait, so an unsuitable file is refused at
    // once.
    Result<void> locked = fstat(descriptor, &status) != 0 ? Failure{SystemError(errno)}
                          : !S_ISREG(status.st_mode) ? Fail(texts.Text(TextId::LockNotRegularFile))
                                                     : WaitForLock(descriptor, cancel, waiting);
    if (!locked) {
        // The reason is already stored in `locked`, so close cannot disturb it by changing errno.
        close(descriptor);
        return Fail(texts.Text(TextId::CannotLock, {path, locked.error().reason}));
    }
    descriptor_ = descriptor;
    ownsDescriptor_ = true;
    return {};
}

}  // namespace pellam
