#include "data/data_file.h"

#include <algorithm>
#include <cctype>

#include "data/binary_file.h"
#include "data/file_names.h"
#include "data/intel_hex.h"
#include "data/srecord.h"

namespace pellam {
namespace {

constexpr std::string_view kIntelHexExtensions[] = {".hex"};
constexpr std::string_view kBinaryExtensions[] = {".bin", ".dat"};
constexpr std::string_view kSRecordExtensions[] = {".s19", ".s28", ".s37", ".srec", ".mot"};

constexpr ImageFormat kFormats[] = {
    {.name = "hex",
     .title = "Intel HEX",
     .extensions = kIntelHexExtensions,
     .saveSuffix = "HEX",
     .openCaption = {"インテルHEXフォーマット(*HEX)", "Intel HEX format (*.HEX)"},
     .saveCaption = {"インテルHEXフォーマット(*.HEX)", "Intel HEX format (*.HEX)"},
     .read = ReadIntelHex,
     .write = WriteIntelHex},
    {.name = "bin",
     .title = "binary",
     .extensions = kBinaryExtensions,
     .saveSuffix = "bin",
     .openCaption = {"バイナリデータ(*.BIN,*.DAT)", "Binary data (*.BIN,*.DAT)"},
     .saveCaption = {"バイナリデータ(*.bin)", "Binary data (*.bin)"},
     .read = ReadBinaryFile,
     .write = WriteBinaryFile},
    {.name = "srec",
     .title = "Motorola S-record",
     .extensions = kSRecordExtensions,
     .saveSuffix = "srec",
     .openCaption = {"モトローラSフォーマット(*.S19,*.S28,*.S37,*.SREC,*.MOT)",
                     "Motorola S-record format (*.S19,*.S28,*.S37,*.SREC,*.MOT)"},
     .saveCaption = {"モトローラSフォーマット(*.SREC)", "Motorola S-record format (*.SREC)"},
     .read = ReadSRecord,
     .write = WriteSRecord},
};
// What a name without any other format's extension is.
constexpr const ImageFormat& kFallback = kFormats[1];

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const ImageFormat> ImageFormats() {
    return kFormats;
}

const ImageFormat& FormatOfName(std::string_view name) {
    const std::string_view extension = FileExtension(name);
    for (const ImageFormat& format : kFormats) {
        for (const std::string_view known : format.extensions) {
            if (SameIgnoringCase(extension, known)) {
                return format;
            }
        }
    }
    return kFallback;
}

const ImageFormat* FormatNamed(std::string_view name) {
    for (const ImageFormat& format : kFormats) {
        if (SameIgnoringCase(name, format.name)) {
            return &format;
        }
    }
    return nullptr;
}

std::string ExtensionsText() {
    std::string text;
    for (const ImageFormat& format : kFormats) {
        if (&format == &kFallback) {
            continue;
        }
        for (const std::string_view extension : format.extensions) {
            text.append(extension).append(" ");
        }
        text.append(format.title).append(", ");
    }
    return text.append("any other ").append(kFallback.title);
}

LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size) {
    return FormatOfName(name).read(name, buffer, size);
}

Result<void> SaveDataFile(const std::string& name, const std::uint8_t* buffer, int size) {
    return FormatOfName(name).write(name, buffer, size);
}

}  // namespace pellam
