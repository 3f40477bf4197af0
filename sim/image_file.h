// The file that keeps a chip's contents between runs: raw bytes, exactly the chip's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pellam::sim {

enum class ImageLoad { Loaded, Missing, Failed };

// Names in a bench file are UTF-8 on every system. A path built from a plain string, or turned
// back into one, would go through the Windows code page instead.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8Text(const std::filesystem::path& path);

// Missing leaves `contents` alone; Failed fills `error` (unreadable, or not `size` bytes).
ImageLoad ReadImageFile(const std::filesystem::path& path, std::size_t size,
                        std::vector<std::uint8_t>& contents, std::string& error);

// Writes a temporary file of a unique name beside the target and renames it over the target, so
// neither a failure nor another program saving the same image at once leaves a truncated image.
bool WriteImageFile(const std::filesystem::path& path, std::span<const std::uint8_t> contents,
                    std::string& error);

}  // namespace pellam::sim
