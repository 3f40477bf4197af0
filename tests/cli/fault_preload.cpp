// Preloaded into pellam-cli by the gang tests, to make one unit's thread fail for real, as on a
// machine short of memory or of threads:
//   FAULT_ALLOCATION=N    a thread other than the main one throws std::bad_alloc at its Nth
//                         allocation (the first thread to get there)
//   FAULT_THREAD_START=N  the Nth thread start fails with EAGAIN
//   FAULT_RENAME=1        every rename fails with EIO (a share gone between write and rename)
//   FAULT_SWAP=NAME:NEW   once a file named NAME has been read and closed, NEW is renamed over
//                         it (a file replaced while the program works with it)
// Each but the rename fails once; without the variables nothing changes. It also keeps a journal on
// request:
//   FAULT_JOURNAL=FILE    appends "fsync PATH" and "rename FROM TO" for each such call

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

namespace {

long countFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr ? 0 : std::atol(value);
}

pthread_t gMainThread;
long gFailingAllocation = 0;
long gFailingThreadStart = 0;
thread_local long gAllocationsOfThisThread = 0;
std::atomic<bool> gAllocationFailed{false};
std::atomic<long> gThreadStarts{0};

__attribute__((constructor)) void readFaults() {
    gMainThread = pthread_self();
    gFailingAllocation = countFrom("FAULT_ALLOCATION");
    gFailingThreadStart = countFrom("FAULT_THREAD_START");
}

}  // namespace

void* operator new(std::size_t size) {
    if (gFailingAllocation > 0 && !pthread_equal(pthread_self(), gMainThread) &&
        ++gAllocationsOfThisThread == gFailingAllocation && !gAllocationFailed.exchange(true)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (gFailingThreadStart > 0 && gThreadStarts.fetch_add(1) + 1 == gFailingThreadStart) {
        return EAGAIN;
    }
    return create(thread, attributes, start, argument);
}

namespace {

void journal(const std::string& entry) {
    const char* name = std::getenv("FAULT_JOURNAL");
    if (name == nullptr) {
        return;
    }
    const int file = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const std::string line = entry + "\n";
    if (file >= 0 && write(file, line.data(), line.size()) >= 0) {
        close(file);
    }
}

std::string pathOf(int descriptor) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    return readlink(link.c_str(), path, sizeof path - 1) > 0 ? path : "?";
}

}  // namespace

extern "C" int fsync(int descriptor) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    journal("fsync " + pathOf(descriptor));
    return real(descriptor);
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    journal(std::string("rename ") + from + " " + to);
    if (countFrom("FAULT_RENAME") > 0) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

extern "C" int fclose(FILE* stream) {
    using Fclose = int (*)(FILE*);
    static const auto real = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
    static std::atomic<bool> swapped{false};
    const char* swap = std::getenv("FAULT_SWAP");
    if (swap == nullptr || swapped) {
        return real(stream);
    }
    const std::string names = swap;
    const std::string name = "/" + names.substr(0, names.find(':'));
    const std::string path = pathOf(fileno(stream));
    const int result = real(stream);
    if (path.size() >= name.size() &&
        path.compare(path.size() - name.size(), name.size(), name) == 0 &&
        !swapped.exchange(true)) {
        const std::string replacement =
            path.substr(0, path.size() - name.size() + 1) + names.substr(names.find(':') + 1);
        rename(replacement.c_str(), path.c_str());
    }
    return result;
}
