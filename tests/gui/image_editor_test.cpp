// The Edit menu of the real window over a simulated bench: undo and redo of the image's changes
// (never of the chip), find with wrap, paste that stops at nothing but the chip's end, fill, go
// to, and the selection's panel.
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <set>

#include "AreaFrm.h"
#include "FillFrm.h"
#include "FindFrm.h"
#include "ImageEditor.h"
#include "ModFrm.h"
#include "data/data_buffer.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

// The message counts the bytes, so this text fits only a paste of exactly three of them, such as
// the "01 02 03" the paste test puts on the clipboard.
const char kPastePastTheEnd[] = "貼り付けるデータ（3 バイト）がデバイスの終わりを越えます。";
const char kNotHex[] = "貼り付けるテキストが16進数ではありません（例: 01 02 03）。";
const char kAddressOutside[] = "アドレスが範囲外です。正しいアドレスを入力してください。";

// Each test starts a simulated chip, works the window through menu actions, tool buttons or keys,
// and then compares the image, the chip's memory, the status line and the undo caption. The
// helpers share the inherited window and send keys to whichever widget has the focus, so focus has
// to be settled before a key is pressed. A byte written straight into the window's buffer is no
// step of the history; a test that undoes past such a write calls startHere() again first.
class ImageEditorTest : public MainWindowTest {
protected:
    // A BRASK-10 with `chip` holding a pattern, the window on it with an image of `fill` bytes
    // where the history begins.
    std::shared_ptr<sim::SimulatedUnit> startEditing(const char* chip, std::uint8_t fill) {
        // The size comes from the chip's own row, and the same Pattern(size, 3) call gives the
        // tests their expected chip contents later.
        const int size = ChipAt(FindChipRow(chip)).size;
        auto unit = startOnChip(chip, Pattern(size, 3), fill);
        // Filling the image is setup, not a step. With the history begun here, undo is disabled
        // again once a test has taken back all its own changes.
        editor().history().startHere();
        return unit;
    }
    ImageEditor& editor() const { return *window->Editor; }
    // Returns a copy: good for a snapshot or for reading one byte, but a write to it would be
    // lost. Tests that change the image use window->dataBuffer(), which gives a reference.
    DataBuffer buffer() const { return window->dataBuffer(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A failed ASSERT leaves only this helper, not the test that called it; here it keeps the
        // key from going to a null widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    // The grid focused on the byte at `address`, nothing else selected.
    void goToCell(int address) {
        window->activateWindow();
        window->Grid->setFocus();
        // Activation and focus can arrive through the event loop, and a key sent before then would
        // go to another widget or to none.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::focusWidget() == window->Grid; }));
        // Sixteen bytes to a row, with the byte columns starting at 1: address 0x21 is row 2,
        // column 2.
        window->Grid->setCurrentIndex(window->Grid->model()->index(address / 16, address % 16 + 1));
    }
    // Keys go where the user's would: to the cell editor once one is open.
    void typeCells(int address, const char* digits) {
        goToCell(address);
        // The focus widget is asked for again at each digit because the first one can open an
        // editor that takes the focus. "1234" typed at 0x20 gives 0x12 there and 0x34 at 0x21, two
        // digits to a cell.
        for (const char* digit = digits; *digit; ++digit) {
            QTest::keyClick(QApplication::focusWidget(), *digit);
        }
        // Whatever the last digits left in an open editor has to reach the image before the test
        // reads it.
        window->Grid->commitEdit();
    }
    std::string undoCaption() const { return editor().mnUndo->text().toStdString(); }
    // Searches as the find dialog's user does.
    void find(const char* text, TFindForm::Mode mode) {
        // Fills in the form that exists already and does not open it, so a test brings it up with
        // Ctrl+F first. The click starts from the current selection, and the find next and find
        // previous actions then repeat this search.
        TFindForm& form = *editor().FindForm;
        form.FindText->setText(QString::fromUtf8(text));
        form.FindMode->setCurrentIndex(mode);
        form.NextBtn->click();
    }
    HexGrid::ByteSpan selected() const { return window->Grid->selectedBytes(); }
};

TEST_F(ImageEditorTest, EditMenuSitsBetweenFileAndToolsWithoutAShortcutTwice) {
    start();
    std::vector<std::string> titles;
    for (QAction* menu : window->menuBar()->actions()) {
        titles.push_back(menu->text().toStdString());
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "ツール(&T)", "ヘルプ(&H)"}));
    // Under this policy Qt builds the right-click menu from the grid's own actions, so comparing
    // that list with the Edit menu's is enough to check it.
    EXPECT_EQ(window->Grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(window->Grid->actions(), window->mnEdit->actions()) << "the right-click menu";
    std::set<QString> shortcuts;
    // Toolbar and menu items go into one list, so an action placed in both with a shortcut would
    // also count as a repeat.
    QList<QAction*> items = window->ToolBar->actions();
    for (const QAction* menu : window->menuBar()->actions()) {
        items += menu->menu()->actions();
    }
    for (const QAction* item : items) {
        for (const QKeySequence& key : item->shortcuts()) {
            // insert() reports false for a sequence already in the set. Two enabled actions
            // sharing a key make it ambiguous in Qt, and neither is triggered.
            EXPECT_TRUE(shortcuts.insert(key.toString()).second)
                << key.toString().toStdString() << " twice";
        }
    }
    for (const char* key : {"Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+C", "Ctrl+V", "Ctrl+F", "F3",
                            "Shift+F3", "Ctrl+G"}) {
        EXPECT_TRUE(shortcuts.count(QString::fromLatin1(key))) << key;
    }
}

TEST_F(ImageEditorTest, ClearThenUndoRestoresAnEditedImageByteForByte) {
    startEditing("25C256", 0xFF);
    window->dataBuffer()[0x10000] = 0x42;  // beyond the chip: the clear takes it too
    // The write above went round the history, so the history begins again with that byte as part
    // of the image that undo can return to.
    editor().history().startHere();
    clickToolButton(window->sbRead);
    typeCells(0x20, "1234");
    // The whole buffer is kept, past the chip's 0x8000 bytes too, so the comparison after the undo
    // also covers the 0x42 at 0x10000.
    const DataBuffer edited = buffer();
    ASSERT_EQ(edited[0x20], 0x12);
    ASSERT_EQ(edited[0x21], 0x34);

    clickToolButton(window->sbFill);
    ASSERT_EQ(buffer()[0x20], 0xFF);
    EXPECT_EQ(undoCaption(), "元に戻す(&U) バッファのクリア");
    // The keys below go to the focused widget, so the grid gets the focus back after the tool
    // button.
    goToCell(0);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(buffer() == edited);
    EXPECT_EQ(status(), "取り消し: バッファのクリア");
    EXPECT_EQ(cellText(2, 1), "12") << "the grid shows the image again";

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(buffer()[0x10000], 0xFF);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(buffer()[0x21], 0xFF) << "Ctrl+Shift+Z redoes too";

    // Back past the clear and the two typed cells; a new change then drops what was undone.
    for (int i = 0; i < 3; ++i) {
        editor().mnUndo->trigger();
    }
    // Four steps were made: the read, two cells and the clear. Three undos leave the read
    // standing, so the byte is the chip's and not the 0xFF the image began with.
    EXPECT_EQ(buffer()[0x20], Pattern(32768, 3)[0x20]);
    EXPECT_TRUE(editor().mnRedo->isEnabled());
    // Typing after an undo starts a new line of changes, and the clear and the cells that were
    // undone can no longer be redone.
    typeCells(0x40, "77");
    EXPECT_FALSE(editor().mnRedo->isEnabled());
    EXPECT_EQ(undoCaption(), "元に戻す(&U) セルの入力");
}

TEST_F(ImageEditorTest, AWholeChipReadThenUndoRestoresTheImageNotTheChip) {
    auto unit = startEditing("25C256", 0x11);
    const auto contents = Pattern(32768, 3);
    clickToolButton(window->sbRead);
    ASSERT_EQ(image(32768), contents);
    EXPECT_EQ(undoCaption(), "元に戻す(&U) デバイス読み出し（バッファのみ）");

    chooseChip(FindChipRow("25C020"));  // the history outlives a change of chip type
    chooseChip(FindChipRow("25C256"));
    editor().mnUndo->trigger();
    EXPECT_EQ(image(32768), std::vector<std::uint8_t>(32768, 0x11));
    EXPECT_EQ(status(), "取り消し: デバイス読み出し（バッファのみ）　デバイスはそのまま");
    EXPECT_LE(window->StatusPanel0->sizeHint().width(), window->StatusPanel0->width())
        << "the text shows whole";
    // The undo goes back over the image alone; the simulated chip is checked separately, as it
    // must hold the same bytes throughout.
    EXPECT_EQ(unit->ChipMemory(), contents);
    editor().mnRedo->trigger();
    EXPECT_EQ(image(32768), contents);
}

// The address dialogs' commands are steps too, each named for itself.
TEST_F(ImageEditorTest, RangeReadAndModifyWriteAreStepsOfTheirOwn) {
    auto unit = startEditing("25C020", 0x11);
    // No address is typed first, so the form's own starting range is used, and it has to cover all
    // 256 bytes for the check below to hold.
    window->AreaForm->findChild<QPushButton*>("ReadBtn")->click();
    ASSERT_EQ(image(256), Pattern(256, 3));
    EXPECT_EQ(undoCaption(), "元に戻す(&U) 領域読み出し（バッファのみ）");

    window->mnModify->trigger();
    window->ModForm->findChild<QLineEdit*>("WriteEdit")->setText("A5");
    window->ModForm->findChild<QPushButton*>("WriteBtn")->click();
    ASSERT_EQ(buffer()[0], 0xA5);
    EXPECT_EQ(undoCaption(), "元に戻す(&U) モディファイ書込（バッファのみ）");

    editor().mnUndo->trigger();
    // The first undo takes back only the modified byte, to the value the range read brought; the
    // second takes back the read itself.
    EXPECT_EQ(buffer()[0], Pattern(256, 3)[0]);
    EXPECT_EQ(unit->ChipMemory()[0], 0xA5) << "the chip keeps what was written";
    editor().mnUndo->trigger();
    EXPECT_EQ(image(256), std::vector<std::uint8_t>(256, 0x11));
    EXPECT_FALSE(editor().mnUndo->isEnabled());
}

// A file opened and a file dropped are steps of their own; the open's clear is part of its step.
TEST_F(ImageEditorTest, FileOpenedAndFileDroppedAreStepsOfTheirOwn) {
    startEditing("25C020", 0x11);
    const std::string file = path("half.bin");
    writeFile(file, std::string(128, '\x5A'));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint inside = window->Grid->geometry().center();
    // A drop is preceded by its enter event, as in a real drag. Both events only point at the mime
    // data, which therefore has to outlive them.
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    // The file covers 0x00 to 0x7F. The last byte was 0x11 before, so 0xFF shows that the drop
    // clears what the file does not reach.
    EXPECT_EQ(buffer()[0xFF], 0xFF) << "a binary file shorter than the chip";
    EXPECT_EQ(undoCaption(), "元に戻す(&U) ファイルのドロップ");

    window->dataBuffer()[0] = 0x00;  // by hand, so that the open's clear has work to do
    window->Editor->history().startHere();
    watcher.otherModal = [&](QWidget& modal) {
        auto& dialog = static_cast<QFileDialog&>(modal);
        dialog.selectFile(QString::fromStdString(file));
        // QFileDialog keeps accept() protected; through QDialog it is public, and being virtual it
        // still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    };
    window->mnOpen->trigger();
    EXPECT_EQ(buffer()[0], 0x5A);
    EXPECT_EQ(undoCaption(), "元に戻す(&U) ファイルを開く");
    editor().mnUndo->trigger();
    // One undo has to bring back the 0x00. Were the clear a step apart from the load, the first
    // undo would stop at 0xFF.
    EXPECT_EQ(buffer()[0], 0x00);
    EXPECT_EQ(buffer()[0xFF], 0xFF);
}

// Undo, paste and fill wait while a read runs; the read is then one step like any other.
TEST_F(ImageEditorTest, NothingChangesTheImageWhileADeviceCommandRuns) {
    startEditing("25C256", 0x11);
    typeCells(0, "22");
    QGuiApplication::clipboard()->setText("33 33");
    // Without this flag a callback that never ran would let the test pass, its checks never made.
    bool tried = false;
    duringCommand([&] {
        tried = true;
        for (QAction* item : editor().imageChangingActions()) {
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        }
        // The action is tried directly and by keys sent straight to the grid. An undo that got
        // through would take back the typed 0x22, and a paste would leave 0x33 bytes; the checks
        // after the read would show either.
        editor().mnUndo->activate(QAction::Trigger);
        QTest::keyClick(window->Grid, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window->Grid, Qt::Key_V, Qt::ControlModifier);
    });
    window->mnRead->trigger();
    ASSERT_TRUE(tried);
    EXPECT_EQ(image(32768), Pattern(32768, 3));
    EXPECT_TRUE(editor().mnUndo->isEnabled());
    editor().mnUndo->trigger();
    // Undoing the read must give the image exactly as it was when the command began: the typed
    // byte first, then the 0x11 fill.
    EXPECT_EQ(buffer()[0], 0x22);
    EXPECT_EQ(buffer()[1], 0x11);
}

TEST_F(ImageEditorTest, FindsHexAndTextOnwardsAndBackwardsWrappingWithAStatusText) {
    startEditing("25C020", 0xFF);
    DataBuffer& image = window->dataBuffer();
    // Two copies of the same pair let a repeated search first move on and then wrap, in either
    // direction.
    for (int at : {0x10, 0xF0}) {
        image[at] = 0xA5;
        image[at + 1] = 0x5A;
    }
    image[0x40] = 'A';
    image[0x41] = 'B';
    image[0x80] = 0x82;  // あ in code page 932
    image[0x81] = 0xA0;
    // In code page 932 ① is 87 40 and ～ is 81 60. Plain Shift_JIS tables differ on these
    // characters, so the search finds them only with the right code page.
    const std::uint8_t circledOneTilde[] = {0x87, 0x40, 0x81, 0x60};
    std::copy(std::begin(circledOneTilde), std::end(circledOneTilde), image.begin() + 0xC0);
    // These two bytes exist in the buffer but not in the chip, and the last search below must not
    // report them.
    image[0x100] = 0x12;  // beyond the chip's 256 bytes
    image[0x101] = 0x34;
    window->Grid->refresh();
    goToCell(0);

    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(editor().FindForm->isVisible());
    find("A55A", TFindForm::HexBytes);
    EXPECT_EQ(selected().start, 0x10);
    EXPECT_EQ(selected().length, 2);
    editor().mnFindNext->trigger();
    EXPECT_EQ(selected().start, 0xF0);
    editor().mnFindNext->trigger();
    EXPECT_EQ(selected().start, 0x10);
    EXPECT_EQ(status(), "先頭に戻って検索しました");
    // Nothing matches before 0x10, so going backwards wraps to the copy at 0xF0.
    editor().mnFindPrevious->trigger();
    EXPECT_EQ(selected().start, 0xF0);
    EXPECT_EQ(status(), "末尾に戻って検索しました");

    // As text, AB is the bytes 41 42; as hex it would be the single byte AB. The search starts at
    // 0xF0, so it also has to wrap to reach 0x40.
    find("AB", TFindForm::Text);
    EXPECT_EQ(selected().start, 0x40);
    find("あ", TFindForm::Text);
    EXPECT_EQ(selected().start, 0x80);
    EXPECT_EQ(selected().length, 2);
    find("①～", TFindForm::Text);
    EXPECT_EQ(selected().start, 0xC0);
    EXPECT_EQ(selected().length, 4);
    find("12 34", TFindForm::HexBytes);
    EXPECT_EQ(status(), "見つかりません: 12 34");
    EXPECT_EQ(selected().start, 0xC0) << "the selection stays";
    EXPECT_TRUE(watcher.messages.empty()) << "no box for a search that finds nothing";
}

TEST_F(ImageEditorTest, PasteAtTheLastRowNeverRunsPastTheChipsEnd) {
    startEditing("25C020", 0xFF);
    QGuiApplication::clipboard()->setText("01 02 03");
    // Three bytes from 0xFE would end at 0x101, one past the 256-byte chip. From 0xFD they end at
    // 0x100, which just fits.
    goToCell(0xFE);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kPastePastTheEnd});
    EXPECT_EQ(image(256), std::vector<std::uint8_t>(256, 0xFF)) << "nothing half-pasted";
    EXPECT_FALSE(editor().mnUndo->isEnabled());

