/*
 * Appends CSV lines to a log file that several runs may share. Begin opens it, refuses anything
 * but a regular file and, under a lock, writes the header if the file is empty. Unit then makes a
 * LogLine of each record, CsvLine makes text of it, and WriteWhole puts it out in one call. The
 * descriptor stays open from Begin to the destructor, so Begin has to succeed before Unit is
 * called.
 */
#include "production/production_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/result.h"
#include "catalogue/catalogue.h"
#include "data/file_names.h"
#include "production/file_lock.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

namespace pellam {
namespace {

#ifdef _WIN32
// Append-only access: without FILE_WRITE_DATA the system puts every write at the file's end
// itself, so two runs sharing the log cannot write over each other's lines (the C library's
// O_APPEND seeks and then writes, which another run can slip between).
int OpenForAppending(const std::string& path) {
    const HANDLE file =
        CreateFileW(Utf8Path(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Open takes its reason from errno, which CreateFileW does not set.
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    // Once converted, the handle belongs to the descriptor and is closed with it; only a failed
    // conversion leaves it to be closed here.
    if (descriptor < 0) {
        CloseHandle(file);
    }
    return descriptor;
}
#else
// O_APPEND makes the system go to the end of the file as part of each write, so runs sharing it do
// not overwrite each other. O_CLOEXEC keeps the descriptor out of programs started from this one.
int OpenForAppending(const std::string& path) {
    // Non-blocking, so a pipe put in its place cannot hold the open up.
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
}
#endif

// The names follow the order of the fields in CsvLine, so a new column has to go into both. A log
// that already has content keeps the header it has.
constexpr char kHeader[] =
    "time,unit,model,index,chip,command,image,image_crc32,serial,result,exit_code,pages_written,"
    "wire_ms,job,station\n";

// A missing value gives an empty field, which keeps it apart from a real 0.
template <typename T>
std::string OptionalText(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string();
}

std::string CrcText(const std::optional<std::uint32_t>& crc) {
    if (!crc) {
        return {};
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08X", *crc);
    return text;
}

std::string MillisecondsText(const std::optional<double>& milliseconds) {
    if (!milliseconds) {
        return {};
    }
    char text[32];
    // Three decimals show whole microseconds: 1234 of them appear as 1.234.
    std::snprintf(text, sizeof text, "%.3f", *milliseconds);
    return text;
}

}  // namespace

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    // Quotes inside are doubled, so a "b" is written as "a ""b""".
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string CsvLine(const std::string& utcTime, const LogLine& line) {
    const std::string fields[] = {utcTime,
                                  line.unit,
                                  line.model,
                                  std::to_string(line.index),
                                  line.chip,
                                  line.command,
                                  line.imageFile,
                                  CrcText(line.imageCrc),
                                  OptionalText(line.serial),
                                  line.result,
                                  std::to_string(line.exitCode),
                                  OptionalText(line.pagesWritten),
                                  MillisecondsText(line.wireMilliseconds),
                                  line.job,
                                  line.station};
    std::string text;
    for (const std::string& field : fields) {
        // Comparing addresses finds the first field whatever its text, so the comma goes only
        // between fields.
        if (&field != fields) {
            text += ',';
        }
        text += CsvField(field);
    }
    return text;
}

std::string StationName() {
#ifdef _WIN32
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    // One UTF-16 unit takes at most three bytes in UTF-8, so the longest name fits.
    char text[4 * (MAX_COMPUTERNAME_LENGTH + 1)];
    const int bytes = GetComputerNameW(name, &length)
                          ? WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), text,
                                                static_cast<int>(sizeof text), nullptr, nullptr)
                          : 0;
    // `bytes` counts no closing zero, as the length passed in leaves it out; a failure gives an
    // empty name.
    return std::string(text, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
#else
    // The zeroed array and the byte held back keep the name terminated even when the system cuts
    // it short.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
#endif
}

std::string UtcTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Filled through the reentrant calls below, so threads asking for the time at once do not
    // share a result.
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

ProductionLog::~ProductionLog() {
    // The descriptor is -1 when no open succeeded.
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

Result<void, CodedError> ProductionLog::Begin(const RoundSettings& settings) {
    if (const Result<void> opened = Open(settings.texts); !opened) {
        return Failure{CodedError{kExitFileError, opened.error().reason}};
    }
    return {};
}

Result<void> ProductionLog::Open(const MessageTexts& texts) {
    descriptor_ = OpenForAppending(path_);
    struct stat status {};
    // With a failed open, fstat is not called, so errno still holds the open's reason. The checks
    // go through the descriptor, not the path, and so concern the file that will be written.
    if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) {
        return Fail(texts.Text(TextId::LogCannotWrite, {path_, SystemError(errno).reason}));
    }
    // A pipe or a device has no size that would tell whether the header is missing.
    if (!S_ISREG(status.st_mode)) {
        return Fail(texts.Text(TextId::LogNotRegularFile, {path_}));
    }
    // Runs that start at once take turns, so only the first of them finds the file empty. On
    // Windows the lock is taken through a handle of its own, as one for appending only may not
    // carry a lock.
    FileLock lock;
#ifdef _WIN32
    const Result<void> locked = lock.LockPath(path_, texts, std::atomic<bool>(false), [] {});
#else
    const Result<void> locked = lock.Lock(descriptor_);
#endif
    if (!locked) {
        return Fail(texts.Text(TextId::LogCannotLock, {path_, locked.error().reason}));
    }
    // Asked again under the lock, since another run may have written its header after the first
    // look. Ours goes out while `lock` is still in scope.
    if (fstat(descriptor_, &status) != 0) {
        return Fail(texts.Text(TextId::LogCannotLock, {path_, SystemError(errno).reason}));
    }
    return status.st_size > 0 ? Result<void>() : WriteWhole(kHeader, texts);
}

Result<void> ProductionLog::Unit(const RoundSettings& settings, const UnitRecord& record) {
    const RoundUnit& unit = record.unit;
    const UnitReport& report = record.report;
    // Filled by position, so the order must match LogLine's members; `station` takes its default.
    // The image column names the output file for a read, stays empty for a function and holds the
    // request's image otherwise.
    const LogLine line{unit.name,
                       record.model,
                       unit.index,
                       std::string(ChipAt(settings.chipRow).name),
                       settings.commandName,
                       settings.command == RoundCommand::Read       ? unit.outputFile
                       : settings.command == RoundCommand::Function ? std::string()
                                                                    : settings.request.image,
                       report.imageCrc,
                       unit.serial,
                       ResultText(MessageTexts(false), report),  // the log's words stay English
                       report.code,
                       report.pagesWritten,
                       WireMilliseconds(report),
                       settings.jobName};
    // The line break is joined on before the write, so it cannot be parted from its line.
    return WriteWhole(CsvLine(UtcTimeNow(), line) + "\n", settings.texts);
}

Result<void> ProductionLog::WriteWhole(const std::string& text, const MessageTexts& texts) {
    // A short write is reported, not continued: the rest would need a second write, and another
    // run's line could come between the two.
    const ssize_t written = write(descriptor_, text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size())) {
        return {};
    }
    return Fail(texts.Text(TextId::LogCannotWrite,
                           {path_, written < 0 ? SystemError(errno).reason
                                               : texts.Text(TextId::LogLinePartlyWritten)}));
}

}  // namespace pellam
