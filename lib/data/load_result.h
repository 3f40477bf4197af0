// What loading an image file gave, in any of the file formats.
#pragma once

namespace pellam {

// Only Loaded and ExcessLeftOut change the buffer: a file that fails in any way leaves it as it
// was, so a damaged file never leaves half an image behind.
enum class LoadResult {
    Failed,         // cannot be read, or damaged
    NoData,         // holds no data byte at all: no image, not an erased one
    BeyondRange,    // records with data at or beyond the active range
    Loaded,         // the whole file
    ExcessLeftOut,  // a binary file longer than the active range: its first bytes were loaded
};

inline bool Loaded(LoadResult result) {
    return result == LoadResult::Loaded || result == LoadResult::ExcessLeftOut;
}

}  // namespace pellam