    goToCell(0xFD);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(buffer()[0xFD], 0x01);
    EXPECT_EQ(buffer()[0xFF], 0x03);
    EXPECT_EQ(buffer()[0x100], 0xFF);
    EXPECT_EQ(selected().start, 0xFD);
    EXPECT_EQ(selected().length, 3);

    // Emptied first, so the text found afterwards can only come from the copy. The paste left its
    // three bytes selected, and they are what gets copied.
    QGuiApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "01 02 03");

    QGuiApplication::clipboard()->setText("hello");
    goToCell(0);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(watcher.messages.back(), kNotHex);
    EXPECT_EQ(buffer()[0], 0xFF);

    // A single undo restores everything: the three bytes went in as one step, and the refused
    // pastes added none.
    editor().mnUndo->trigger();
    EXPECT_EQ(image(256), std::vector<std::uint8_t>(256, 0xFF));
}

TEST_F(ImageEditorTest, CopyAndPasteInAnOpenCellEditorWorkOnItsText) {
    startEditing("25C020", 0xFF);
    goToCell(0x10);
    // The digit opens the cell's editor and becomes its first character, which is why the pasted
    // text follows a 7.
    press(Qt::Key_7);
    auto* cellEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cellEditor, nullptr);
    QGuiApplication::clipboard()->setText("AB CD");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cellEditor->text().toStdString(), "7AB CD");
    EXPECT_EQ(buffer()[0x11], 0xFF) << "no paste into the image";
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "7AB CD");
    // The text is still only in the editor. A step is made when a cell is committed, not while it
    // is being typed.
    EXPECT_FALSE(editor().mnUndo->isEnabled()) << "no step yet";
}

