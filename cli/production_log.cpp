/*
 * Appends CSV lines to a log file that several runs may share. Open() must succeed before
 * Append(): it sets the descriptor and path that the writes use, and puts the heading line into an
 * empty file. Append() stamps the line with the current UTC time, CsvLine() joins the fields, and
 * WriteWhole() hands the text to the system in a single call. The destructor closes the
 * descriptor.
 */
#include "production_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/result.h"
#include "cli_texts.h"
#include "file_lock.h"

#ifdef _WIN32
// Append mode puts each write at the current end of the file, and O_BINARY keeps "\n" from turning
// into "\r\n".
#define PELLAM_LOG_OPEN_FLAGS (O_WRONLY | O_APPEND | O_CREAT | O_BINARY)
#else
// Non-blocking, so a pipe put in its place cannot hold the open up.
#define PELLAM_LOG_OPEN_FLAGS (O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK)
#endif

namespace pellam {
namespace {

// The 13 names stand in the order of the fields in CsvLine(); change both together. A log that
// already has content keeps its old heading, since this one is written to an empty file only.
constexpr char kHeader[] =
    "time,unit,model,index,chip,command,image,image_crc32,serial,result,exit_code,pages_written,"
    "wire_ms\n";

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
    std::snprintf(text, sizeof text, "%.3f", *milliseconds);
    return text;
}

}  // namespace

// Text with a comma, quote or line break is put in quotes and its own quotes are doubled: 5" x,y
// becomes "5"" x,y".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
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
                                  MillisecondsText(line.wireMilliseconds)};
    std::string text;
    for (const std::string& field : fields) {
        // The address tells the first field from the rest, so an empty field further on still gets
        // its comma.
        if (&field != fields) {
            text += ',';
        }
        text += CsvField(field);
    }
    return text;
}

std::string UtcTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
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
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

Result<void> ProductionLog::Open(const std::string& path) {
    path_ = path;
    descriptor_ = open(path.c_str(), PELLAM_LOG_OPEN_FLAGS, 0644);
    struct stat status {};
    if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) {
        return Fail(Say(TextId::LogCannotWrite, {path, SystemError(errno).reason}));
    }
    if (!S_ISREG(status.st_mode)) {
        return Fail(Say(TextId::LogNotRegularFile, {path}));
    }
    // Runs that start at once take turns, so only the first of them finds the file empty.
    FileLock lock;
    // The size is read again under the lock, because another run may have written the heading
    // while this one waited.
    if (!lock.Lock(descriptor_) || fstat(descriptor_, &status) != 0) {
        return Fail(Say(TextId::LogCannotLock, {path, SystemError(errno).reason}));
    }
    return status.st_size > 0 ? Result<void>() : WriteWhole(kHeader);
}

Result<void> ProductionLog::Append(const LogLine& line) {
    return WriteWhole(CsvLine(UtcTimeNow(), line) + "\n");
}

Result<void> ProductionLog::WriteWhole(const std::string& text) {
    // A short write is reported, not continued, since another run's line could already follow the
    // part written. errno has a meaning here only when write returned a negative value.
    const ssize_t written = write(descriptor_, text.data(), text.size());
    if (written == static_cast<ssize_t>(text.size())) {
        return {};
    }
    return Fail(
        Say(TextId::LogCannotWrite,
            {path_, written < 0 ? SystemError(errno).reason : Say(TextId::LogLinePartlyWritten)}));
}

}  // namespace pellam
