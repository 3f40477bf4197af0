/*
 * Stands in for five Windows file calls by passing them on to a ProgrammerDriver. Opening picks
 * the newest registered shim and stores its driver under a made-up HANDLE; the other calls look
 * that handle up, check their arguments and call the driver behind it. The Windows functions are
 * plain function pointers with no object to carry state, so shims and handles live in globals
 * under one mutex. A shim has to exist before a handle is opened and has to outlive its use.
 */
#include "win32_bench_shim.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace pellam::testing {
namespace {

// Keeps its own copy of the driver pointer and the name mode, so a shim created later does not
// change handles that are already open.
struct BenchHandle {
    ProgrammerDriver* bench;
    DeviceHandle handle;
    NameAnswer nameAnswer;
};

struct Bench {
    ProgrammerDriver* driver;
    NameAnswer nameAnswer;
};

std::mutex mutex;  // guards what follows; the bench itself is safe to call from several threads
std::vector<Bench> benches;  // new handles open on the newest
std::map<HANDLE, BenchHandle> handles;
// Only counts up, so a closed handle's number does not come back and its late use is reported as
// invalid. Starting at 0x100 keeps clear of null.
std::uintptr_t nextHandle = 0x100;  // Windows hands out multiples of 4

// Returns a copy, so the lock is released before the caller goes on to the bench.
std::optional<BenchHandle> Find(HANDLE handle) {
    std::lock_guard lock(mutex);
    const auto found = handles.find(handle);
    if (found == handles.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Sets the error and yields FALSE in one step, so callers can return it directly.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// What a request answers with: the line word, the unit name, or nothing.
DWORD AnswerSize(DWORD code) {
    switch (code) {
        case IOCTL_GET_LINES:
            return 2;
        case IOCTL_GET_NAME:
            return kUnitNameLength;
        default:
            return 0;
    }
}

HANDLE WINAPI ShimCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
    // The unit is shared for reading only, and a synchronous handle is what the other calls need.
    if (path == nullptr || access != (GENERIC_READ | GENERIC_WRITE) || share != FILE_SHARE_READ ||
        disposition != OPEN_EXISTING || (flags & FILE_FLAG_OVERLAPPED) != 0 ||
        templateFile != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The null driver stands for no shim at all; opening then fails like a missing file.
    Bench bench{nullptr, NameAnswer::WholeBuffer};
    {
        std::lock_guard lock(mutex);
        if (!benches.empty()) {
            bench = benches.back();
        }
    }
    // Runs outside the lock, so a slow Open does not hold up calls on other handles.
    const DeviceHandle device = bench.driver ? bench.driver->Open(path) : kInvalidHandle;
    if (device == kInvalidHandle) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard lock(mutex);
    HANDLE handle = reinterpret_cast<HANDLE>(nextHandle);
    nextHandle += 4;
    handles.emplace(handle, BenchHandle{bench.driver, device, bench.nameAnswer});
    return handle;
}

BOOL WINAPI ShimCloseHandle(HANDLE handle) {
    BenchHandle closed;
    {
        std::lock_guard lock(mutex);
        const auto found = handles.find(handle);
        if (found == handles.end()) {
            return Fail(ERROR_INVALID_HANDLE);
        }
        closed = found->second;
        // The entry goes before the bench is told, so a second close of the same handle finds
        // nothing and fails with ERROR_INVALID_HANDLE.
        handles.erase(found);
    }
    closed.bench->Close(closed.handle);
    return TRUE;
}

BOOL WINAPI ShimDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped) {
    // Without an OVERLAPPED, Windows requires the byte count pointer, so a caller that leaves it
    // out fails here too.
    if (returned == nullptr || overlapped != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *returned = 0;
    const std::optional<BenchHandle> target = Find(handle);
    if (!target) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    // A null buffer is accepted as long as its size is 0, which is how requests without input or
    // output are made.
    if ((in == nullptr && inSize > 0) || (out == nullptr && outSize > 0)) {
        return Fail(ERROR_NOACCESS);
    }
    const DWORD answerSize = AnswerSize(code);
    // Checked before the bench is called, so a buffer that is too small has no effect on the unit.
    if (outSize < answerSize) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // Sized by the request and not by the caller's buffer: with a 64-byte buffer for the line
    // word, the bench still sees 2 bytes.
    std::vector<std::uint8_t> answer(answerSize);
    if (!target->bench->Control(target->handle, code,
                                std::span(static_cast<const std::uint8_t*>(in), inSize), answer)) {
        return Fail(ERROR_GEN_FAILURE);
    }
    if (code == IOCTL_GET_NAME && target->nameAnswer == NameAnswer::OwnLength) {
        // A three-letter name padded with zeros is cut to 3 bytes. A name that fills all 8 has no
        // zero, so find returns the end and nothing is cut.
        answer.erase(std::find(answer.begin(), answer.end(), std::uint8_t{0}), answer.end());
    }
    std::copy(answer.begin(), answer.end(), static_cast<std::uint8_t*>(out));
    *returned = static_cast<DWORD>(answer.size());
    return TRUE;
}

// Reads and writes: the bench's count, or FALSE when the bench fails the transfer.
template <typename Buffer, typename Transfer>
BOOL ShimTransfer(HANDLE handle, Buffer bytes, DWORD size, LPDWORD moved, LPOVERLAPPED overlapped,
                  Transfer transfer) {
    if (moved == nullptr || overlapped != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *moved = 0;
    const std::optional<BenchHandle> target = Find(handle);
    if (!target) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (bytes == nullptr && size > 0) {
        return Fail(ERROR_NOACCESS);
    }
    // A short count still returns TRUE and is passed on in moved; only a negative one is a
    // failure.
    const int count = transfer(*target->bench, target->handle, std::span(bytes, size));
    if (count < 0) {
        return Fail(ERROR_GEN_FAILURE);
    }
    *moved = static_cast<DWORD>(count);
    return TRUE;
}

BOOL WINAPI ShimReadFile(HANDLE handle, LPVOID bytes, DWORD size, LPDWORD received,
                         LPOVERLAPPED overlapped) {
    // The pointer type decides the span: writable bytes for reads here, const bytes for writes
    // below.
    return ShimTransfer(handle, static_cast<std::uint8_t*>(bytes), size, received, overlapped,
                        [](ProgrammerDriver& bench, DeviceHandle device,
                           std::span<std::uint8_t> buffer) { return bench.Read(device, buffer); });
}

BOOL WINAPI ShimWriteFile(HANDLE handle, LPCVOID bytes, DWORD size, LPDWORD written,
                          LPOVERLAPPED overlapped) {
    return ShimTransfer(
        handle, static_cast<const std::uint8_t*>(bytes), size, written, overlapped,
        [](ProgrammerDriver& bench, DeviceHandle device, std::span<const std::uint8_t> buffer) {
            return bench.Write(device, buffer);
        });
}

}  // namespace

Win32BenchShim::Win32BenchShim(ProgrammerDriver& bench, NameAnswer nameAnswer) : bench_(bench) {
    std::lock_guard lock(mutex);
    benches.push_back({&bench_, nameAnswer});
}

Win32BenchShim::~Win32BenchShim() {
    std::lock_guard lock(mutex);
    // Handles are matched by the bench's address and dropped without calling Close on the bench.
    // Removing the shim's own entry next makes the one registered before it the newest again.
    std::erase_if(handles, [this](const auto& entry) { return entry.second.bench == &bench_; });
    std::erase_if(benches, [this](const Bench& entry) { return entry.driver == &bench_; });
}

const Win32Api& Win32BenchShim::Api() {
    // Built once on first use and shared by every shim, since the functions find their bench
    // through the globals.
    static const Win32Api api{&ShimCreateFileA, &ShimCloseHandle, &ShimDeviceIoControl,
                              &ShimReadFile, &ShimWriteFile};
    return api;
}

}  // namespace pellam::testing
