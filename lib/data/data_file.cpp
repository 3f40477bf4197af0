#include "data/data_file.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "data/binary_file.h"
#include "data/file_names.h"
#include "data/intel_hex.h"
#include "data/srecord.h"

namespace pellam {
namespace {

constexpr std::string_view kIntelHexExtensions[] = {".hex", ".ihx", ".ihex",
                                                    ".h86", ".mcs", ".a43"};
constexpr std::string_view kBinaryExtensions[] = {".bin", ".dat"};
constexpr std::string_view kSRecordExtensions[] = {".s19", ".s28", ".s37", ".srec", ".mot", ".s",
                                                   ".sx",  ".s1",  ".s2",  ".s3",   ".mhx", ".exo"};

constexpr ImageFormat kFormats[] = {
    {.name = "hex",
     .title = "Intel HEX",
     .extensions = kIntelHexExtensions,
     .saveSuffix = "HEX",
     .openCaption = TextId::IntelHexFiles,
     .saveCaption = TextId::IntelHexSaveType,
     .read = ReadIntelHex,
     .parse = ParseIntelHex,
     .write = WriteIntelHex},
    {.name = "bin",
     .title = "binary",
     .extensions = kBinaryExtensions,
     .saveSuffix = "bin",
     .openCaption = TextId::BinaryFiles,
     .saveCaption = TextId::BinarySaveType,
     .read = ReadBinaryFile,
     .parse = BinaryImage,
     .write = WriteBinaryFile},
    {.name = "srec",
     .title = "Motorola S-record",
     .extensions = kSRecordExtensions,
     .saveSuffix = "srec",
     .openCaption = TextId::SRecordFiles,
     .saveCaption = TextId::SRecordSaveType,
     .read = ReadSRecord,
     .parse = ParseSRecord,
     .write = WriteSRecord},
};
// What a name without any other format's extension is.
constexpr const ImageFormat& kFallback = kFormats[1];

constexpr const ImageFormat& kIntelHex = kFormats[0];
constexpr const ImageFormat& kSRecord = kFormats[2];

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The record format every line of text but blank ones is written in, by the look of the line
// alone; nothing when a line is in neither or they differ. When the text is only the start of
// a file, its last line may be cut anywhere and is not looked at.
const ImageFormat* RecordTextFormat(std::string_view text, bool whole) {
    if (!whole) {
        text = text.substr(0, text.find_last_of("\r\n") + 1);
    }
    const ImageFormat* format = nullptr;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        line.remove_prefix(std::min(line.find_first_not_of(" \t\x1A\xEF\xBB\xBF"), line.size()));
        line = line.substr(0, line.find_last_not_of(" \t\x1A") + 1);
        if (line.empty()) {
            continue;
        }
        // A record cut short still looks like one: a file cut anywhere is no binary image.
        const ImageFormat* lineFormat =
            line.size() >= 2 && line[0] == ':' && IsHexDigits(line.substr(1))   ? &kIntelHex
            : line.size() >= 3 && line[0] == 'S' && IsHexDigits(line.substr(1)) ? &kSRecord
                                                                                : nullptr;
        if (lineFormat == nullptr || (format != nullptr && lineFormat != format)) {
            return nullptr;
        }
        format = lineFormat;
    }
    return format;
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

namespace {

// A name that reads as binary, whose contents are `records` text or none: record text written
// onto a chip as it stands would be a wrong chip without a word.
LoadResult BinaryUnlessRecords(std::string_view contents, const ImageFormat* records,
                               std::uint8_t* buffer, int size) {
    if (records) {
        return LoadFailed(LoadFailure::RecordText, TextId::LooksLikeRecordsFormatOption,
                          {std::string(records->title), std::string(records->name),
                           std::string(records->extensions.front())});
    }
    return BinaryImage(contents, buffer, size);
}

}  // namespace

LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size,
                        const ImageFormat* recordsAs) {
    const ImageFormat& byName = FormatOfName(name);
    if (&byName != &kFallback || recordsAs == &kFallback) {
        return byName.read(name, buffer, size);
    }
    // Only what fits and one byte more is read of a binary file.
    const Result<std::string, LoadError> contents = ReadBinaryContents(name, size);
    if (!contents) {
        return Failure{contents.error()};
    }
    const bool whole = contents->size() <= static_cast<std::size_t>(std::max(size, 0));
    const ImageFormat* records = RecordTextFormat(*contents, whole);
    if (records && records == recordsAs) {
        return records->read(name, buffer, size);
    }
    return BinaryUnlessRecords(*contents, records, buffer, size);
}

LoadResult LoadDataBytes(const std::string& name, std::string_view contents, std::uint8_t* buffer,
                         int size, const ImageFormat* recordsAs) {
    const ImageFormat& byName = FormatOfName(name);
    if (&byName != &kFallback || recordsAs == &kFallback) {
        return byName.parse(contents, buffer, size);
    }
    const ImageFormat* records = RecordTextFormat(contents, true);
    if (records && records == recordsAs) {
        return records->parse(contents, buffer, size);
    }
    return BinaryUnlessRecords(contents, records, buffer, size);
}

bool NameReadsAsBinary(std::string_view name) {
    return &FormatOfName(name) == &kFallback;
}

Result<void> SaveDataFile(const std::string& name, const std::uint8_t* buffer, int size) {
    return FormatOfName(name).write(name, buffer, size);
}

}  // namespace pellam
