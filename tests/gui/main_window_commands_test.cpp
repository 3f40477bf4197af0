// The whole-chip commands and the image commands of the real main window over a simulated bench:
// what lands in the grid and on the chip, what the user is told, and that nothing can disturb a
// running command.
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>

#include "AreaFrm.h"
#include "ModFrm.h"
#include "StatusFrm.h"
#include "chips/special_functions.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

using sim::UnitModel;

// The first text belongs to the status line, the second to a message box; a compare without
// differences shows both. They are compared byte for byte, and the letters of "ＯＫ" are full-width
// while the "!" is not.
const char kCompareOk[] = "データ比較ＯＫ!";
const char kNoErrorFound[] = "エラーは見つかりませんでした。";

// The helpers set up both sides of a command: startWith fills the chip, putIntoBuffer the window's
// image. A test then triggers a command and compares the two, along with what the watcher and the
// status line caught.
class MainWindowCommandsTest : public MainWindowTest {
protected:
    // One BRASK-10 with `chip`, its contents set, and the window on that chip type.
    std::shared_ptr<sim::SimulatedUnit> startWith(const char* chip,
                                                  const std::vector<std::uint8_t>& contents,
                                                  UnitModel model = UnitModel::Brask10) {
        auto unit = bench.Attach(model, 0, chip);
        // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. The chip is attached and filled before the window starts.
        EXPECT_TRUE(unit->SetChipMemory(contents));
        start();
        chooseChip(FindChipRow(chip));
        // The caller keeps the unit to look at the chip's memory after a command or to give it
        // faults.
        return unit;
    }
    // Copies to the start of the buffer and leaves whatever lies behind as it was; the bytes must
    // fit. The write goes past the grid, so the grid has to be told to show the new values.
    void putIntoBuffer(const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), window->dataBuffer().begin());
        window->Grid->refresh();
    }
    // The commands that talk to the unit. They are read from the window at each call, so start()
    // must have run.
    std::vector<QAction*> commandActions() const {
        return {window->mnRead, window->mnWrite, window->mnCheck, window->mnVWrite};
    }
};

TEST_F(MainWindowCommandsTest, ReadOfEachFamilyFillsTheGrid) {
    for (const char* chip : {"25C256", "M95080", "BR9016", "AK6440"}) {
        SCOPED_TRACE(chip);
        const int size = ChipAt(FindChipRow(chip)).size;
        const auto contents = Pattern(size, 5);
        startWith(chip, contents);
        window->mnRead->trigger();

        EXPECT_EQ(image(size), contents);
        // A row shows sixteen bytes and its first byte is in column 1, so byte 0 is at (0, 1) and
        // byte 15 at (0, 16).
        EXPECT_EQ(cellText(0, 1), QString::asprintf("%02X", contents[0]).toStdString());
        EXPECT_EQ(cellText(0, 16), QString::asprintf("%02X", contents[15]).toStdString());
        EXPECT_EQ(
            checksum(),
            QString::asprintf("sum=%04X", BufferChecksum(contents.data(), size)).toStdString());
        EXPECT_EQ(status(), "");
        EXPECT_TRUE(watcher.messages.empty());
        EXPECT_FALSE(window->ProgForm->isVisible());
        // The next round attaches another chip under the same model and number, so both the window
        // and the unit have to go first.
        stop();
        bench.Detach(UnitModel::Brask10, 0);
    }
}

TEST_F(MainWindowCommandsTest, WriteThenCompareReportsOk) {
    // The chip starts all FFh, so a write that did nothing could not leave the pattern on it.
    auto unit = startWith("25C256", std::vector<std::uint8_t>(32768, 0xFF));
    const auto contents = Pattern(32768, 9);
    putIntoBuffer(contents);

    window->mnWrite->trigger();
    EXPECT_EQ(unit->ChipMemory(), contents);
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(watcher.messages.empty());

    // The chip's memory has been checked directly by now, so a wrong result here is the fault of
    // the compare and not of the write.
    clickToolButton(window->sbCompare);
    EXPECT_EQ(status(), kCompareOk);
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kNoErrorFound});
    EXPECT_EQ(watcher.mismatches, 0);
}