TEST_F(ImageEditorTest, EditLockStopsPasteAndFillButNotTheUndoOfARead) {
    startEditing("25C020", 0x11);
    clickToolButton(window->sbRead);
    // This action turns the edit lock on. It comes after the read, so there is a step left to undo
    // while the image is locked.
    window->mnDsEdit->trigger();
    EXPECT_FALSE(editor().mnPaste->isEnabled());
    EXPECT_FALSE(editor().mnFill->isEnabled());
    QGuiApplication::clipboard()->setText("00");
    goToCell(0);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(image(256), Pattern(256, 3));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(image(256), std::vector<std::uint8_t>(256, 0x11));
}

TEST_F(ImageEditorTest, SelectionFillAndGoTo) {
    startEditing("25C020", 0xFF);
    // Shift+Down selects byte to byte, as a hex editor does, not a rectangle of cells.
    goToCell(0x08);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected().start, 0x08);
    // Down from 0x08 lands on 0x18, and both ends count: 0x18 - 0x08 + 1 = 17.
    EXPECT_EQ(selected().length, 17);
    // Column 16 of row 0 is address 0x0F, inside the run though a one-column rectangle would leave
    // it out. Column 10 of row 1 is 0x19, the first byte past the run.
    EXPECT_TRUE(window->Grid->selectionModel()->isSelected(window->Grid->model()->index(0, 16)));
    EXPECT_FALSE(window->Grid->selectionModel()->isSelected(window->Grid->model()->index(1, 10)));

    window->Grid->selectBytes(0x20, 16);
    watcher.otherModal = [](QWidget& modal) {
        auto* form = qobject_cast<TFillForm*>(&modal);
        ASSERT_NE(form, nullptr);
        // The form opens filled in from the selection, in hex: start 20 and length 10 for 16
        // bytes.
        EXPECT_EQ(form->StartAdr->text().toStdString(), "20");
        EXPECT_EQ(form->AdrLength->text().toStdString(), "10");
        form->FillValue->setText("5A");
        form->Buttons->button(QDialogButtonBox::Ok)->click();
    };
    editor().mnFill->trigger();
    EXPECT_EQ(buffer()[0x1F], 0xFF);
    EXPECT_EQ(buffer()[0x20], 0x5A);
    EXPECT_EQ(buffer()[0x2F], 0x5A);
    EXPECT_EQ(buffer()[0x30], 0xFF);
    EXPECT_EQ(undoCaption(), "元に戻す(&U) フィル");
    const std::vector<std::uint8_t> filled(16, 0x5A);
    // Eight hex digits and the closing null.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", BufferCrc32(filled.data(), 16));
    // The fill leaves its range selected, so the panel describes it: 16 times 0x5A is 0x5A0, and
    // the length is in hex too.
    EXPECT_EQ(status(), std::string("選択 00020-0002F 長さ=10 sum=05A0 CRC-32=") + crc);

    editor().mnUndo->trigger();
    EXPECT_EQ(image(256), std::vector<std::uint8_t>(256, 0xFF));
}

