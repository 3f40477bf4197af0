/*
 * Presents the data buffer to Qt's table views without keeping a copy: data reads the live bytes
 * whenever a view asks. Edits arrive through setData, which writes the parsed byte straight into
 * the buffer and then signals the views and the program. Changes made by other code go unnoticed
 * here, so that code must call bufferChanged afterwards. Cell and byte address are tied by one
 * formula, row * kGridBytesPerRow + column - 1, so the byte columns must start at column 1.
 */
#include "grid/HexGridModel.h"

#include <QBrush>
#include <QPalette>
#include <algorithm>

#include "data/grid_text.h"

namespace pellam {

HexGridModel::HexGridModel(DataBuffer& buffer, QObject* parent)
    : QAbstractTableModel(parent), buffer_(buffer) {}

void HexGridModel::setActiveSize(int bytes) {
    // Rounds down to whole rows before clamping: with 16 bytes to a row, 100 becomes 96, and 7
    // becomes 0, which the clamp raises to 16.
    bytes = std::clamp(bytes - bytes % kGridBytesPerRow, kGridBytesPerRow, kDataBufferSize);
    if (bytes == activeSize_) {
        return;
    }
    // A reset makes views drop their selection and any open editor, so it is worth avoiding when
    // the size stays the same.
    beginResetModel();
    activeSize_ = bytes;
    endResetModel();
}

void HexGridModel::bufferChanged() {
    // The active size is at least one row, so the bottom right index is always a valid one.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kGridColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

int HexGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no rows beneath them.
    return parent.isValid() ? 0 : activeSize_ / kGridBytesPerRow;
}

int HexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kGridColumnCount;
}

bool HexGridModel::isByteColumn(int column) {
    return column >= kGridFirstByteColumn && column <= kGridLastByteColumn;
}

QVariant HexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column == kGridAddressColumn) {
                return QString::fromLatin1(GridAddressText(row * kGridBytesPerRow));
            }
            if (column == kGridDumpColumn) {
                return QString::fromStdString(
                    GridDumpDisplay(buffer_.data() + row * kGridBytesPerRow));
            }
            // Row 2, column 5 gives 2 * 16 + 5 - 1 = 36, the byte at 0x24 under heading +04.
            return QString::fromLatin1(GridByteText(
                buffer_[static_cast<std::size_t>(row * kGridBytesPerRow + column - 1)]));
        case Qt::BackgroundRole:
            // The address column reads as a fixed heading column.
            if (column == kGridAddressColumn) {
                return QBrush(QPalette().color(QPalette::Button));
            }
            return {};
        case Qt::ForegroundRole:
            if (column == kGridAddressColumn) {
                return QBrush(QPalette().color(QPalette::ButtonText));
            }
            return {};
        default:
            return {};
    }
}

QVariant HexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kGridColumnCount) {
        return {};
    }
    return QString::fromLatin1(GridHeaderText(section));
}

Qt::ItemFlags HexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == kGridAddressColumn) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags cell = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return isByteColumn(index.column()) ? cell | Qt::ItemIsEditable : cell;
}

bool HexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isByteColumn(index.column())) {
        return false;
    }
    const auto address =
        static_cast<std::size_t>(index.row() * kGridBytesPerRow + index.column() - 1);
    const std::uint8_t previous = buffer_[address];
    buffer_[address] = ParseGridCell(value.toString().toStdString(), previous);
    // Redraw even an unchanged byte, so "7" shows as "07".
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // The dump shows the same byte, so it is redrawn too. Committing an editor without changing
    // the value does not count as an edit.
    if (buffer_[address] != previous) {
        emit dataChanged(this->index(index.row(), kGridDumpColumn),
                         this->index(index.row(), kGridDumpColumn), {Qt::DisplayRole});
        emit bufferEdited();
    }
    return true;
}

}  // namespace pellam
