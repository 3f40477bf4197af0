#include "grid/HexGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "data/grid_key_press.h"
#include "data/grid_text.h"
#include "grid/HexGridDelegate.h"
#include "grid/HexGridModel.h"

namespace pellam {
namespace {

// The widths of the cells' text areas. Qt draws each grid line inside its cell, so a column is
// one pixel wider. The dump column, the last, takes whatever the view has left.
constexpr int kGridLineWidth = 1;
constexpr int kAddressColumnWidth = 49 + kGridLineWidth;
constexpr int kByteColumnWidth = 24 + kGridLineWidth;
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

}  // namespace

HexGrid::HexGrid(DataBuffer& buffer, QWidget* parent)
    : QTableView(parent), buffer_(buffer), model_(new HexGridModel(buffer, this)) {
    setModel(model_);
    setItemDelegate(new HexGridDelegate(
        [this](QLineEdit& editor, QKeyEvent& event) { return editorKeyPress(editor, event); },
        this));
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
    applyColumnWidths();
    applyEditTriggers();

    connect(model_, &HexGridModel::bufferEdited, this, [this] {
        emitChecksum();
        emit bufferEdited();
    });
}

void HexGrid::applyColumnWidths() {
    horizontalHeader()->resizeSection(kGridAddressColumn, kAddressColumnWidth);
    for (int column = kGridFirstByteColumn; column <= kGridLastByteColumn; ++column) {
        horizontalHeader()->resizeSection(column, kByteColumnWidth);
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
