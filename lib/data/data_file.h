// The image file formats, one entry each, and the choice between them: by the name's extension,
// when loading and saving alike, so that a file's name always tells how to read it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/load_result.h"
#include "ui/text_ids.h"

namespace pellam {

// Everything the program knows of one format: adding a format is adding an entry.
struct ImageFormat {
    std::string_view name;   // as --format names it: "hex"
    std::string_view title;  // as messages name it: "Intel HEX"
    // Lower case, dot included. Names with one of them are in this format; the open dialog
    // lists them.
    std::span<const std::string_view> extensions;
    std::string_view saveSuffix;  // given by the save dialog to a name typed without extension
    TextId openCaption;           // the open dialog's type for these extensions
    TextId saveCaption;           // the save dialog's type for the save suffix
    // Reads the file into buffer[0, size), which changes only when the image loaded.
    LoadResult (*read)(const std::string& name, std::uint8_t* buffer, int size);
    // The same from the file's bytes, already read.
    LoadResult (*parse)(std::string_view contents, std::uint8_t* buffer, int size);
    // Replaces the file as a whole with buffer[0, size), or leaves it as it was.
    Result<void> (*write)(const std::string& name, const std::uint8_t* buffer, int size);
};

// Every format, in the order the file dialogs list them.
std::span<const ImageFormat> ImageFormats();

// The format whose extensions hold the name's, in any letter case; binary for any other
// extension, or none.
const ImageFormat& FormatOfName(std::string_view name);

// The format --format names (either letter case); nothing for an unknown name.
const ImageFormat* FormatNamed(std::string_view name);

// ".hex Intel HEX, ..., any other binary": how a name gives the format, for help and messages.
std::string ExtensionsText();

// Reads the file in the format its name gives into buffer[0, size), which changes only when the
// image loaded. A name that reads as binary must not hold record text: that is refused
// (RecordText) rather than written onto a chip as it stands, unless it is the records of
// recordsAs, which then reads them; recordsAs binary reads any such name as binary. Only a regular
// file is read: a pipe or a device fails before any read, since reading one could wait for ever or
// never end.
LoadResult LoadDataFile(const std::string& name, std::uint8_t* buffer, int size,
                        const ImageFormat* recordsAs = nullptr);

// The same from `contents`, the whole file's bytes read once, so that what is loaded is exactly
// what the caller checked (a CRC-32, say), whatever happens to the file meanwhile.
LoadResult LoadDataBytes(const std::string& name, std::string_view contents, std::uint8_t* buffer,
                         int size, const ImageFormat* recordsAs = nullptr);

// True when the name gives no record format: .bin, .dat, or an extension no format lists.
bool NameReadsAsBinary(std::string_view name);

// Writes buffer[0, size) in the format the name gives.
Result<void> SaveDataFile(const std::string& name, const std::uint8_t* buffer, int size);

}  // namespace pellam
