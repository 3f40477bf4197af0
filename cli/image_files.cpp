#include "image_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "cli_texts.h"
#include "commands.h"
#include "data/data_file.h"
#include "data/file_names.h"
#include "ui/messages.h"

namespace pellam {
namespace {

// The formats as the open dialog lists them, in the run's language.
std::string FormatCaptions() {
    const MessageTexts& texts = CliTexts();
    std::string captions;
    for (const ImageFormat& format : ImageFormats()) {
        captions += (captions.empty()       ? ""
                     : texts.japaneseText() ? "、"
                                            : ", ") +
                    texts.Text(format.openCaption);
    }
    return captions;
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

// The name alone tells a written file's format when it is read again, so a --format against it
// would leave a file that reads as the wrong image; nor is a file read against its name. A file
// read whose name reads as binary is read as --format says when it holds those records.
Result<void> FormatAgrees(const CliOptions& options) {
    const ProgramRequest& request = options.request;
    const ImageFormat* format = FormatNamed(request.format);
    if (format == nullptr) {
        return {};
    }
    const auto mismatch = [&request](const std::string& name) {
        return Fail(Say(TextId::FormatMismatch, {request.format, name, FormatCaptions()}));
    };
    const bool reading = options.command->round == RoundCommand::Read;
    if (!reading && !request.image.empty() && &FormatOfName(request.image) != format &&
        !NameReadsAsBinary(request.image)) {
        return mismatch(request.image);
    }
    const std::string& written = reading ? request.image : options.outputFile;
    if (!written.empty() && &FormatOfName(written) != format) {
        return mismatch(written);
    }
    return {};
}

Result<void> SaveImage(const std::string& name, int chipRow, const DataBuffer& image) {
    return SaveDataFile(name, image.data(), ChipAt(chipRow).size);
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
