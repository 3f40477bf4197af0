/*
 * Loads and saves chip images as raw bytes whose count must equal the chip's size. Reading keeps a
 * missing file apart from an unreadable one, so the caller can treat an image not yet created as
 * no error. Writing goes to a new temporary file beside the image and then renames it over the
 * image, so a failed write leaves the old contents in place. Paths are turned to UTF-8 for the
 * messages.
 */
#include "image_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

namespace pellam::sim {
namespace {

// A name beside the image that no file has yet. Two programs on one bench save the same image
// through different temporary files, so neither writes into the file the other renames.
std::optional<std::filesystem::path> UnusedTemporaryPath(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The suffix takes 21 characters, a dot, 16 hex digits and ".tmp", plus the terminating
        // zero, so 24 is enough.
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llX.tmp",
                      static_cast<unsigned long long>(generator()));
        std::filesystem::path candidate = path;
        candidate += suffix;
        std::error_code status;
        // A candidate whose existence can't be determined is passed over too, and after 16 tries
        // the caller gets nothing.
        if (!std::filesystem::exists(candidate, status) && !status) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path PathFromUtf8(const std::string& name) {
    // Going through u8string makes the bytes count as UTF-8 on every platform; a plain string
    // would be read in the system's narrow encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Result<std::optional<std::vector<std::uint8_t>>> ReadImageFile(const std::filesystem::path& path,
                                                               std::size_t size) {
    std::error_code status;
    if (!std::filesystem::exists(path, status)) {
        if (!status) {
            // Success with an empty optional means there is no file, which callers must tell apart
            // from a failure.
            return std::optional<std::vector<std::uint8_t>>();
        }
        return Fail("cannot reach image " + Utf8Text(path) + ": " + status.message());
    }
    if (!std::filesystem::is_regular_file(path, status)) {
        return Fail("image " + Utf8Text(path) + " is not a regular file");
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (file) {
        // Read one byte past the chip's size to notice a file that is too long.
        bytes.resize(size + 1);
        // For a 128-byte chip this asks for 129: a correct file yields 128 and hits the end, a
        // longer one yields 129 and fails the size check below.
        file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size + 1));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    }
    // Hitting the end also sets the stream's fail bit, so failure with eof is normal here. A file
    // that could not be opened fails without eof and is caught by this test.
    if (file.bad() || (!file.eof() && !file)) {
        return Fail("cannot read image " + Utf8Text(path));
    }
    if (bytes.size() != size) {
        return Fail("image " + Utf8Text(path) + " is not " + std::to_string(size) +
                    " bytes long, the size of the chip");
    }
    return std::optional(std::move(bytes));
}

Result<void> WriteImageFile(const std::filesystem::path& path,
                            std::span<const std::uint8_t> contents) {
    const std::optional<std::filesystem::path> unused = UnusedTemporaryPath(path);
    if (!unused) {
        return Fail("cannot write image " + Utf8Text(path) + ": no free temporary name beside it");
    }
    const std::filesystem::path& temporary = *unused;
    {
        errno = 0;  // the stream keeps no reason of its own; the system's is said with the error
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(contents.data()),
                   static_cast<std::streamsize>(contents.size()));
        // Closing flushes the buffered bytes, so a full disk may show only now; the check must
        // come after it.
        file.close();
        if (!file) {
            // Copied first, because removing the temporary file may overwrite errno.
            const int reason = errno;
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            std::string error = "cannot write image " + Utf8Text(path);
            if (reason != 0) {
                error += ": " + SystemError(reason).reason;
            }
            return Fail(error);
        }
    }
    std::error_code status;
    // The image itself is first touched here. Links must already be resolved in the path, since a
    // rename replaces a link rather than the file it points to.
    std::filesystem::rename(temporary, path, status);
    if (status) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Fail("cannot replace image " + Utf8Text(path) + ": " + status.message());
    }
    return {};
}

}  // namespace pellam::sim
