#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTest>
#include <algorithm>
#include <set>

#include "grid/HexGrid.h"

namespace pellam {
namespace {

class HexGridTest : public testing::Test {
protected:
    void SetUp() override {
        buffer.fill(0xFF);
        grid.resize(600, 300);
        grid.setActiveSize(256);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    QModelIndex cell(int row, int column) const { return grid.model()->index(row, column); }
    std::string text(int row, int column) const {
        return cell(row, column).data().toString().toStdString();
    }

    void select(int row, int column) {
        grid.setCurrentIndex({});  // a fresh selection even of the cell already current
        grid.setCurrentIndex(cell(row, column));
        grid.setFocus();
    }
    // Keys go wherever the focus is, as a user's would: the grid, then the cell's editor.
    // '\b', '\r' and '\t' stand for Backspace, Return and Tab.
    void type(const std::string& keys) {
        for (char key : keys) {
            switch (key) {
                case '\b':
                    press(Qt::Key_Backspace);
                    break;
                case '\r':
                    press(Qt::Key_Return);
                    break;
                case '\t':
                    press(Qt::Key_Tab);
                    break;
                default:
                    QTest::keyClick(QApplication::focusWidget(), key);
            }
        }
    }
    // Return and Escape close an editor through a queued call.
    void press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    QLineEdit* editor() const {
        return qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    }
    std::pair<int, int> current() const {
        return {grid.currentIndex().row(), grid.currentIndex().column()};
    }

    DataBuffer buffer{};
    HexGrid grid{buffer};
};

TEST_F(HexGridTest, FirstStartShowsTheErasedBuffer) {
    QSignalSpy checksums(&grid, &HexGrid::checksumChanged);
    grid.refresh();
    ASSERT_EQ(checksums.count(), 1);
    EXPECT_EQ(checksums.at(0).at(0).toString().toStdString(), "sum=FF00");

    EXPECT_EQ(grid.gridRowCount(), 17);
    ASSERT_EQ(grid.model()->columnCount(), 18);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Address");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "+00");
    EXPECT_EQ(grid.model()->headerData(16, Qt::Horizontal).toString(), "+0F");
    EXPECT_EQ(grid.model()->headerData(17, Qt::Horizontal).toString(), "Dump Data");
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(text(row, 0), QString::asprintf(" %05X", row * 16).toStdString());
        for (int column = 1; column <= 16; ++column) {
            EXPECT_EQ(text(row, column), "FF");
        }
        EXPECT_EQ(text(row, 17), "........-........");
    }
    EXPECT_EQ(text(15, 0), " 000F0");

    // Each a pixel wider than its text area, for the grid line Qt draws inside the cell.
    EXPECT_EQ(grid.columnWidth(0), 50);
    EXPECT_EQ(grid.columnWidth(1), 25);
    EXPECT_EQ(grid.columnWidth(16), 25);
    EXPECT_GE(grid.columnWidth(17), 127);
    EXPECT_EQ(grid.rowHeight(0), 14);
    EXPECT_EQ(grid.rowHeight(15), 14);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(HexGridTest, ChipSizesSetRowsAndChecksumWithoutTouchingTheBuffer) {
    struct Case {
        int bytes;
        int gridRows;
        const char* checksum;
        bool scrollBar;
    };
    const Case cases[] = {
        {128, 9, "sum=7F80", false},
        {131072, 8193, "sum=FF01", true},  // counts the byte above 64 KiB
        {256, 17, "sum=FF00", false},
    };
    buffer[0x10000] = 0x00;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QSignalSpy checksums(&grid, &HexGrid::checksumChanged);
        grid.setActiveSize(c.bytes);
        EXPECT_EQ(grid.gridRowCount(), c.gridRows);
        ASSERT_EQ(checksums.count(), 1);
        EXPECT_EQ(checksums.at(0).at(0).toString().toStdString(), c.checksum);
        EXPECT_EQ(grid.hasVerticalScrollBar(), c.scrollBar);
        QCoreApplication::processEvents();  // the scroll bar comes or goes
        EXPECT_EQ(grid.columnViewportPosition(17) + grid.columnWidth(17), grid.viewport()->width())
            << "the dump column fills the grid";
    }
    EXPECT_EQ(buffer[0x10000], 0x00);
}

TEST_F(HexGridTest, ModelPassesTheItemModelChecks) {
    QStringList problems;
    static QStringList* sink = nullptr;
    sink = &problems;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                sink->append(msg);
            }
        });
    {
        QAbstractItemModelTester tester(grid.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        grid.setActiveSize(128);
        grid.setActiveSize(131072);
        select(3, 4);
        type("7");
        press(Qt::Key_Return);
        grid.refresh();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    EXPECT_EQ(buffer[3 * 16 + 3], 0x07);
}

TEST_F(HexGridTest, ThreeDigitsInTheLastColumnFillOneCellAndBeginTheNextRow) {
    QSignalSpy edits(&grid, &HexGrid::bufferEdited);
    QSignalSpy checksums(&grid, &HexGrid::checksumChanged);
    select(0, 16);
    type("123");
    EXPECT_EQ(current(), std::make_pair(1, 1));
    EXPECT_EQ(buffer[0x0F], 0x12);
    EXPECT_EQ(text(0, 16), "12");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "3");
    EXPECT_EQ(buffer[0x10], 0xFF);  // not yet committed

    press(Qt::Key_Return);
    EXPECT_EQ(buffer[0x10], 0x03);
    EXPECT_EQ(text(1, 1), "03");
    EXPECT_EQ(edits.count(), 2);
    EXPECT_EQ(checksums.count(), 2);
    EXPECT_EQ(checksums.last().at(0).toString().toStdString(),
              QString::asprintf("sum=%04X", 0xFF00 - 0xFF + 0x12 - 0xFF + 0x03).toStdString());
}

