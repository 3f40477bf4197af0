/*
 * Decides, without touching the grid, what one key does: whether it is dropped, where entry moves
 * and whether the cell still counts as fresh. The caller hands the returned freshCell back with
 * the next key, so typing A, B, C puts AB in one cell and moves on at C.
 */
#include "data/grid_key_press.h"

#include "data/grid_text.h"

namespace pellam {
namespace {

bool IsHexDigitOrControl(int key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || (key >= 0 && key < 32);
}

int UpperCase(int key) {
    return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

}  // namespace

GridKeyResult GridKeyPress(const GridKeyInput& input) {
    GridKeyResult result;
    result.key = UpperCase(input.key);
    result.freshCell = input.freshCell;

    const bool dataCell = input.row > 0 && input.column >= kGridFirstByteColumn &&
                          input.column <= kGridLastByteColumn;
    if (!dataCell) {
        result.swallowed = true;
        return result;
    }
    // Tested on the upper-cased key, so 'a' to 'f' pass as well.
    result.swallowed = !IsHexDigitOrControl(result.key);

    // A full cell moves entry on; the key that found it full begins the next cell.
    const bool advance =
        input.cellText.size() >= 2 && result.key != kBackspaceKey && !input.freshCell;
    if (!advance) {
        // Control keys leave the flag alone; only an accepted digit ends freshness.
        if (!result.swallowed && result.key > 32) {
            result.freshCell = false;
        }
        return result;
    }
    if (input.column < kGridLastByteColumn) {
        result.move = GridMove::NextColumn;
        result.freshCell = true;
    } else if (!input.lastRow) {
        result.move = GridMove::NextRowFirstColumn;
        result.freshCell = true;
    } else {
        // The last byte of the last row is full and has no next cell, so the key is dropped.
        result.swallowed = true;
        result.freshCell = false;
    }
    return result;
}

}  // namespace pellam
