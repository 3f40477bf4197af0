// Typing into the hex grid: which characters a cell takes and when entry moves on to the next
// cell, so that a run of hex digits fills cell after cell without any other key.
#pragma once

#include <string_view>

namespace pellam {

enum class GridMove {
    Stay,
    NextColumn,          // the next byte column of the same row
    NextRowFirstColumn,  // byte +00 of the next row
};

struct GridKeyInput {
    int column = 0;             // 0 address, 1 to 16 bytes, 17 dump
    int row = 0;                // grid row: 0 is the heading row, data rows start at 1
    bool lastRow = false;       // the current row is the grid's last data row
    std::string_view cellText;  // the cell's text before this key
    int key = 0;                // character code, 0 to 255
    bool freshCell = false;     // no hex digit typed since the cell was selected
};

struct GridKeyResult {
    bool swallowed = false;  // the key is dropped; otherwise `key` goes on to the cell
    int key = 0;             // the key upper-cased
    GridMove move = GridMove::Stay;
    bool freshCell = false;  // the new value of the flag
};

inline constexpr int kBackspaceKey = 8;

GridKeyResult GridKeyPress(const GridKeyInput& input);

}  // namespace pellam
