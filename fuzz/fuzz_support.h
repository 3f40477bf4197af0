// What the fuzz targets share: stopping on a broken promise, and a scratch file for the readers
// that take a file name.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Stops with the reason, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// One file per process in the temporary folder, rewritten for each input, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* extension)
        : path_("/tmp/pellam-fuzz-" + std::to_string(getpid()) + extension) {}
    ~ScratchFile() { std::remove(path_.c_str()); }

    const std::string& Write(const std::uint8_t* data, std::size_t length) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        return path_;
    }

private:
    std::string path_;
};
