#include "grid/HexGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyle>
#include <algorithm>

#include "data/grid_key_press.h"
#include "data/grid_text.h"
#include "grid/HexGridDelegate.h"
#include "grid/HexGridModel.h"

namespace pellam {
namespace {

// The designed widths of the cells' text areas. Qt draws each grid line inside its cell, so a
// column is one pixel wider. A font that needs more (wide digits, a larger size) gets more, so no
// heading or value is ever cut. The dump column, the last, takes whatever the view has left.
constexpr int kGridLineWidth = 1;
constexpr int kAddressColumnWidth = 49 + kGridLineWidth;
constexpr int kByteColumnWidth = 24 + kGridLineWidth;
constexpr int kDumpColumnWidth = 126 + kGridLineWidth;
constexpr int kHeadingPadding = 1;
constexpr int kRowHeight = 14;
constexpr int kFontPixelSize = 13;

QFont GridFont() {
    QFont font;
    font.setFamilies({"MS Gothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "monospace"});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(kFontPixelSize);
    return font;
}

// Every style keeps a heading inside its section's margins, and some cut it there: the
// Windows styles keep four pixels each side, which the designed widths have no room for. The
// headings get the pixel of air the width rule allows, in every style.
class HeadingMarginStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        return metric == PM_HeaderMargin ? kHeadingPadding
                                         : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

HexGrid::HexGrid(DataBuffer& buffer, QWidget* parent)
    : QTableView(parent), buffer_(buffer), model_(new HexGridModel(buffer, this)) {
    setModel(model_);
    setItemDelegate(new HexGridDelegate(
        [this](QLineEdit& editor, QKeyEvent& event) { return editorKeyPress(editor, event); },
        [this] { editorClicked(); }, this));
    setFont(GridFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(ContiguousSelection);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);

    // Fixed sizes everywhere: nothing ever measures the rows, however many there are.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);  // no white band after the dump
    horizontalHeader()->setSectionsClickable(false);
    auto* headingStyle = new HeadingMarginStyle;
    headingStyle->setParent(horizontalHeader());
    horizontalHeader()->setStyle(headingStyle);
    applyColumnWidths();
    applyEditTriggers();

    connect(model_, &HexGridModel::bufferEdited, this, [this] {
        emitChecksum();
        emit bufferEdited();
    });
}

// The width a column needs for its heading and for its widest text in the grid's font. A heading
// is drawn centred and needs a pixel of air on each side (HeadingMarginStyle).
int HexGrid::neededWidth(int column, const QString& widestText) const {
    const int textMargins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const QString heading = model_->headerData(column, Qt::Horizontal).toString();
    return std::max(
               fontMetrics().horizontalAdvance(widestText) + textMargins,
               horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 2 * kHeadingPadding) +
           kGridLineWidth;
}

// The widest hex digit, the widest dump (all single-byte or all double-byte characters), and the
// headings are measured, never the rows, so the cost is the same for every chip size.
void HexGrid::applyColumnWidths() {
    const QFontMetrics metrics = fontMetrics();
    QChar widestDigit = QLatin1Char('0');
    for (QChar digit : QStringLiteral("0123456789ABCDEF")) {
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widestDigit)) {
            widestDigit = digit;
        }
    }
    const int addressWidth =
        std::max(kAddressColumnWidth,
                 neededWidth(kGridAddressColumn, QLatin1Char(' ') + QString(5, widestDigit)));
    horizontalHeader()->resizeSection(kGridAddressColumn, addressWidth);
    int byteWidth = kByteColumnWidth;
    for (int column = kGridFirstByteColumn; column <= kGridLastByteColumn; ++column) {
        byteWidth = std::max(byteWidth, neededWidth(column, QString(2, widestDigit)));
    }
    for (int column = kGridFirstByteColumn; column <= kGridLastByteColumn; ++column) {
        horizontalHeader()->resizeSection(column, byteWidth);
    }
    const int dumpWidth = std::max(
        {kDumpColumnWidth, neededWidth(kGridDumpColumn, QStringLiteral("WWWWWWWW-WWWWWWWW")),
         neededWidth(kGridDumpColumn, QStringLiteral("ああああ-ああああ"))});
    widthBeyondDesign_ = addressWidth - kAddressColumnWidth +
                         kGridBytesPerRow * (byteWidth - kByteColumnWidth) + dumpWidth -
                         kDumpColumnWidth;
}

void HexGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        horizontalHeader()->setFont(font());  // the headings are in the grid's font, as designed
        applyColumnWidths();
    }
}

void HexGrid::setActiveSize(int bytes) {
    commitEdit();
    model_->setActiveSize(bytes);
    applyColumnWidths();
    freshCell_ = true;
    emitChecksum();
}

int HexGrid::activeSize() const {
    return model_->activeSize();
}

int HexGrid::gridRowCount() const {
    return model_->rowCount() + 1;
}

void HexGrid::refresh() {
    if (QLineEdit* editor = openEditor()) {
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    model_->bufferChanged();
    emitChecksum();
}

void HexGrid::commitEdit() {
    if (QLineEdit* editor = openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QLineEdit* HexGrid::openEditor() const {
    return qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
}

void HexGrid::setEditLocked(bool locked) {
    editLocked_ = locked;
    applyEditTriggers();
}

void HexGrid::setInputEnabled(bool enabled) {
    inputEnabled_ = enabled;
    applyEditTriggers();
}

void HexGrid::applyEditTriggers() {
    if (editLocked_ || !inputEnabled_) {
        commitEdit();
        setEditTriggers(NoEditTriggers);
    } else {
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    }
}

bool HexGrid::hasVerticalScrollBar() const {
    return model_->rowCount() * verticalHeader()->defaultSectionSize() > viewport()->height();
}

void HexGrid::emitChecksum() {
    emit checksumChanged(
        QString::fromLatin1(ChecksumText(BufferChecksum(buffer_.data(), model_->activeSize()))));
}

void HexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);  // commits the cell left
    freshCell_ = true;
}

void HexGrid::keyboardSearch(const QString&) {}

// A click chooses the cell to type into, even the current one: the next digit starts its value.
void HexGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    freshCell_ = true;
}

