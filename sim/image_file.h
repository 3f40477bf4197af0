// The file that keeps a chip's contents between runs: raw bytes, exactly the chip's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace pellam::sim {

// Names in a bench file are UTF-8 on every system. A path built from a plain string, or turned
// back into one, would go through the Windows code page instead.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8Text(const std::filesystem::path& path);

// The file's bytes; nothing when there is no such file; a failure when it cannot be read or is
// not `size` bytes long.
Result<std::optional<std::vector<std::uint8_t>>> ReadImageFile(const std::filesystem::path& path,
                                                               std::size_t size);

// Writes a temporary file of a unique name beside the target and renames it over the target, so
// neither a failure nor another program saving the same image at once leaves a truncated image.
Result<void> WriteImageFile(const std::filesystem::path& path,
                            std::span<const std::uint8_t> contents);

}  // namespace pellam::sim
