#include "production/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/result.h"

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
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFF;
    where.OffsetHigh = 0x7FFFFFFF;
    return where;
}

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}
#endif

bool LockDescriptor(int descriptor) {
#ifdef _WIN32
    OVERLAPPED where = LockedByte();
    if (LockFileEx(HandleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        return true;
    }
    errno = EIO;
    return false;
#else
    int result;
    do {
        result = flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

// One try without waiting: true when locked; false with errno EWOULDBLOCK while another holds it.
bool TryLockDescriptor(int descriptor) {
#ifdef _WIN32
    OVERLAPPED where = LockedByte();
    if (LockFileEx(HandleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                   0, &where)) {
        return true;
    }
    errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    return false;
#else
    int result;
    do {
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

// Polled rather than blocking, so that Ctrl-C ends the wait on every system.
bool WaitForLock(int descriptor, const std::atomic<bool>& cancel,
                 const std::function<void()>& waiting) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point announce = Clock::now() + std::chrono::seconds(1);
    bool announced = false;
    while (!TryLockDescriptor(descriptor)) {
        if (errno != EWOULDBLOCK) {
            return false;
        }
        if (cancel) {
            errno = EINTR;
            return false;
        }
        if (!announced && Clock::now() >= announce) {
            announced = true;
            waiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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
    UnlockDescriptor(descriptor_);
    if (ownsDescriptor_) {
        close(descriptor_);
    }
}

bool FileLock::Lock(int descriptor) {
    if (!LockDescriptor(descriptor)) {
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

Result<void> FileLock::LockPath(const std::string& path, const MessageTexts& texts,
                                const std::atomic<bool>& cancel,
                                const std::function<void()>& waiting) {
    const int descriptor = open(path.c_str(), kLockFileFlags, 0644);
    struct stat status {};
    const bool locked = descriptor >= 0 && fstat(descriptor, &status) == 0 &&
                        S_ISREG(status.st_mode) && WaitForLock(descriptor, cancel, waiting);
    if (!locked) {
        const int reason = errno;
        if (descriptor >= 0) {
            close(descriptor);
        }
        return Fail(
            texts.text(TextId::CannotLock, {path, descriptor >= 0 && !S_ISREG(status.st_mode)
                                                      ? texts.text(TextId::LockNotRegularFile)
                                                      : SystemError(reason).reason}));
    }
    descriptor_ = descriptor;
    ownsDescriptor_ = true;
    return {};
}

}  // namespace pellam