TEST_F(MainWindowCommandsTest, WriteAndVerifyOnEachModel) {
    for (UnitModel model : {UnitModel::Brask10, UnitModel::Brask20}) {
        auto unit = startWith("AK6416", std::vector<std::uint8_t>(2048, 0xFF), model);
        const auto contents = Pattern(2048, 3);
        putIntoBuffer(contents);
        // The watcher outlives the window of a round. Without this the second model would find the
        // box of the first in the list as well.
        watcher.messages.clear();

        clickToolButton(window->VWriteBtn);
        EXPECT_EQ(unit->ChipMemory(), contents);
        EXPECT_EQ(status(), kCompareOk);
        EXPECT_EQ(watcher.messages, std::vector<std::string>{kNoErrorFound});
        stop();
        // A unit is found by model and number, so the model of this round has to be named.
        bench.Detach(model, 0);
    }
}

TEST_F(MainWindowCommandsTest, WriteAndVerifyOnAProtectedChipNamesTheProtectedRange) {
    auto unit = startWith("25C020", std::vector<std::uint8_t>(256, 0xFF));
    DeviceSession& session = window->session();
    // 08h is 1000b: bit 3 (BP1) is set and bit 2 (BP0) is clear, the "10" in the message below. On
    // this 256-byte chip that protects the upper half, 80h to FFh.
    session.commands.RunExchange(ChipAt(FindChipRow("25C020")),
                                 [&] { WriteStatusRegister(session.connection.bus(), 0x08); });
    putIntoBuffer(Pattern(256, 4));

    clickToolButton(window->VWriteBtn);
    // Whole in a box of its own: the status line has room for one short line only.
    EXPECT_EQ(watcher.messages,
              std::vector<std::string>{"ブロック保護 (BP1 BP0 = 10) が 80-FF を書き込みから"
                                       "守っています。特殊機能設定で解除できます。"});
    EXPECT_EQ(status(), "データの比較でエラーが発生しました。");
    EXPECT_LE(window->StatusPanel0->sizeHint().width(), window->StatusPanel0->width());
    // 80h is the first protected address and the chip started as FFh, so the write must not have
    // reached it.
    EXPECT_EQ(unit->ChipMemory()[0x80], 0xFF) << "the protected half kept its bytes";

    // A later write that takes leaves nothing of the failure on the status line.
    session.commands.RunExchange(ChipAt(FindChipRow("25C020")),
                                 [&] { WriteStatusRegister(session.connection.bus(), 0x00); });
    watcher.messages.clear();
    // The buffer is unchanged since the failed attempt; only the protection has been lifted. The
    // same bytes now go in, and the old error must vanish from the status line.
    window->mnWrite->trigger();
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(MainWindowCommandsTest, DifferencesEndInTheCompareErrorEvenWhenEachIsPassed) {
    auto contents = Pattern(256);
    auto unit = startWith("25C020", contents);
    // Buffer and chip start from the same bytes; the flips that follow reach only the chip.
    // Exactly two addresses differ, 3 and 200.
    putIntoBuffer(contents);
    contents[3] ^= 0x01;
    contents[200] ^= 0x80;
    ASSERT_TRUE(unit->SetChipMemory(contents));

    window->mnCheck->trigger();
    // A count of two shows that the compare goes on after the first difference. The empty message
    // list below shows that the box for a compare without errors stays away.
    EXPECT_EQ(watcher.mismatches, 2);
    EXPECT_EQ(status(), "データの比較でエラーが発生しました。");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(MainWindowCommandsTest, ReadFailingHalfwayShowsTheReadErrorOnce) {
    const auto contents = Pattern(32768, 1);
    auto unit = startWith("25C256", contents);
    sim::UnitFaults faults;
    // Half of the 32768 bytes arrive before the unit stops.
    faults.stopAfterBytes = 16384;
    unit->SetFaults(faults);

    window->mnRead->trigger();
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"データの読込でエラーが発生しました。"});
    const auto read = image(32768);
    // What was read before the failure stays in the buffer and is shown in the grid. The last such
    // byte is 16383 = 1023 * 16 + 15, hence row 1023, column 16.
    EXPECT_TRUE(std::equal(contents.begin(), contents.begin() + 16384, read.begin()));
    EXPECT_EQ(cellText(1023, 16), QString::asprintf("%02X", contents[16383]).toStdString());
    for (QAction* action : commandActions()) {
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(MainWindowCommandsTest, CancelDuringAWriteStopsWithoutAWriteError) {
    auto unit = startWith("25C256", std::vector<std::uint8_t>(32768, 0xFF));
    const auto contents = Pattern(32768, 2);
    putIntoBuffer(contents);
    // Registered before the trigger, because the write runs inside trigger() and the click has to
    // come while it is under way.
    duringCommand([this] { window->ProgForm->findChild<QPushButton*>("CancelBtn")->click(); });

    window->mnWrite->trigger();
    EXPECT_EQ(status(), "中断しました");
    // Cancelling is the user's own choice, so it is told on the status line only and no error box
    // appears.
    EXPECT_TRUE(watcher.messages.empty());
    const auto chip = unit->ChipMemory();
    EXPECT_TRUE(std::equal(contents.begin(), contents.begin() + 64, chip.begin()))
        << "the pages before the cancel are written";
    // startWith left the chip all FFh, which is what a byte not yet written still shows.
    EXPECT_EQ(chip.back(), 0xFF) << "the last page is not";
    EXPECT_TRUE(window->ToolBar->isEnabled());
    for (QAction* action : commandActions()) {
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(MainWindowCommandsTest, FailedConnectShowsItsMessagesAndLeavesTheCommandsOn) {
    struct Case {
        bool attached;
        std::vector<std::uint32_t> failingRequests;
        std::vector<std::string> messages;
    };
    // With no unit there is one message. With a unit whose mode request fails, the power message
    // comes first and the one about the missing unit follows.
    const Case cases[] = {
        {false, {}, {"TOLV-USBが見つかりません。"}},
        {true,
         {IOCTL_SET_MODE},
         {"EEPデバイスの電源が制御できません。", "TOLV-USBが見つかりません。"}},
    };
    // The case without a unit has to be first: nothing in the loop detaches the unit that the
    // second case attaches.
    for (const Case& c : cases) {
        if (c.attached) {
            sim::UnitFaults faults;
            faults.failingRequests = c.failingRequests;
            bench.Attach(UnitModel::Brask10, 0, "25C020")->SetFaults(faults);
        }
        start();
        for (QAction* action : commandActions()) {
            SCOPED_TRACE(action->objectName().toStdString());
            watcher.messages.clear();
            action->trigger();
            EXPECT_EQ(watcher.messages, c.messages);
            EXPECT_TRUE(window->ToolBar->isEnabled());
            // All the commands are looked at after each one, since a failed connect must not leave
            // another one switched off either.
            for (QAction* command : commandActions()) {
                EXPECT_TRUE(command->isEnabled());
            }
        }
        stop();
    }
}

TEST_F(MainWindowCommandsTest, NothingDisturbsARunningCommand) {
    const auto contents = Pattern(131072, 4);
    auto unit = startWith("25C1024", contents, UnitModel::Brask20);
    // Index 3 leaves room for the Key_Up pressed later. From index 0 that key could not move the
    // selection, and the check would prove nothing.
    window->Voltage->setCurrentIndex(3);
    const std::string dropped = path("dropped.bin");
    writeFile(dropped, std::string(131072, '\x00'));
    const int chipRow = window->ChipType->currentIndex();
    const std::vector<QAction*> guardedActions = {
        window->mnOpen,   window->mnSave,   window->mnExit,   window->mnRead,
        window->mnWrite,  window->mnCheck,  window->mnVWrite, window->mnModify,
        window->mnAWrite, window->mnStatus, window->mnClear};
    const std::vector<QWidget*> guardedWidgets = {
        window->ToolBar, window->BRASKTYPE, window->CheckBtn, window->ChipType, window->Voltage};
    // Only a widget that is enabled beforehand can show that the command is what disables it.
    for (QWidget* widget : guardedWidgets) {
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    }

    // Set inside the callback. If the callback never ran, none of its checks would either, and the
    // test would pass without having tried anything.
    bool tried = false;
    duringCommand([&] {
        tried = true;
        for (QWidget* widget : guardedWidgets) {
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
        }
        for (QAction* action : guardedActions) {
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
            // Triggered although it is disabled: the state and the effect are tested separately,
            // the effect by the comparisons after the read.
            action->trigger();
        }
        // A tool button can be clicked without going through the menu, so each widget the tool bar
        // has for an action gets a real click.
        for (QAction* button : window->ToolBar->actions()) {
            if (QWidget* widget = window->ToolBar->widgetForAction(button)) {
                QTest::mouseClick(widget, Qt::LeftButton);
            }
        }
        QTest::keyClick(window->ChipType, Qt::Key_Down);
        QTest::keyClick(window->BRASKTYPE, Qt::Key_Down);
        QTest::keyClick(window->Voltage, Qt::Key_Up);
        QTest::mouseClick(window->CheckBtn, Qt::LeftButton);
        // Typing into the grid.
        window->Grid->setCurrentIndex(window->Grid->model()->index(0, 1));
        window->Grid->setFocus();
        QTest::keyClicks(window->Grid, "12");
        // A drop and closing the window.
        QMimeData data;
        // The dropped file is as long as the chip and all zeros, so loading it would show in the
        // image. sendEvent delivers at once, which lets the data and the event live on the stack.
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        // close() returns false when the window refuses the close event.
        EXPECT_FALSE(window->close());
    });

    // The read, with all the attempts above inside it, is over when trigger() returns. What
    // follows looks for traces they may have left.
    window->mnRead->trigger();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(window->isVisible());
    // The read puts the chip's pattern into the image, so a clear, typed digits or the zeros of
    // the dropped file would show as a difference.
    EXPECT_EQ(image(131072), contents) << "no clear, load, typing or second command";
    EXPECT_EQ(unit->ChipMemory(), contents) << "no write";
    EXPECT_EQ(window->ChipType->currentIndex(), chipRow);
    EXPECT_EQ(window->Voltage->currentIndex(), 3);
    EXPECT_EQ(window->BRASKTYPE->currentIndex(), 0);
    EXPECT_TRUE(watcher.messages.empty());
    EXPECT_TRUE(watcher.otherModals.empty()) << "no dialog was opened";
    EXPECT_FALSE(window->ModForm->isVisible());
    EXPECT_FALSE(window->AreaForm->isVisible());

    // Everything is back as it was.
    for (QWidget* widget : guardedWidgets) {
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (QAction* action : guardedActions) {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_TRUE(window->Grid->isInputEnabled());
}

TEST_F(MainWindowCommandsTest, OpenAndSaveThroughTheirDialogs) {
    start();
    const auto contents = Pattern(256, 7);
    putIntoBuffer(contents);
    watcher.otherModal = [this](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        // The save dialog proposes a name and the Intel HEX filter. The handler then picks the
        // second filter and a .bin name, so the bytes are saved raw.
        EXPECT_EQ(dialog->selectedFiles().value(0).section('/', -1).toStdString(), "default.hex");
        EXPECT_EQ(dialog->selectedNameFilter().toStdString(), "インテルHEXフォーマット(*.HEX)");
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        dialog->selectFile(QString::fromStdString(path("saved.bin")));
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    };
    window->mnSave->trigger();
    // The file holds exactly the 256 bytes of the current chip type, not the whole buffer, which
    // is far longer.
    EXPECT_EQ(readFile(path("saved.bin")), std::string(contents.begin(), contents.end()));
    EXPECT_TRUE(watcher.messages.empty());

    // A bad Intel HEX file: message 0, and the image as it was, not even cleared.
    writeFile(path("bad.hex"), ":0400000001020304F2\r\n:0100100055FF\r\n");
    watcher.otherModal = [this](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selectedNameFilter().toStdString(),
                  "全てのデータフォーマット(*.HEX,*.IHX,*.IHEX,*.H86,*.MCS,*.A43,*.BIN,*.DAT,*.S19,"
                  "*.S28,*.S37,*.SREC,*.MOT,*.S,*.SX,*.S1,*.S2,*.S3,*.MHX,*.EXO)");
        dialog->selectFile(QString::fromStdString(path("bad.hex")));
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    };
    window->mnOpen->trigger();
    EXPECT_EQ(
        watcher.messages,
        std::vector<std::string>{"ファイルの読み込みでエラーが発生しました。 " + path("bad.hex") +
                                 "\n2 行目: チェックサムが FF です（正しくは 9A）"});
    // The first record is sound and would put 01 02 03 04 at address 0. The image is still the old
    // one, so nothing is taken over from a file that fails later on.
    EXPECT_EQ(image(256), contents);

    // Cancelling changes nothing.
    watcher.otherModal = [](QWidget& modal) { static_cast<QDialog&>(modal).reject(); };
    window->mnClear->trigger();
    // Neither 00h nor the FFh of a cleared buffer, so this mark would be lost if the cancelled
    // dialog still cleared or loaded anything.
    window->dataBuffer()[0] = 0x42;
    window->mnOpen->trigger();
    EXPECT_EQ(window->dataBuffer()[0], 0x42);
}

// Qt's own texts speak the program's language, the file list shows its columns whole, and a
// typed name of a missing file ends in the program's own message with the image kept.
TEST_F(MainWindowCommandsTest, OpenDialogSpeaksJapaneseAndAMissingFileKeepsTheImage) {
    start();
    const auto contents = Pattern(256, 9);
    putIntoBuffer(contents);
    writeFile(path("small.bin"), std::string(10, '\x01'));
    int shown = 0;
    watcher.otherModal = [&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        // A dialog that refused the name would come up again here. Rejecting it lets trigger()
        // return, and the count of 2 then fails the test below.
        if (++shown > 1) {  // still open after the missing name: leave
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder.path());
        auto* files = dialog->findChild<QTreeView*>();
        ASSERT_NE(files, nullptr);
        // The file system model fills in sizes and types from a thread of its own.
        const auto filledIn = [&] {
            const QAbstractItemModel& model = *files->model();
            const QModelIndex root = files->rootIndex();
            for (int row = 0; row < model.rowCount(root); ++row) {
                if (!model.index(row, 1, root).data().toString().isEmpty() &&
                    !model.index(row, 2, root).data().toString().isEmpty()) {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(filledIn));
        settle();  // and the columns take their widths
        // Only a difference from Qt's English text is asked for, here and for the Cancel button,
        // so the exact wording of the translation stays free.
        EXPECT_NE(dialog->findChild<QLabel*>("lookInLabel")->text(), "Look in:");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        EXPECT_NE(buttons->button(QDialogButtonBox::Cancel)->text(), "Cancel");
        EXPECT_FALSE(files->horizontalScrollBar()->isVisible());
        QHeaderView* header = files->header();
        // Column 0 is not measured cell by cell. From column 1 on, each cell and the heading must
        // fit the width of their section.
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(
                header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            for (int row = 0; row < files->model()->rowCount(files->rootIndex()); ++row) {
                const QModelIndex cell = files->model()->index(row, column, files->rootIndex());
                EXPECT_GE(header->sectionSize(column), files->sizeHintForIndex(cell).width())
                    << cell.data().toString().toStdString();
            }
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }

        auto* places = dialog->findChild<QListView*>("sidebar");
        ASSERT_NE(places, nullptr);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex place = places->model()->index(row, 0);
            // An entry wider than the viewport of the side bar would be cut off.
            EXPECT_LE(places->sizeHintForIndex(place).width(), places->viewport()->width())
                << place.data().toString().toStdString();
        }

        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // The name is typed and Open is clicked, as a user would do it, so the dialog's own
        // handling of a missing file is part of the test.
        name->setText(QStringLiteral("missing.bin"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    };
    window->mnOpen->trigger();
    // The dialog took the missing name and closed after one showing; the complaint came from the
    // program and not from Qt.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(watcher.messages.size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // message. The folder in the middle is left open.
    EXPECT_EQ(watcher.messages[0].rfind("ファイルの読み込みでエラーが発生しました。 ", 0), 0u);
    EXPECT_TRUE(
        watcher.messages[0].ends_with("missing.bin\n読み込めません: No such file or directory"))
        << watcher.messages[0];
    EXPECT_EQ(image(256), contents) << "nothing was loaded over the image";

    // The edit fields' own menu too.
    const std::unique_ptr<QMenu> menu(
        window->ModForm->findChild<QLineEdit*>("AdrEdit")->createStandardContextMenu());
    EXPECT_NE(menu->actions().value(0)->text(), "&Undo");
}

TEST_F(MainWindowCommandsTest, ClearAndEditLock) {
    start();
    chooseChip(10);
    // The last byte of the 131072-byte buffer is set to 00h while the large chip is chosen. The
    // clear is then done with chip type 0, to show that it does not stop at the size of the
    // current chip.
    window->dataBuffer()[131071] = 0x00;
    chooseChip(0);
    clickToolButton(window->sbFill);
    chooseChip(10);
    EXPECT_EQ(window->dataBuffer()[131071], 0xFF) << "the clear covers the whole buffer";
    // 131072 bytes of FFh add up to 1FE0000h, and the four digits shown are the low 16 bits: 0000.
    EXPECT_EQ(checksum(), "sum=0000");

    // The action is a toggle: the first trigger locks editing, and the one at the end unlocks it
    // and empties the panel.
    window->mnDsEdit->trigger();
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "編集不可");
    EXPECT_LE(window->StatusPanel2->sizeHint().width(), window->StatusPanel2->width())
        << "the text shows whole, not cut at the panel's edge";
    window->Grid->setCurrentIndex(window->Grid->model()->index(0, 1));
    window->Grid->setFocus();
    // The typing goes to the cell of byte 0. Unlocked it would give 12h; locked, the byte keeps
    // the FFh of the clear.
    QTest::keyClicks(window->Grid, "12");
    EXPECT_EQ(window->dataBuffer()[0], 0xFF);
    window->mnDsEdit->trigger();
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "");
}

}  // namespace
}  // namespace pellam