TEST_F(HexGridTest, TypingFollowsTheEntryRules) {
    struct Case {
        const char* name;
        int row;
        int column;
        std::string keys;
        std::pair<int, int> current;
        std::vector<std::pair<int, int>> bytes;  // address, value
        const char* editorText;                  // nullptr: no editor open
    };
    // clang-format off
    const Case cases[] = {
        {"1,2,3 in +0F", 0, 16, "123", {1, 1}, {{0x0F, 0x12}, {0x10, 0xFF}}, "3"},
        {"1,2,G in +0F", 0, 16, "12G", {1, 1}, {{0x0F, 0x12}, {0x10, 0xFF}}, nullptr},
        {"the last cell stays", 15, 16, "123", {15, 16}, {{0xFF, 0xFF}}, "12"},
        {"entry runs on", 0, 14, "11223344", {1, 1},
         {{0x0D, 0x11}, {0x0E, 0x22}, {0x0F, 0x33}, {0x10, 0xFF}}, "44"},
        {"lower case, and return in a full cell moves on", 0, 1, "ab\r", {0, 2}, {{0x00, 0xAB}},
         nullptr},
        {"non-hex keys are dropped", 0, 1, "x 1\r", {0, 1}, {{0x00, 0x01}}, nullptr},
        {"backspace never moves", 0, 1, "12\b\b3\r", {0, 1}, {{0x00, 0x03}}, nullptr},
        {"an emptied cell keeps its byte", 0, 1, "\b\r", {0, 1}, {{0x00, 0xFF}}, nullptr},
        {"tab moves to the next cell", 0, 1, "5\t6\r", {0, 2}, {{0x00, 0x05}, {0x01, 0x06}},
         nullptr},
        {"the dump column takes nothing", 0, 17, "41", {0, 17}, {}, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.commitEdit();
        buffer.fill(0xFF);
        grid.refresh();
        select(c.row, c.column);
        type(c.keys);
        EXPECT_EQ(current(), c.current);
        for (const auto& [address, value] : c.bytes) {
            EXPECT_EQ(buffer[address], value) << "at " << address;
        }
        if (c.bytes.empty()) {
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xFF), kDataBufferSize);
        }
        const QLineEdit* open = editor();
        EXPECT_EQ(open ? open->text().toStdString() : "(none)",
                  c.editorText ? c.editorText : "(none)");
    }
}

TEST_F(HexGridTest, EditLockAndTheCommandGuardOpenNoEditor) {
    select(0, 1);
    type("4");
    grid.setEditLocked(true);  // the value typed so far is kept
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(buffer[0], 0x04);

    select(0, 2);
    type("12");
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell(0, 2)).center());
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(buffer[1], 0xFF);

    grid.setEditLocked(false);
    grid.setInputEnabled(false);
    select(0, 2);
    type("12");
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(buffer[1], 0xFF);
    EXPECT_FALSE(grid.isEditLocked());

    grid.setInputEnabled(true);
    select(0, 2);
    type("12\r");
    EXPECT_EQ(buffer[1], 0x12);
}

