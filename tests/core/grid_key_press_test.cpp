/*
 * Checks the rule that lets bytes be typed into the grid without a pause: two digits fill a cell,
 * and the third moves on and becomes the first digit of the next cell. GridKeyPress decides from
 * the cell's position, its text before the key and the fresh-cell flag, and returns what to do
 * with the key, where to move and the flag's new value. The caller must hand that flag back with
 * the next key. Single decisions are checked from a table, then whole key sequences run through a
 * small model of the cell editor.
 */
#include "data/grid_key_press.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

// Column 0 holds the address, columns 1 to 16 the bytes +00 to +0F, and column 17 the dump.
constexpr int kLastByteColumn = 16;
constexpr int kDumpColumn = 17;

// Moving and swallowing are independent results: a third key 'G' leaves the full cell and is still
// dropped. A move sets the flag for the cell being entered, an accepted digit clears it, and a
// dropped key without a move leaves it as it was.
TEST(GridKeyPress, SingleKeys) {
    struct Case {
        const char* name;
        GridKeyInput input;
        GridKeyResult expected;
    };
    // input: column, row, lastRow, text before the key, key, FreshCell
    const Case cases[] = {
        {"first digit into a fresh cell",
         {16, 1, false, "FF", '1', true},
         {false, '1', GridMove::Stay, false}},
        {"second digit", {16, 1, false, "1", '2', false}, {false, '2', GridMove::Stay, false}},
        {"third digit in +0F moves to the next row",
         {16, 1, false, "12", '3', false},
         {false, '3', GridMove::NextRowFirstColumn, true}},
        {"third digit elsewhere moves to the next column",
         {5, 3, false, "12", '3', false},
         {false, '3', GridMove::NextColumn, true}},
        {"a non-hex third key still moves but is dropped",
         {16, 1, false, "12", 'G', false},
         {true, 'G', GridMove::NextRowFirstColumn, true}},
        {"the last cell of the grid refuses to move",
         {16, 9, true, "12", '3', false},
         {true, '3', GridMove::Stay, false}},
        {"a fresh cell's own text never moves on",
         {16, 1, false, "FF", '3', true},
         {false, '3', GridMove::Stay, false}},
        {"lower case is upper-cased",
         {1, 1, false, "FF", 'a', true},
         {false, 'A', GridMove::Stay, false}},
        {"a letter beyond F is dropped",
         {1, 1, false, "FF", 'g', true},
         {true, 'G', GridMove::Stay, true}},
        {"a blank is dropped", {1, 1, false, "F", ' ', false}, {true, ' ', GridMove::Stay, false}},
        {"backspace in a full cell stays",
         {1, 1, false, "12", kBackspaceKey, false},
         {false, kBackspaceKey, GridMove::Stay, false}},
        {"backspace leaves the flag alone",
         {1, 1, false, "12", kBackspaceKey, true},
         {false, kBackspaceKey, GridMove::Stay, true}},
        {"return in a full cell moves on",
         {1, 1, false, "12", 13, false},
         {false, 13, GridMove::NextColumn, true}},
        {"return in a short cell stays and leaves the flag",
         {1, 1, false, "1", 13, true},
         {false, 13, GridMove::Stay, true}},
        {"codes above 127 are dropped",
         {1, 1, false, "FF", 0xB1, true},
         {true, 0xB1, GridMove::Stay, true}},
        {"the dump column takes nothing",
         {kDumpColumn, 1, false, "........-........", '1', false},
         {true, '1', GridMove::Stay, false}},
        {"the address column takes nothing",
         {0, 1, false, " 00000", '1', false},
         {true, '1', GridMove::Stay, false}},
        {"the heading row takes nothing",
         {3, 0, false, "+02", '1', false},
         {true, '1', GridMove::Stay, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridKeyResult result = GridKeyPress(c.input);
        EXPECT_EQ(result.swallowed, c.expected.swallowed);
        // The key is compared even when swallowed, so upper-casing is expected to come before the
        // hex check: 'g' is reported as 'G'.
        EXPECT_EQ(result.key, c.expected.key);
        EXPECT_EQ(result.move, c.expected.move);
        EXPECT_EQ(result.freshCell, c.expected.freshCell);
    }
}

// A cell's editor as the grid runs it: text selected on opening, so the first key replaces it.
struct TypedCell {
    int column = 1;
    int row = 1;
    std::string text = "FF";
    // Selection and the flag do different jobs. Selection makes the next character replace the
    // text; freshCell tells GridKeyPress that the two characters of "FF" were not typed, so they
    // do not count as a full cell.
    bool selected = true;
    bool freshCell = true;
    std::string committed;

    // Meant for printable keys, since whatever is not swallowed is added to the text as a
    // character. The move must come before the insertion, because the key that triggers it belongs
    // to the new cell.
    void Type(int key, bool lastRow = false) {
        const GridKeyResult result = GridKeyPress({column, row, lastRow, text, key, freshCell});
        freshCell = result.freshCell;
        if (result.move != GridMove::Stay) {
            // Saved before the text is reset; it holds just the cell left last.
            committed = text;
            column = result.move == GridMove::NextColumn ? column + 1 : 1;
            row += result.move == GridMove::NextRowFirstColumn ? 1 : 0;
            text = "FF";
            selected = true;
        }
        // Checked apart from the move, so a dropped third key still opens the next cell but leaves
        // its "FF" in place.
        if (!result.swallowed) {
            text = selected ? std::string(1, static_cast<char>(result.key))
                            : text + static_cast<char>(result.key);
            selected = false;
        }
    }
};

// At column 16, '1' replaces "FF", '2' completes "12", and '3' commits it and starts row 2, column
// 1 with "3".
TEST(GridKeyPress, UninterruptedEntryFillsCellAfterCell) {
    TypedCell cell;
    cell.column = kLastByteColumn;
    for (char key : std::string("123")) {
        cell.Type(key);
    }
    EXPECT_EQ(cell.committed, "12");
    EXPECT_EQ(cell.column, 1);
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.text, "3");

    // '4' completes "34", '5' commits it and opens column 2, '6' completes "56", and '7' commits
    // that and opens column 3.
    for (char key : std::string("4567")) {
        cell.Type(key);
    }
    EXPECT_EQ(cell.committed, "56");
    EXPECT_EQ(cell.column, 3);
    EXPECT_EQ(cell.text, "7");
}

TEST(GridKeyPress, ANonHexThirdKeyMovesButLeavesTheNextCell) {
    TypedCell cell;
    cell.column = kLastByteColumn;
    for (char key : std::string("12G")) {
        cell.Type(key);
    }
    EXPECT_EQ(cell.committed, "12");
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.text, "FF");
    // Still fresh, so the next digit counts as the first one and replaces "FF" instead of moving
    // on again.
    EXPECT_TRUE(cell.freshCell);
}

}  // namespace
}  // namespace pellam
