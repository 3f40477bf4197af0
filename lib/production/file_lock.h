// An exclusive lock on a file, held until the lock is destroyed, so that runs started at once
// take turns: flock on POSIX, LockFileEx on Windows. The lock is advisory between runs
// and never keeps anyone from reading or writing the file's bytes.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "base/result.h"
#include "ui/messages.h"

namespace pellam {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock on a file the caller keeps open; a failure says the system's reason.
    Result<void> Lock(int descriptor);
    // Opens `path`, creating it, and waits for the lock on it; the file is closed with the lock.
    // A failure when it cannot, or when `path` is not a regular file. While another holds the
    // lock, `waiting` is called once after a second, and a `cancel` that becomes true ends the
    // wait at once with a failure (the caller tells that by its flag).
    Result<void> LockPath(const std::string& path, const MessageTexts& texts,
                          const std::atomic<bool>& cancel, const std::function<void()>& waiting);

private:
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
};

}  // namespace pellam
