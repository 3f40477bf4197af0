#include "image_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "catalogue/catalogue.h"
#include "data/binary_file.h"
#include "data/data_file.h"
#include "data/file_names.h"
#include "data/intel_hex.h"
#include "ui/messages.h"

namespace pellam {
namespace {

std::string ChipName(int chipRow) {
    return std::string(ChipAt(chipRow).name);
}

std::string TooLarge(const std::string& name, int chipRow) {
    return name + " holds data beyond the " + std::to_string(ChipAt(chipRow).size) +
           " bytes of the " + ChipName(chipRow) + "; choose the chip type with --chip";
}

std::string FileNamePart(const std::string& unitName) {
    std::string part = unitName;
    for (char& c : part) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            c = '_';
        }
    }
    return part.empty() ? "_" : part;
}

}  // namespace

bool UseIntelHex(FileFormat format, const std::string& name) {
    switch (format) {
        case FileFormat::IntelHex:
            return true;
        case FileFormat::Binary:
            return false;
        case FileFormat::ByExtension:
            break;
    }
    std::string extension(FileExtension(name));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".hex";
}

// Data beyond the chip is refused rather than dropped: a conversion would lose it, and a write
// or verify would report success for a file that does not fit.
bool LoadImage(const std::string& name, bool intelHex, int chipRow, const MessageTexts& texts,
               DataBuffer& image, std::string& error) {
    const int size = ChipAt(chipRow).size;
    image.fill(kErasedByte);
    if (intelHex) {
        if (ReadIntelHex(name, image.data(), size)) {
            return true;
        }
        auto whole = std::make_unique<DataBuffer>();
        error = ReadIntelHex(name, whole->data(), kDataBufferSize)
                    ? TooLarge(name, chipRow)
                    : texts.MessageText(kFileReadError) + " " + name;
        return false;
    }
    switch (ReadBinaryFile(name, image.data(), size)) {
        case LoadResult::Failed:
            error = texts.MessageText(kFileReadError) + " " + name;
            return false;
        case LoadResult::ExcessLeftOut:
            error = TooLarge(name, chipRow);
            return false;
        case LoadResult::Loaded:
            break;
    }
    return true;
}

bool SaveImage(const std::string& name, bool intelHex, int chipRow, const DataBuffer& image) {
    return SaveDataFile(name, intelHex ? kIntelHexFileType : kBinaryFileType, image.data(),
                        ChipAt(chipRow).size);
}

std::vector<std::string> GangOutputNames(const std::string& name,
                                         const std::vector<std::string>& unitNames,
                                         const std::vector<int>& unitIndexes) {
    const std::filesystem::path path = Utf8Path(name);
    std::vector<std::string> parts;
    for (const std::string& unitName : unitNames) {
        parts.push_back(FileNamePart(unitName));
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (std::count(parts.begin(), parts.end(), part) > 1) {
            part.append("-").append(std::to_string(unitIndexes[i]));
        }
        std::string fileName = Utf8Name(path.stem());
        fileName.append("-").append(part).append(Utf8Name(path.extension()));
        names.push_back(Utf8Name(path.parent_path() / Utf8Path(fileName)));
    }
    return names;
}

}  // namespace pellam
