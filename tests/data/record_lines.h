// Helpers of the record-text tests: bytes as hex digits, and a written file's lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_buffer.h"
#include "data/load_result.h"
#include "ui/messages.h"

namespace pellam {

inline std::string HexByte(int value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// The lines of `text`, each of which must end with CR LF.
inline std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// What a load gave, in words a table of cases can hold: "loaded", "excess left out", or the
// failure's kind and its reason as the CLI gives it in English ("damaged: line 2: checksum 43,
// expected 42").
inline std::string Outcome(const LoadResult& result) {
    if (result) {
        return *result == LoadedImage::Whole ? "loaded" : "excess left out";
    }
    const char* kind = "";
    switch (result.error().failure) {
        case LoadFailure::Unreadable:
            kind = "unreadable";
            break;
        case LoadFailure::Damaged:
            kind = "damaged";
            break;
        case LoadFailure::RecordText:
            kind = "record text";
            break;
        case LoadFailure::NoData:
            kind = "no data";
            break;
        case LoadFailure::BeyondRange:
            kind = "beyond";
            break;
    }
    return std::string(kind) + ": " +
           LoadReasonText(result.error(), MessageTexts(false), ReadAsAdvice::FormatOption);
}

// Images of each size, written by `format` and read back by `parse`, come back unchanged, and
// nothing is stored beyond the size.
template <typename Parse, typename Format>
void ExpectImagesReadBack(Parse parse, Format format, std::initializer_list<int> sizes) {
    for (const int size : sizes) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> image(kDataBufferSize);
        for (int i = 0; i < kDataBufferSize; ++i) {
            image[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        std::vector<std::uint8_t> loaded(kDataBufferSize, 0x00);
        EXPECT_EQ(Outcome(parse(format(image.data(), size), loaded.data(), size)), "loaded");
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + size, loaded.begin()));
        EXPECT_TRUE(std::all_of(loaded.begin() + size, loaded.end(),
                                [](std::uint8_t byte) { return byte == 0x00; }));
    }
}

}  // namespace pellam
