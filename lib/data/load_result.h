// What loading an image file gave, in any of the file formats: the image, or why there is none.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "ui/text_ids.h"

namespace pellam {

class MessageTexts;

// Only a loaded image changes the buffer: a file that fails in any way leaves it as it was, so a
// damaged file never leaves half an image behind.
enum class LoadedImage {
    Whole,          // the whole file
    ExcessLeftOut,  // a binary file longer than the active range: its first bytes were loaded
};

enum class LoadFailure {
    Unreadable,   // the file cannot be read
    Damaged,      // not an image in its format
    RecordText,   // record text under a name that reads as binary
    NoData,       // holds no data byte at all: no image, not an erased one
    BeyondRange,  // records with data at or beyond the active range
};

// Why a file did not load, in the words of the one text table: %1 is the line where the reason
// has one.
struct LoadError {
    LoadFailure failure;
    TextId text;
    std::vector<std::string> arguments;
};

using LoadResult = Result<LoadedImage, LoadError>;

inline Failure<LoadError> LoadFailed(LoadFailure failure, TextId text,
                                     std::vector<std::string> arguments = {}) {
    return Failure<LoadError>{LoadError{failure, text, std::move(arguments)}};
}

// How the front end lets a file be read in another format than its name gives.
enum class ReadAsAdvice { FormatOption, Extension };

// The reason alone, in the run's language: "line 12: checksum 3C, expected 3D".
std::string LoadReasonText(const LoadError& error, const MessageTexts& texts, ReadAsAdvice advice);

// Message 0 with the file's name, and the reason on a second line.
std::string FileReadErrorText(const std::string& name, const LoadError& error,
                              const MessageTexts& texts, ReadAsAdvice advice);

}  // namespace pellam
