/*
 * Carries out edits, searches and jumps on the image shown in the hex grid, and offers them as
 * actions shared by the grid's context menu and a menu of the menu bar. Undo, redo, copy, paste
 * and fill first commit a cell still being edited. Paste and fill then write the buffer directly,
 * refresh the grid and select the bytes written, while the history records the step. Selecting a
 * range puts its checksums in the status bar, and that text is replaced or removed only as long as
 * it still stands there.
 */
#include "ImageEditor.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "FillFrm.h"
#include "FindFrm.h"
#include "data/code_page_932.h"
#include "data/hex_bytes.h"
#include "dialogs/address_range.h"
#include "grid/HexGrid.h"
#include "ui/messages.h"
#include "ui/ports.h"

namespace pellam {
namespace {

QAction* Separator(QObject* parent) {
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
}

// An input dialog that stays open, with what was typed, while its check refuses the text.
class CheckedInputDialog : public QInputDialog {
public:
    CheckedInputDialog(QWidget* parent, std::function<bool(const QString&)> check)
        : QInputDialog(parent), check_(std::move(check)) {}

    void done(int result) override {
        // Cancel skips the check, so the user can leave with any text in the field.
        if (result == Accepted && !check_(textValue())) {
            return;
        }
        QInputDialog::done(result);
    }

private:
    std::function<bool(const QString&)> check_;
};

}  // namespace

// history_ takes the buffer from the member links_, since the parameter has been moved from by
// then; links_ must therefore be declared before history_ in the class.
ImageEditor::ImageEditor(ImageEditorLinks links, QObject* parent)
    : QObject(parent), links_(std::move(links)), history_(links_.buffer, this) {
    const auto item = [this](const char* name, const QString& caption, QKeySequence shortcut,
                             void (ImageEditor::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        // The handler is connected as soon as the action exists. Qt calls slots in the order they
        // were connected, so anything attached to the same action later runs after it.
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mnUndo = item("mnUndo", {}, QKeySequence::Undo, &ImageEditor::undo);
    mnRedo = item("mnRedo", {}, {}, &ImageEditor::redo);
    mnRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnCopy = item("mnCopy", tr("コピー(&C)"), QKeySequence::Copy, &ImageEditor::copy);
    mnPaste = item("mnPaste", tr("貼り付け(&P)"), QKeySequence::Paste, &ImageEditor::paste);
    mnFill = item("mnFill", tr("フィル(&L)..."), {}, &ImageEditor::fill);
    mnFind = item("mnFind", tr("検索(&F)..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                  &ImageEditor::openFind);
    mnFindNext =
        item("mnFindNext", tr("次を検索(&N)"), QKeySequence(Qt::Key_F3), &ImageEditor::findNext);
    mnFindPrevious = item("mnFindPrevious", tr("前を検索(&V)"),
                          QKeySequence(Qt::SHIFT | Qt::Key_F3), &ImageEditor::findPrevious);
    mnGoTo = item("mnGoTo", tr("アドレスへ移動(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                  &ImageEditor::goTo);

    // The names of the next undo and redo, as the stack knows them.
    QUndoStack& stack = history_.stack();
    const auto follow = [](QAction* action, const QString& caption, const QString& step) {
        // Without a step the bare caption stays; otherwise the step's name follows it after a
        // space.
        action->setText(step.isEmpty() ? caption : caption + QLatin1Char(' ') + step);
    };
    const QString undoCaption = tr("元に戻す(&U)");
    const QString redoCaption = tr("やり直し(&R)");
    // The stack's signals report changes only, so the captions and the disabled state of an empty
    // history are set by hand.
    follow(mnUndo, undoCaption, {});
    follow(mnRedo, redoCaption, {});
    mnUndo->setEnabled(false);
    mnRedo->setEnabled(false);
    connect(&stack, &QUndoStack::undoTextChanged, mnUndo,
            [=, this](const QString& step) { follow(mnUndo, undoCaption, step); });
    connect(&stack, &QUndoStack::redoTextChanged, mnRedo,
            [=, this](const QString& step) { follow(mnRedo, redoCaption, step); });
    connect(&stack, &QUndoStack::canUndoChanged, mnUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, mnRedo, &QAction::setEnabled);
    connect(&history_, &ImageHistory::restored, this, [this](const QString& text) {
        links_.grid.refresh();
        links_.ui.SetStatusText(text.toStdString());
    });

    // Paste and fill are steps of their own, recorded once their handlers have run.
    history_.recordAfter(mnPaste, ImageStep::Paste);
    history_.recordAfter(mnFill, ImageStep::Fill);
    connect(&links_.grid, &HexGrid::bufferEdited, this,
            [this] { history_.record(ImageStep::TypedCell); });

    FindForm = new TFindForm(&links_.window);
    connect(FindForm, &TFindForm::searchRequested, this, &ImageEditor::search);
    FillForm = new TFillForm(&links_.window);
    // Uses the same fillRequest() that fill() reads after the dialog closes, so what was checked
    // is what gets filled.
    FillForm->setCheck([this] {
        if (fillRequest()) {
            return true;
        }
        links_.showMessage(kAddressRangeError);
        return false;
    });

    // Both menus hold these same action objects, so a caption or enabled state changed once shows
    // in both.
    menuItems_ = {mnUndo,          mnRedo, Separator(this), mnCopy,         mnPaste, mnFill,
                  Separator(this), mnFind, mnFindNext,      mnFindPrevious, mnGoTo};
    HexGrid& grid = links_.grid;
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid.addActions(menuItems_);
    // The current cell can move without the selection changing, so both signals lead to
    // showSelection().
    connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImageEditor::showSelection);
    connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ImageEditor::showSelection);
    connect(&grid, &HexGrid::checksumChanged, this, &ImageEditor::followImage);
}

QMenu* ImageEditor::addMenu(QMenuBar& bar, QAction* before) {
    auto* menu = new QMenu(tr("編集(&E)"), &bar);
    menu->setObjectName("mnEdit");
    menu->addActions(menuItems_);
    // Qt appends the menu at the end when before is null.
    bar.insertMenu(before, menu);
    return menu;
}

// Undo and redo are not touched: their actions follow the stack, and their handlers ask only
// whether input is enabled, not whether editing is locked.
void ImageEditor::setEditLocked(bool locked) {
    mnPaste->setEnabled(!locked);
    mnFill->setEnabled(!locked);
}

// These actions can change the buffer; copy, find and go-to leave its contents to them.
QList<QAction*> ImageEditor::imageChangingActions() const {
    return {mnUndo, mnRedo, mnPaste, mnFill};
}

// Paste, fill, search and go-to take their upper limit from here, not from the length of the
// buffer.
int ImageEditor::chipSize() const {
    return links_.grid.activeSize();
}

// Two separate switches must both allow a change: the edit lock, and the grid's input, which
// GuiFrontEnd turns off for a guarded grid during a device command.
bool ImageEditor::imageEditable() const {
    return !links_.grid.isEditLocked() && links_.grid.isInputEnabled();
}

// A value still being typed is a step of its own before the one undone.
void ImageEditor::undo() {
    if (links_.grid.isInputEnabled()) {
        links_.grid.commitEdit();
        history_.undo();
    }
}

void ImageEditor::redo() {
    if (links_.grid.isInputEnabled()) {
        // A newly recorded step drops whatever a QUndoStack could still redo, so a value committed
        // here may leave nothing to redo.
        links_.grid.commitEdit();
        history_.redo();
    }
}

void ImageEditor::copy() {
    // Commits first so that the clipboard gets the value just typed, not the old byte.
    links_.grid.commitEdit();
    const HexGrid::ByteSpan span = links_.grid.selectedBytes();
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(HexBytesText(links_.buffer.data() + span.start, span.length)));
}

// All of the text or nothing: a paste never stops part way.
void ImageEditor::paste() {
    if (!imageEditable()) {
        return;
    }
    links_.ui.SetStatusText("");  // a new action: nothing said before it stays
    links_.grid.commitEdit();
    const std::optional<std::vector<std::uint8_t>> bytes =
        ParseHexBytes(QGuiApplication::clipboard()->text().toStdString());
    if (!bytes) {
        links_.ui.ShowMessage(
            tr("貼り付けるテキストが16進数ではありません（例: 01 02 03）。").toStdString());
        return;
    }
    const int start = links_.grid.currentAddress();
    // With a chip of 4096 bytes and the cursor at 0xFFE (4094), 2 bytes fit and a paste of 3 is
    // refused. The current address must not lie beyond the chip, or the negative difference would
    // turn into a huge unsigned number and pass.
    if (bytes->size() > static_cast<std::size_t>(chipSize() - start)) {
        links_.ui.ShowMessage(
            (tr("貼り付けるデータ（%1 バイト）がデバイスの終わりを越えます。").arg(bytes->size()))
                .toStdString());
        return;
    }
    std::copy(bytes->begin(), bytes->end(), links_.buffer.begin() + start);
    // The copy went past the grid, so it must be refreshed before the selection is set. Selecting
    // two bytes or more then shows the sums of the new contents.
    links_.grid.refresh();
    links_.grid.selectBytes(start, static_cast<int>(bytes->size()));
}

void ImageEditor::fill() {
    if (!imageEditable()) {
        return;
    }
    links_.ui.SetStatusText("");
    links_.grid.commitEdit();
    const HexGrid::ByteSpan span = links_.grid.selectedBytes();
    // Reopening the dialog offers the present selection again, while the fill value keeps what was
    // last typed.
    FillForm->offerRange(span.start, span.length, chipSize());
    if (FillForm->exec() != QDialog::Accepted) {
        return;
    }
    const std::optional<FillRequest> request = fillRequest();  // checked before it closed
    if (!request) {
        return;
    }
    // fillRequest() has already made sure that start plus length stays within the chip.
    std::fill_n(links_.buffer.begin() + request->start, request->length, request->value);
    links_.grid.refresh();
    links_.grid.selectBytes(request->start, request->length);
}

std::optional<ImageEditor::FillRequest> ImageEditor::fillRequest() const {
    const auto start = ParseHexNumber(FillForm->StartAdr->text().toStdString());
    const auto length = ParseHexNumber(FillForm->AdrLength->text().toStdString());
    const auto value = ParseHexNumber(FillForm->FillValue->text().toStdString());
    // The sum is formed in 64 bits: 0x7FFFFFFF + 1 would overflow an int, but here it is simply
    // larger than the chip and refused. For a chip of 0x2000 bytes, start 1FF0 with length 10 ends
    // exactly at the limit and passes; length 11 does not.
    if (!start || !length || !value || *start < 0 || *length < 1 ||
        std::int64_t{*start} + *length > chipSize()) {
        return std::nullopt;
    }
    // The cast loses nothing, as the field's validator allows two hex digits at most.
    return FillRequest{*start, *length, static_cast<std::uint8_t>(*value)};
}

void ImageEditor::openFind() {
    // The dialog may already be open behind the main window, where show() alone would not bring it
    // forward.
    FindForm->show();
    FindForm->raise();
    FindForm->activateWindow();
    FindForm->FindText->setFocus();
    FindForm->FindText->selectAll();
}

void ImageEditor::findNext() {
    findAgain(SearchDirection::Forward);
}

void ImageEditor::findPrevious() {
    findAgain(SearchDirection::Backward);
}

// With nothing to search for yet, the dialog asks for it.
void ImageEditor::findAgain(SearchDirection direction) {
    // The text is read from the dialog even while it is hidden, which is how the shortcuts repeat
    // the last search.
    if (FindForm->FindText->text().isEmpty()) {
        openFind();
    } else {
        search(direction);
    }
}

// Each failure has shown its own message by the time nullopt is returned, so search() can stop
// silently.
std::optional<std::vector<std::uint8_t>> ImageEditor::searchPattern() {
    const QString text = FindForm->FindText->text();
    if (FindForm->FindMode->currentIndex() == TFindForm::HexBytes) {
        std::optional<std::vector<std::uint8_t>> bytes = ParseHexBytes(text.toStdString());
        if (!bytes) {
            links_.ui.ShowMessage(
                tr("検索するデータが16進数ではありません（例: A5 5A）。").toStdString());
        }
        return bytes;
    }
    // The bytes the dump column shows as this text.
    const std::optional<std::string> encoded = Utf8ToCp932(text.toStdString());
    if (!encoded || encoded->empty()) {
        links_.ui.ShowMessage(tr("シフトJISで表せない文字は検索できません。").toStdString());
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(encoded->begin(), encoded->end());
}

// Onwards from the selection, or past it when it is the last match; backwards from before it.
void ImageEditor::search(SearchDirection direction) {
    const std::optional<std::vector<std::uint8_t>> pattern = searchPattern();
    if (!pattern) {
        return;
    }
    const HexGrid::ByteSpan span = links_.grid.selectedBytes();
    const auto length = static_cast<int>(pattern->size());
    // The selection counts as a match only if it has the pattern's length and its bytes. The bound
    // is tested before std::equal, which would otherwise read beyond the chip.
    const bool onMatch =
        span.length == length && span.start + length <= chipSize() &&
        std::equal(pattern->begin(), pattern->end(), links_.buffer.begin() + span.start);
    // From a match at 0x10 the search goes on at 0x11, not behind the match, so overlapping ones
    // are found: AA AA occurs twice in AA AA AA. Backwards it starts at 0x0F. The result can be -1
    // or chipSize() at the ends of the image, which FindBytes has to accept.
    const int from = direction == SearchDirection::Backward ? span.start - 1
                     : onMatch                              ? span.start + 1
                                                            : span.start;
    const std::optional<SearchHit> hit =
        FindBytes(links_.buffer.data(), chipSize(), *pattern, from, direction);
    if (!hit) {
        links_.ui.SetStatusText(
            (tr("見つかりません: %1").arg(FindForm->FindText->text())).toStdString());
        return;
    }
    // A one-byte hit has no range text to replace an earlier "not found", so the status is cleared
    // first.
    links_.ui.SetStatusText("");
    links_.grid.selectBytes(hit->address, length);
    // Must come after selectBytes(), whose selection change writes the range text and would
    // overwrite this notice.
    if (hit->wrapped) {
        links_.ui.SetStatusText((direction == SearchDirection::Forward
                                     ? tr("先頭に戻って検索しました")
                                     : tr("末尾に戻って検索しました"))
                                    .toStdString());
    }
}

// An address beyond the chip is refused, never cut to the address width; the dialog stays open.
void ImageEditor::goTo() {
    // Serves both the check and the final jump. The highest address accepted is chipSize() - 1.
    const auto target = [this](const QString& text) -> std::optional<int> {
        const std::optional<std::int32_t> address = ParseHexNumber(text.toStdString());
        if (!address || *address < 0 || *address >= chipSize()) {
            return std::nullopt;
        }
        return *address;
    };
    // The check holds target by reference, so target has to be declared before the dialog and
    // outlive it.
    CheckedInputDialog dialog(&links_.window, [this, &target](const QString& text) {
        if (target(text)) {
            return true;
        }
        links_.showMessage(kAddressRangeError);
        return false;
    });
    dialog.setObjectName("GoToDlg");
    dialog.setWindowTitle(tr("アドレスへ移動"));
    dialog.setLabelText(tr("アドレス(hex)"));
    dialog.setTextValue(
        QString::fromStdString(AddressFormat(links_.grid.currentAddress(), chipSize())));
    // QInputDialog creates its line edit itself and gives no access to it, so it is looked up
    // among the children.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), field));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (const std::optional<int> address = target(dialog.textValue())) {
        links_.grid.selectBytes(*address, 1);
    }
}

QString ImageEditor::selectionText() const {
    const HexGrid::ByteSpan span = links_.grid.selectedBytes();
    // A single cell gives an empty text, which showSelection() takes as no range.
    if (span.length < 2) {
        return {};
    }
    const std::uint8_t* bytes = links_.buffer.data() + span.start;
    const auto hex = [](std::uint32_t value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    // The end address is inclusive: start 0x10 with length 0x20 reads 00010-0002F, length 20. The
    // digit counts are minimum widths, so a larger value is shown in full.
    return tr("選択 %1-%2 長さ=%3 sum=%4 CRC-32=%5")
        .arg(hex(span.start, 5), hex(span.start + span.length - 1, 5), hex(span.length, 1),
             hex(BufferChecksum(bytes, span.length), 4), hex(BufferCrc32(bytes, span.length), 8));
}

// A range selected shows itself; going back to one cell takes the text away again, unless
// something else has been shown since.
void ImageEditor::showSelection() {
    // Suppose a range text is showing and the selection shrinks to one cell: the status still
    // equals shownSelection_ and is cleared. Had another message replaced it meanwhile, the two
    // would differ and that message would stay.
    const QString text = selectionText();
    if (!text.isEmpty()) {
        links_.ui.SetStatusText(text.toStdString());
    } else if (!shownSelection_.isEmpty() && links_.statusText() == shownSelection_) {
        links_.ui.SetStatusText("");
    }
    // Stored even when empty, which keeps followImage() idle until a range is selected again.
    shownSelection_ = text;
}

// The image changed under the selection: its sum and CRC-32 follow, where they still show.
void ImageEditor::followImage() {
    // The comparison keeps an edit from overwriting a message that has since taken the place of
    // the range text.
    if (!shownSelection_.isEmpty() && links_.statusText() == shownSelection_) {
        showSelection();
    }
}

}  // namespace pellam
