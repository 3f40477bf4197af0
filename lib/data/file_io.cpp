#include "data/file_io.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>
#include <system_error>

#include "data/file_names.h"

namespace pellam {
namespace fs = std::filesystem;

namespace {

// A name beside the target that no file has yet, so a save never touches a stranger's file.
std::optional<fs::path> UnusedTemporaryPath(const fs::path& target) {
    static std::mt19937 generator{std::random_device{}()};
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

}  // namespace

std::optional<std::string> ReadFileContents(const std::string& name, std::size_t maxBytes) {
    std::ifstream in(Utf8Path(name), std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    try {
        std::string contents;
        char block[65536];
        while (contents.size() < maxBytes) {
            const std::size_t wanted = std::min(sizeof block, maxBytes - contents.size());
            in.read(block, static_cast<std::streamsize>(wanted));
            contents.append(block, static_cast<std::size_t>(in.gcount()));
            if (in.bad() || (in.fail() && !in.eof())) {
                return std::nullopt;  // a read error, e.g. the name is a folder
            }
            if (in.eof()) {
                break;
            }
        }
        return contents;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

bool WriteFileAtomically(const std::string& name, std::string_view contents) {
    if (name.empty()) {
        return false;
    }
    const fs::path target = Utf8Path(name);
    std::error_code error;
    if (fs::exists(target, error)) {
        // A file the user may not change (or a folder) stays as it is: opening it for appending
        // tests that without altering it.
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe.is_open()) {
            return false;
        }
    }
    const std::optional<fs::path> temporary = UnusedTemporaryPath(target);
    if (!temporary) {
        return false;
    }
    std::ofstream out(*temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        return false;
    }
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out.fail()) {
        // A replaced file keeps its access rights.
        const fs::file_status old = fs::status(target, error);
        if (fs::exists(old)) {
            fs::permissions(*temporary, old.permissions(), error);
        }
        fs::rename(*temporary, target, error);
        if (!error) {
            return true;
        }
    }
    fs::remove(*temporary, error);
    return false;
}

}  // namespace pellam