TEST_F(HexGridTest, AnEditSurvivesScrollingItOutOfView) {
    grid.setActiveSize(kDataBufferSize);
    select(0, 1);
    type("5A");
    QScrollBar* scrollBar = grid.verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    QCoreApplication::processEvents();
    ASSERT_FALSE(grid.viewport()->rect().intersects(grid.visualRect(cell(0, 1))));

    const QModelIndex far = grid.indexAt(grid.viewport()->rect().center());
    ASSERT_GT(far.row(), 8000);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(far).center());
    EXPECT_EQ(current(), std::make_pair(far.row(), far.column()));
    EXPECT_EQ(buffer[0], 0x5A);

    scrollBar->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(0, 1), "5A");
}

TEST_F(HexGridTest, RefreshShowsTheBufferAndDropsAnEditMadeBeforeIt) {
    select(0, 1);
    type("12");
    buffer.fill(0x00);  // as a clear or a load would
    QSignalSpy checksums(&grid, &HexGrid::checksumChanged);
    grid.refresh();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(0, 1), "00");
    EXPECT_EQ(text(15, 16), "00");
    ASSERT_EQ(checksums.count(), 1);
    EXPECT_EQ(checksums.at(0).at(0).toString().toStdString(), "sum=0000");
    select(1, 1);
    EXPECT_EQ(buffer[0], 0x00);
}

TEST_F(HexGridTest, DumpDecodesShiftJis) {
    const std::uint8_t row[16] = {0x82, 0xA0, 0xB1, 0x41, 0x1F, 0x20, 0x7E, 0xFB,
                                  0x00, 0xFC, 0xFD, 0xFE, 0xFF, 0xDF, 0x30, 0x39};
    std::copy(std::begin(row), std::end(row), buffer.begin());
    buffer[0x1F] = 0x82;  // a lead byte ending a row pairs with nothing of the next row
    buffer[0x20] = 0xA0;
    const std::uint8_t undefinedPairs[] = {0x85, 0x86, 0xEB, 0xEC};
    std::copy(std::begin(undefinedPairs), std::end(undefinedPairs), buffer.begin() + 0x38);
    grid.refresh();
    // 0xFB is a lead byte; with '-' after it, it cannot be shown and stays a dot.
    EXPECT_EQ(text(0, 17), "あｱA. ~.-.....ﾟ09");
    EXPECT_EQ(text(1, 17), "........-........");
    EXPECT_EQ(text(2, 17), "........-........");
    EXPECT_EQ(text(3, 17), "........-・・....") << "an undefined pair shows as one wide dot";

    // The user-defined pairs have only private-use code points, which no font draws.
    const std::uint8_t userDefined[] = {0xF0, 0x40, 0xF5, 0x9F, 0xF9, 0x40, 0xEF, 0x40};
    std::copy(std::begin(userDefined), std::end(userDefined), buffer.begin() + 0x40);
    grid.refresh();
    EXPECT_EQ(text(4, 17), "・・・・-........");
}

// A click chooses the cell to type into, also the cell just typed in: the digits that follow
// begin its value instead of moving on to the next cell.
TEST_F(HexGridTest, ClickingTheCellJustTypedInTypesIntoItAgain) {
    const auto clickCell = [this](int row, int column) {
        const QPoint centre = grid.visualRect(cell(row, column)).center();
        QWidget* target = grid.viewport()->childAt(centre);  // the open editor covers its cell
        if (!target) {
            target = grid.viewport();
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid.viewport(), centre));
        QCoreApplication::processEvents();
    };
    struct Case {
        const char* typedBefore;  // '\r' closes the editor before the click
        std::uint8_t firstByte;
    };
    const Case cases[] = {{"12", 0x34}, {"12\r", 0x34}, {"1", 0x34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedBefore);
        buffer.fill(0xFF);
        grid.refresh();
        select(0, 1);
        type(c.typedBefore);
        clickCell(0, 1);
        type("34");
        grid.commitEdit();
        EXPECT_EQ(buffer[0], c.firstByte);
        EXPECT_EQ(buffer[1], 0xFF) << "nothing went to the next cell";
        EXPECT_EQ(current(), std::make_pair(0, 1));
    }
}