// A click into the cell being typed in keeps what was typed and starts the cell afresh.
void HexGrid::editorClicked() {
    commitEdit();
    freshCell_ = true;
}

int HexGrid::addressOf(const QModelIndex& cell) const {
    const int rowStart = cell.row() * kGridBytesPerRow;
    if (cell.column() == kGridAddressColumn) {
        return rowStart;
    }
    if (cell.column() == kGridDumpColumn) {
        return rowStart + kGridBytesPerRow - 1;
    }
    return rowStart + cell.column() - kGridFirstByteColumn;
}

QItemSelection HexGrid::bytesBetween(int first, int last) const {
    const auto cell = [this](int address) {
        return model_->index(address / kGridBytesPerRow,
                             address % kGridBytesPerRow + kGridFirstByteColumn);
    };
    const int firstRow = first / kGridBytesPerRow;
    const int lastRow = last / kGridBytesPerRow;
    QItemSelection bytes;
    if (firstRow == lastRow) {
        bytes.select(cell(first), cell(last));
        return bytes;
    }
    bytes.select(cell(first), model_->index(firstRow, kGridLastByteColumn));
    if (lastRow - firstRow > 1) {
        bytes.select(model_->index(firstRow + 1, kGridFirstByteColumn),
                     model_->index(lastRow - 1, kGridLastByteColumn));
    }
    bytes.select(model_->index(lastRow, kGridFirstByteColumn), cell(last));
    return bytes;
}

// The view passes the anchor's point first and the current cell's second. A point beyond the
// cells (a drag past the grid's edge) counts as the nearest cell.
void HexGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const auto cellAt = [this](QPoint point) {
        int row = rowAt(point.y());
        if (row < 0) {
            row = point.y() < 0 ? 0 : model_->rowCount() - 1;
        }
        int column = columnAt(point.x());
        if (column < 0) {
            column = point.x() < 0 ? 0 : kGridColumnCount - 1;
        }
        return model_->index(row, column);
    };
    const int from = addressOf(cellAt(rect.topLeft()));
    const int to = addressOf(cellAt(rect.bottomRight()));
    selectionModel()->select(bytesBetween(std::min(from, to), std::max(from, to)), command);
}

HexGrid::ByteSpan HexGrid::selectedBytes() const {
    int first = model_->activeSize();
    int last = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        const int left = std::max(range.left(), kGridFirstByteColumn);
        const int right = std::min(range.right(), kGridLastByteColumn);
        if (left > right) {
            continue;  // the address or dump column alone
        }
        first = std::min(first, range.top() * kGridBytesPerRow + left - kGridFirstByteColumn);
        last = std::max(last, range.bottom() * kGridBytesPerRow + right - kGridFirstByteColumn);
    }
    if (last < first) {
        return {currentAddress(), 1};
    }
    return {first, last - first + 1};
}

int HexGrid::currentAddress() const {
    const QModelIndex cell = currentIndex();
    if (!cell.isValid()) {
        return 0;
    }
    return cell.column() == kGridDumpColumn ? cell.row() * kGridBytesPerRow : addressOf(cell);
}

void HexGrid::selectBytes(int start, int length) {
    const int last = std::min(start + std::max(length, 1), model_->activeSize()) - 1;
    const QModelIndex first =
        model_->index(start / kGridBytesPerRow, start % kGridBytesPerRow + kGridFirstByteColumn);
    setCurrentIndex(first);
    selectionModel()->select(bytesBetween(start, last), QItemSelectionModel::ClearAndSelect);
    scrollTo(first);
}

bool HexGrid::editorKeyPress(QLineEdit& editor, QKeyEvent& event) {
    const QString typed = event.text();
    const bool character =
        typed.size() == 1 && event.key() != Qt::Key_Tab && event.key() != Qt::Key_Backtab &&
        !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QModelIndex cell = currentIndex();
    if (!character || !cell.isValid()) {
        return false;  // navigation, Tab and shortcuts work as in any editor
    }
    // Anything beyond one byte is no hex digit and is refused like codes 128 to 255.
    const int key = std::min<int>(typed.at(0).unicode(), 0xFF);
    const std::string before = editor.text().toStdString();
    const GridKeyResult result =
        GridKeyPress({cell.column(), cell.row() + 1, cell.row() == model_->rowCount() - 1, before,
                      key, freshCell_});
    freshCell_ = result.freshCell;

    if (result.move == GridMove::Stay) {
        if (result.swallowed) {
            return true;
        }
        if (result.key != key) {
            editor.insert(QString(QChar(result.key)));
            return true;
        }
        return false;
    }

    const QModelIndex next = result.move == GridMove::NextColumn
                                 ? cell.siblingAtColumn(cell.column() + 1)
                                 : model_->index(cell.row() + 1, kGridFirstByteColumn);
    setCurrentIndex(next);  // commits and closes this cell's editor
    freshCell_ = result.freshCell;
    // A digit that moved on begins the next cell; a control key ends with the move.
    if (!result.swallowed && result.key > ' ') {
        edit(next);
        if (QLineEdit* nextEditor = openEditor()) {
            nextEditor->insert(QString(QChar(result.key)));
        }
    }
    return true;
}

}  // namespace pellam