// A value beyond the chip is typed whole and refused with the message, and the dialog stays open
// with what was typed, to be corrected there.
TEST_F(ImageEditorTest, FillAndGoToRefuseWhatDoesNotFitAndStayOpen) {
    startEditing("25C020", 0xFF);  // 256 bytes: two address digits
    // Real key presses go through the field's validator and length limit as a user's would;
    // setText() would pass the validator by.
    const auto typeInto = [](QLineEdit* field, const char* text) {
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    };
    // Clicked from an event of its own, so the watcher can answer the message box it may bring.
    bool clicking = false;
    // The watcher can call its handler again while the same dialog is still up. The flag makes the
    // handler do nothing between queuing the click and its delivery, so the fields are not filled
    // in twice.
    const auto clickLater = [&clicking](QAbstractButton* button) {
        clicking = true;
        QTimer::singleShot(0, button, [&clicking, button] {
            clicking = false;
            button->click();
        });
    };

    std::vector<std::string> kept;
    int pass = 0;
    watcher.otherModal = [&](QWidget& modal) {
        if (clicking) {
            return;
        }
        auto& form = static_cast<TFillForm&>(modal);
        // F0 plus 11 is 0x101, one byte too many. The second pass changes only the length: F0 plus
        // 10 is 0x100, exactly the chip's end.
        if (pass++ == 0) {
            typeInto(form.StartAdr, "F0");
            typeInto(form.AdrLength, "11");
            typeInto(form.FillValue, "5A");
        } else {
            // Read before the correction is typed, to show that the refusal left both fields as
            // they were.
            kept = {form.StartAdr->text().toStdString(), form.AdrLength->text().toStdString()};
            typeInto(form.AdrLength, "10");
        }
        clickLater(form.Buttons->button(QDialogButtonBox::Ok));
    };
    editor().mnFill->trigger();
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kAddressOutside});
    EXPECT_EQ(kept, (std::vector<std::string>{"F0", "11"})) << "the dialog stayed open";
    EXPECT_EQ(buffer()[0xEF], 0xFF);
    EXPECT_EQ(buffer()[0xF0], 0x5A);
    EXPECT_EQ(buffer()[0xFF], 0x5A);
    EXPECT_EQ(selected().start, 0xF0);
    EXPECT_EQ(selected().length, 0x10);

    watcher.messages.clear();
    // The handler below counts its passes from zero again, and the messages are cleared so that
    // only the second dialog's refusal is compared.
    pass = 0;
    watcher.otherModal = [&](QWidget& modal) {
        if (clicking) {
            return;
        }
        auto* dialog = qobject_cast<QInputDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>();
        if (pass++ == 0) {
            // 0x100 is the first address past the chip and one digit longer than its addresses. A
            // field that held only two digits would turn it into 10 and accept it.
            typeInto(field, "100");
        } else {
            kept = {field->text().toStdString()};
            typeInto(field, "80");
        }
        clickLater(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    };
    goToCell(0);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kAddressOutside});
    EXPECT_EQ(kept, std::vector<std::string>{"100"}) << "no digit dropped, the dialog open";
    EXPECT_EQ(window->Grid->currentAddress(), 0x80);
}

// What the status line said belongs to the action that said it: the next one replaces it.
TEST_F(ImageEditorTest, ANewActionReplacesTheStatusLine) {
    startEditing("25C020", 0xFF);
    typeCells(0x10, "12");
    editor().mnUndo->trigger();
    EXPECT_TRUE(status().starts_with("取り消し: ")) << status();
    clickToolButton(window->sbFill);
    EXPECT_EQ(status(), "");

    window->mnAWrite->trigger();
    std::vector<std::uint8_t> contents = Pattern(256, 3);  // what the chip holds
    // One flipped bit in byte 5 is enough to make the compare fail and put its error on the status
    // line.
    contents[5] ^= 0x01;
    std::copy(contents.begin(), contents.end(), window->dataBuffer().begin());
    window->mnCheck->trigger();
    EXPECT_EQ(status(), "データの比較でエラーが発生しました。");
    // A full mouse press and release is sent to the button, and the compare's error must be gone
    // once the write has succeeded.
    QTest::mouseClick(window->AreaForm->findChild<QPushButton*>("WriteBtn"), Qt::LeftButton);
    EXPECT_EQ(status(), "") << "the range write that took";
}

}  // namespace
}  // namespace pellam
