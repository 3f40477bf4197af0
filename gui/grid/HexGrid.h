// The hex grid of the main window: the data buffer, 16 bytes a row, with an address column and a
// Shift_JIS dump column, edited cell by cell with uninterrupted hex entry.
//
// Only visible rows are ever formatted, so every operation costs the same for 128 bytes as for
// 131072. A typed value reaches the buffer when its editor closes (selection move, focus loss,
// Return, Tab, commitEdit()), wherever the grid has been scrolled in the meantime.
#pragma once

#include <QTableView>

#include "data/data_buffer.h"

class QKeyEvent;
class QLineEdit;

namespace pellam {

class HexGridModel;

class HexGrid : public QTableView {
    Q_OBJECT

public:
    HexGrid(DataBuffer& buffer, QWidget* parent = nullptr);

    // The active size S of the chip type in bytes (a multiple of 16; 128 at creation). An open
    // edit is committed first; emits checksumChanged.
    void setActiveSize(int bytes);
    int activeSize() const;
    // S / 16 data rows plus the heading row.
    int gridRowCount() const;

    // Call after changing the buffer outside the grid (read, load, clear, dialogs): shows the
    // buffer again and emits checksumChanged. An edit still open is dropped, since the buffer
    // now holds newer data; commit it first with commitEdit() where it should count.
    void refresh();
    // Stores the value of an open editor in the buffer and closes the editor. Call before a
    // command reads the buffer.
    void commitEdit();

    // The edit lock: no editor opens while it is on (an open one is committed).
    void setEditLocked(bool locked);
    bool isEditLocked() const { return editLocked_; }
    // Off while a device command runs: like the lock, but without touching its state.
    void setInputEnabled(bool enabled);
    bool isInputEnabled() const { return inputEnabled_; }

    // The rows do not fit: the window widens to make room for the scroll bar.
    bool hasVerticalScrollBar() const;
    // How much wider than designed the columns are for the font in use: the window widens too.
    int widthBeyondDesign() const { return widthBeyondDesign_; }

    // Selections run from byte to byte in address order, as in any hex editor, not as
    // rectangles of cells.
    struct ByteSpan {
        int start;
        int length;
    };
    // The selected bytes, or the current cell's byte when none is selected.
    ByteSpan selectedBytes() const;
    // The byte of the current cell (the row's first for the address and dump columns).
    int currentAddress() const;
    // Selects the bytes, makes the first one current and scrolls it into view.
    void selectBytes(int start, int length);

signals:
    void checksumChanged(const QString& text);  // "sum=%04X" of the active range
    void bufferEdited();                        // a typed value changed the buffer

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Typing on a cell that takes no input must not jump around the grid.
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The rectangle from the anchor cell to the current one becomes the bytes between them.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void changeEvent(QEvent* event) override;

private:
    bool editorKeyPress(QLineEdit& editor, QKeyEvent& event);
    void editorClicked();
    QLineEdit* openEditor() const;
    void applyEditTriggers();
    void applyColumnWidths();
    int neededWidth(int column, const QString& widestText) const;
    void emitChecksum();
    int addressOf(const QModelIndex& cell) const;
    QItemSelection bytesBetween(int first, int last) const;

    DataBuffer& buffer_;
    HexGridModel* model_;
    bool freshCell_ = true;  // no hex digit typed since the cell was selected
    bool editLocked_ = false;
    bool inputEnabled_ = true;
    int widthBeyondDesign_ = 0;
};

}  // namespace pellam
