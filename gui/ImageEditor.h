// The Edit menu over the image: undo and redo of every change, copy and paste as hex text, fill,
// find and go to an address; the same items in the grid's right-click menu, and the selected
// range with its sum and CRC-32 in the status bar's first panel.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ImageHistory.h"
#include "data/byte_search.h"
#include "data/data_buffer.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace pellam {

class HexGrid;
class TFillForm;
class TFindForm;
class UserInterface;

// What the editor works on, and how it reaches the user.
struct ImageEditorLinks {
    QWidget& window;  // the dialogs' parent
    HexGrid& grid;
    DataBuffer& buffer;
    UserInterface& ui;  // message boxes and the status text
    std::function<QString()> statusText;
    std::function<void(int messageId)> showMessage;  // one of the program's message texts
};

class ImageEditor : public QObject {
    Q_OBJECT

public:
    explicit ImageEditor(ImageEditorLinks links, QObject* parent);

    ImageHistory& history() { return history_; }
    // The Edit menu, put into the bar before `before`.
    QMenu* addMenu(QMenuBar& bar, QAction* before);
    // Paste and fill follow the edit lock; undo and redo stay available.
    void setEditLocked(bool locked);
    // The items that change the image, off while a device command runs.
    QList<QAction*> imageChangingActions() const;

    QAction *mnUndo, *mnRedo, *mnCopy, *mnPaste, *mnFill, *mnFind, *mnFindNext, *mnFindPrevious,
        *mnGoTo;
    TFindForm* FindForm;
    TFillForm* FillForm;

private:
    int chipSize() const;
    // The grid takes changes now: no edit lock, and no device command running.
    bool imageEditable() const;

    void undo();
    void redo();
    void copy();
    void paste();
    void fill();
    // The fill the dialog's fields ask for; nothing when it does not lie inside the chip.
    struct FillRequest {
        int start;
        int length;
        std::uint8_t value;
    };
    std::optional<FillRequest> fillRequest() const;
    void openFind();
    void findNext();
    void findPrevious();
    void findAgain(SearchDirection direction);
    void search(SearchDirection direction);
    std::optional<std::vector<std::uint8_t>> searchPattern();
    void goTo();
    void showSelection();
    void followImage();
    QString selectionText() const;

    ImageEditorLinks links_;
    ImageHistory history_;
    QList<QAction*> menuItems_;  // the Edit menu's, in order, with its separators
    QString shownSelection_;     // the selection text last put into the status panel
};

}  // namespace pellam