// Headings and values are never cut, whatever the width of the font's digits or the style's
// header margins: the columns grow from their designed widths as the font needs.
TEST_F(HexGridTest, EveryHeadingFitsItsSectionWithWideDigits) {
    // A heading is drawn centred in its section and cut at the style's margins inside it.
    const auto fits = [](const HexGrid& grid, const char* what) {
        SCOPED_TRACE(what);
        QHeaderView& header = *grid.horizontalHeader();
        for (int column = 0; column < 18; ++column) {
            const QString heading = grid.model()->headerData(column, Qt::Horizontal).toString();
            QStyleOptionHeader section;
            section.initFrom(&header);
            section.rect = QRect(0, 0, header.sectionSize(column), header.height());
            const QRect label =
                header.style()->subElementRect(QStyle::SE_HeaderLabel, &section, &header);
            EXPECT_LE(header.fontMetrics().horizontalAdvance(heading), label.width())
                << heading.toStdString();
        }
        for (const char* shown : {" 000F0", "BB", "DD"}) {
            const QString value = QString::fromLatin1(shown);
            const int column = value.size() > 2 ? 0 : 1;
            EXPECT_LT(grid.fontMetrics().horizontalAdvance(value), grid.columnWidth(column))
                << value.toStdString();
        }
    };
    fits(grid, "designed");
    EXPECT_EQ(grid.columnWidth(1), 25) << "the designed width where the font fits it";

    {
        // The Windows style's header margins are twice Fusion's.
        const QString usual = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Windows"));
        DataBuffer buffer{};
        const HexGrid windowsGrid(buffer);
        fits(windowsGrid, "Windows style");
        QApplication::setStyle(usual);
    }

    QFont wide(QStringLiteral("DejaVu Sans"));  // proportional, with wide digits
    wide.setPixelSize(16);
    grid.setFont(wide);
    ASSERT_GE(grid.fontMetrics().horizontalAdvance(QStringLiteral("+0C")), 25)
        << "the font would cut the designed column";
    fits(grid, "DejaVu Sans 16 px");
}

// The leftmost column of `image` inside `area` that holds a dark pixel: where drawn text begins.
int FirstInkColumn(const QImage& image, const QRect& area) {
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                return x;
            }
        }
    }
    return -1;
}

// Typing into a cell must not make its digits jump sideways.
TEST_F(HexGridTest, EditorTextLinesUpWithTheCellText) {
    buffer[0x21] = 0x40;
    grid.refresh();
    const QModelIndex index = cell(2, 2);
    const QRect rect = grid.visualRect(index);
    const int cellInk = FirstInkColumn(grid.viewport()->grab().toImage(), rect);
    ASSERT_GE(cellInk, rect.left());

    select(2, 2);
    grid.edit(index);
    ASSERT_NE(editor(), nullptr);
    editor()->deselect();
    editor()->setCursorPosition(editor()->text().size());  // the cursor after the digits
    const QImage edited = editor()->grab().toImage();
    const int editorInk = FirstInkColumn(edited, edited.rect()) + editor()->geometry().left();
    EXPECT_EQ(editorInk, cellInk);
}

// Hands everything to the grid's own delegate and notes each row it is asked to measure or paint.
class RowCountingDelegate : public QAbstractItemDelegate {
public:
    explicit RowCountingDelegate(QAbstractItemDelegate& inner) : inner_(inner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        rows.insert(index.row());
        inner_.paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        rows.insert(index.row());
        return inner_.sizeHint(option, index);
    }

    mutable std::set<int> rows;

private:
    QAbstractItemDelegate& inner_;
};

// Nothing may walk all rows: a grid of 8193 rows that repaints, scrolls to 20 places and moves its
// selection about only ever measures or paints the rows it shows there. Measuring every row made
// it some 40 times slower.
TEST_F(HexGridTest, WorkFollowsTheVisibleRowsNotTheChipSize) {
    QAbstractItemDelegate* own = grid.itemDelegate();
    RowCountingDelegate counting(*own);
    grid.setItemDelegate(&counting);
    grid.setActiveSize(kDataBufferSize);
    const int rows = grid.model()->rowCount();
    constexpr int kPlaces = 20;
    for (int i = 0; i < kPlaces; ++i) {
        grid.refresh();
        grid.verticalScrollBar()->setValue(i * 397 % (grid.verticalScrollBar()->maximum() + 1));
        grid.setCurrentIndex(cell(i * 409 % rows, 1 + i % 16));
        grid.viewport()->repaint();
    }
    grid.setItemDelegate(own);
    const int shown = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize() + 2;
    EXPECT_GE(counting.rows.size(), static_cast<std::size_t>(shown));  // it did paint
    // Each place may show two views: where the scroll bar put it and where the current cell is.
    EXPECT_LE(counting.rows.size(), static_cast<std::size_t>(2 * kPlaces * shown)) << "of " << rows;
}

}  // namespace
}  // namespace pellam
