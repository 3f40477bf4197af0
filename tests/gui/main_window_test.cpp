// The main window's start-up, command line, About box, dropped files, size limits, settings and
// chip type changes, on the real window over a simulated bench.
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "AreaFrm.h"
#include "ModFrm.h"
#include "StatusFrm.h"
#include "catalogue/catalogue.h"
#include "link/brask20_model.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

using sim::UnitModel;

// Flattens a menu into its captions, with "-" for each separator, so one comparison checks order,
// grouping and wording together. The "&" access keys stay in the text, so a changed key fails as
// well.
std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> captions;
    for (const QAction* action : menu.actions()) {
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return captions;
}

// The fixture's folder is new for each test, so no settings file exists here and all values come
// from the program's own defaults. Two units are attached to show that the first in the list is
// the one chosen.
TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    bench.Attach(UnitModel::Brask20, 1, "25C1024");
    start();

    EXPECT_EQ(window->windowHandle()->title().toStdString(), "Pellam USB");
    EXPECT_EQ(window->size(), QSize(589, 401));
    ASSERT_EQ(window->ChipType->count(), kChipTypeCount);
    EXPECT_EQ(window->ChipType->currentIndex(), 1);
    EXPECT_EQ(window->ChipType->currentText().toStdString(), "25C020(2K)");
    EXPECT_EQ(window->ChipType->itemText(28).toStdString(), "AK6416(16K)");
    EXPECT_EQ(window->Label2->text().toStdString(), "デバイス");
    EXPECT_EQ(window->CheckBtn->text().toStdString(), "CheckIt!");
    ASSERT_EQ(window->BRASKTYPE->count(), 2);
    EXPECT_EQ(window->BRASKTYPE->currentText().toStdString(), "BRASK-10-0");
    EXPECT_FALSE(window->Voltage->isEnabled()) << "a BRASK-10 has no voltage choice";
    EXPECT_EQ(window->Voltage->currentIndex(), -1);
    EXPECT_FALSE(window->BitLen->isVisible());
    EXPECT_TRUE(window->BitLen16->isChecked());

    // A 25C020 holds 2 Kbit, that is 256 bytes. At 16 bytes a row this makes 16 data rows, and the
    // heading row is counted too, hence 17.
    EXPECT_EQ(window->Grid->gridRowCount(), 17);
    EXPECT_EQ(cellText(0, 0), " 00000");
    // cellText counts data rows without the heading row. Column 0 is the address and columns 1 to
    // 16 are the bytes, so (15, 16) is the chip's last byte, 0xFF.
    EXPECT_EQ(cellText(15, 16), "FF");
    // 256 bytes of 0xFF add up to 65280, which is FF00 in hexadecimal.
    EXPECT_EQ(checksum(), "sum=FF00");
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "");
    EXPECT_EQ(window->StatusPanel0->width(), 400);
    EXPECT_EQ(window->StatusPanel1->width(), 80);
    EXPECT_EQ(window->StatusPanel2->width(), 50);
    EXPECT_TRUE(window->session().texts.japaneseText());

    EXPECT_EQ(window->mnFile->title().toStdString(), "ファイル(&F)");
    EXPECT_EQ(
        Captions(*window->mnFile),
        (std::vector<std::string>{"ファイルを開く(&O)", "ファイルを保存(&S)", "ジョブを開く(&J)...",
                                  "ジョブとして保存(&B)...", "プログラム終了(&X)"}));
    EXPECT_EQ(window->mnTool->title().toStdString(), "ツール(&T)");
    EXPECT_EQ(
        Captions(*window->mnTool),
        (std::vector<std::string>{
            "デバイスデータの読み込み(&R)", "デバイスへの書込み(&W)", "デバイスのチェック(&C)",
            "書き込み＆ベリファイ(&V)", "-", "データモディファイ(&M)", "領域を指定してアクセス(&E)",
            "特殊機能設定(&S)", "-", "バッファのクリア(&X)", "編集不可(&D)"}));
    EXPECT_TRUE(window->mnDsEdit->isCheckable());
    EXPECT_FALSE(window->mnDsEdit->isChecked());
    EXPECT_TRUE(window->mnStatus->isEnabled()) << "an SPI chip is chosen";
    EXPECT_EQ(Captions(*window->mnHelp), std::vector<std::string>{"バージョン情報(&V)"});

    // Tool bar: caption, hint and size of every button, separators where designed.
    struct Button {
        QAction* action;
        const char* caption;
        const char* hint;
    };
    const Button buttons[] = {
        {window->sbOpen, "開く", "ファイルを開く"},
        {window->sbSave, "保存", "ファイルを保存"},
        {window->sbRead, "読み出し", "デバイスの読み出し"},
        {window->sbWrite, "書き込み", "デバイスの書き込み"},
        {window->sbCompare, "比較", "デバイスの比較"},
        {window->VWriteBtn, "自動書込", "書き込み＆ベリファイ"},
        {window->sbModify, "ﾓﾃﾞｨﾌｧｲ", "デバイスのモディファイ"},
        {window->sbReadWrite, "領域指定", "領域を指定して読み書き"},
        {window->sbFill, "クリア", "バッファのクリア"},
    };
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.caption);
        EXPECT_EQ(button.action->text().toStdString(), button.caption);
        EXPECT_EQ(button.action->toolTip().toStdString(), button.hint);
        EXPECT_FALSE(button.action->icon().isNull());
        // The tool bar makes the button for an action itself, so size and style can be read only
        // from the widget it returns. The cast gives null for anything but a tool button, and the
        // assertion below stops the test before null is used.
        auto* toolButton =
            qobject_cast<QToolButton*>(window->ToolBar->widgetForAction(button.action));
        ASSERT_NE(toolButton, nullptr);
        EXPECT_EQ(toolButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_GE(toolButton->width(), 48);
        EXPECT_GE(toolButton->height(), 32);
    }
    // One letter per entry makes the grouping comparable as a string: groups of 2, 1, 3 and 3
    // buttons, which together are the nine of the table above.
    std::string layout;
    for (const QAction* action : window->ToolBar->actions()) {
        layout += action->isSeparator() ? "|" : "B";
    }
    EXPECT_EQ(layout, "BB|B|BBB|BBB");

    // The six dialogs exist, each once, created after the window in the designed order.
    const QObjectList children = window->children();
    const QObject* dialogs[] = {window->AboutForm,  window->ModForm,  window->ProgForm,
                                window->CmpErrForm, window->AreaForm, window->StatusForm};
    // QObject keeps its children in the order they were added, so a rising position means the
    // designed creation order. indexOf gives -1 for an object that is not a child of the window,
    // and since -1 is not greater than this start value, even the first dialog has to be a child.
    qsizetype previous = -1;
    for (const QObject* dialog : dialogs) {
        ASSERT_NE(dialog, nullptr);
        const qsizetype position = children.indexOf(dialog);
        EXPECT_GT(position, previous);
        previous = position;
        EXPECT_FALSE(static_cast<const QWidget*>(dialog)->isVisible());
    }
    EXPECT_TRUE(watcher.aboutVersions.empty());
}

// Starts the window with each command line and answers whatever About box it opens.
TEST_F(MainWindowTest, CommandLineOpensAboutOnceOrLoadsTheLastFile) {
    const std::string first = path("first.bin");
    const std::string second = path("second.bin");
    // Each file is exactly as long as the default chip, 256 bytes, so the first and the last byte
    // of the buffer both tell which file was loaded.
    writeFile(first, std::string(256, '\x11'));
    writeFile(second, std::string(256, '\x22'));
    // firstByte is 0xFF where no file is to be loaded, because the buffer then keeps its blank
    // contents.
    struct Case {
        std::vector<std::string> arguments;
        bool about;
        std::uint8_t firstByte;
    };
    // With several files the last one stays: {first, second} gives 0x22 and the reverse gives
    // 0x11. Unknown switches and empty arguments are passed over, so {first, "-x", ""} still ends
    // with 0x11. "-help" with a file does both things. The slash forms are tried on Windows alone,
    // since elsewhere a leading slash begins an absolute path.
    const Case cases[] = {
        {{"-h"}, true, 0xFF},
        {{"-H"}, true, 0xFF},
        {{"-?"}, true, 0xFF},
        {{"-help", second}, true, 0x22},
#ifdef _WIN32
        {{"/h"}, true, 0xFF},
        {{"/?"}, true, 0xFF},
#endif
        {{"-"}, false, 0xFF},
        {{"-x"}, false, 0xFF},
        {{""}, false, 0xFF},
        {{first, second}, false, 0x22},
        {{second, first}, false, 0x11},
        {{first, "-x", ""}, false, 0x11},
    };
    // All cases share one settings file, which stop() writes. A case that expects 0xFF after one
    // that loaded a file therefore also shows that a file from the command line is not loaded
    // again at the next start.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // The watcher outlives each window, so its list has to be emptied or the versions from
        // earlier cases would be counted again.
        watcher.aboutVersions.clear();
        start(c.arguments);
        // The About box opens and is answered inside the event loop. Without these passes the list
        // could be compared before the box has come up.
        settle();
        EXPECT_EQ(watcher.aboutVersions,
                  c.about ? std::vector<std::string>{PELLAM_VERSION} : std::vector<std::string>{});
        EXPECT_EQ(window->dataBuffer()[0], c.firstByte);
        EXPECT_EQ(window->dataBuffer()[255], c.firstByte);

        // Only the first activation opens it.
        window->AboutForm->show();
        // Taking the activation away from the main window makes the return to it below a real
        // second activation; without that, nothing would be tested.
        window->AboutForm->activateWindow();
        settle();
        window->AboutForm->hide();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Gives an About box opened by mistake the time to appear and be recorded before the count
        // is checked.
        settle();
        EXPECT_EQ(watcher.aboutVersions.size(), c.about ? 1u : 0u);
        // start() builds the new window before its pointer lets go of the old one, so without this
        // two windows would exist for a moment over the same bench and settings file.
        stop();
    }
}

TEST_F(MainWindowTest, FileOnTheCommandLineBeatsTheSettings) {
    writeFile(path("fromsettings.bin"), std::string(256, '\x33'));
    writeFile(path("fromcommandline.bin"), std::string(256, '\x44'));
    // The fixture passes its own folder as the program's folder, which is why this bare name leads
    // to the file written above.
    writeFile(settingsPath(), "[Default]\r\nFileName=fromsettings.bin\r\n");

    start();  // a name without a folder is looked for beside the program
    EXPECT_EQ(window->dataBuffer()[0], 0x33);
    EXPECT_EQ(checksum(), "sum=3300");
    // restart() closes the window first, and saving leaves an existing FileName line in place. The
    // settings still name the other file at this start, so the two sources really compete.
    restart({path("fromcommandline.bin")});
    EXPECT_EQ(window->dataBuffer()[0], 0x44);
    // 256 times 0x44 is 0x4400, so the sum confirms that the whole buffer came from this file and
    // not just its first byte.
    EXPECT_EQ(checksum(), "sum=4400");
}

// The menu and -h show one version, the one the downloads carry (once 2.00 and 1.10).
TEST_F(MainWindowTest, AboutFromTheMenuShowsTheProgramsVersion) {
    start();
    EXPECT_EQ(window->AboutForm->windowTitle().toStdString(), "バージョン情報");
    // The box runs its own event loop inside trigger(), and the watcher's timer clicks OK from
    // there. When trigger() returns the version is already recorded, so no waiting is needed.
    window->mnAbout->trigger();
    EXPECT_EQ(watcher.aboutVersions, std::vector<std::string>{PELLAM_VERSION});
    EXPECT_FALSE(window->AboutForm->isVisible());
}

// A handler that throws does not end the program: the user sees what went wrong and goes on.
TEST_F(MainWindowTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    start();
    // The throw happens in a timer callback run by the event loop, not in a call made by this
    // test. Tying the timer to the window cancels the callback should the window be destroyed
    // first.
    QTimer::singleShot(0, window.get(), [] { throw std::runtime_error("the handler failed"); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }));
    EXPECT_EQ(watcher.messages,
              std::vector<std::string>{"予期しないエラーが起きました。\nthe handler failed"});

    // One byte is made different from blank so that the clear command has something to undo. Its
    // return to 0xFF shows that commands still work after the exception.
    window->dataBuffer()[0] = 0x00;
    window->mnClear->trigger();
    EXPECT_EQ(window->dataBuffer()[0], 0xFF);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, DropOfThreeFilesLoadsOnlyTheFirst) {
    start();
    window->dataBuffer()[0x10] = 0x5A;  // kept where the Intel HEX file names nothing
    window->Grid->refresh();
    const std::string files[] = {path("one.HEX"), path("two.bin"), path("three.bin")};
    // The record holds four bytes for address 0000. Its bytes 04, 01, 02, 03 and 04 add up to 0E,
    // and F2 brings the sum to 100, so the checksum is right. Loaded as raw data the file would
    // put the colon, 3A, into byte 0 instead of 01.
    writeFile(files[0], ":0400000001020304F2\r\n:00000001FF\r\n");
    // The other two files fill the whole chip, so loading either of them would overwrite both the
    // blank byte 4 and the 5A at 0x10 that are checked below.
    writeFile(files[1], std::string(256, '\x22'));
    writeFile(files[2], std::string(256, '\x33'));

    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(file)));
    }
    data.setUrls(urls);
    const QPoint inside = window->Grid->geometry().center();
    // A drop is delivered in practice only after the drag was accepted on entering, so that step
    // is checked first. The events just point to the data and do not own it; it has to live until
    // both are handled.
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent calls the handler before it returns, so the results can be checked at once.
    QCoreApplication::sendEvent(window.get(), &drop);

    EXPECT_EQ(image(5), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xFF}));
    EXPECT_EQ(window->dataBuffer()[0x10], 0x5A);
    EXPECT_EQ(cellText(0, 1), "01");
    // Address 0x10 is 16, the first byte of the second data row, hence row 1 and column 1.
    EXPECT_EQ(cellText(1, 1), "5A");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(MainWindowTest, OnlyTheHeightCanChangeAndTheWidthFollowsTheScrollBar) {
    bench.Attach(UnitModel::Brask10, 0, "25C1024");
    writeFile(settingsPath(), "[Default]\r\nDevIndex=10\r\n");
    // The window is built by hand because start() would show and activate it at once, and the
    // width before the first activation is to be seen here.
    MainFormSetup setup;
    setup.settingsPath = settingsPath();
    window = std::make_unique<TMainForm>(tracer, bench.clock(), std::move(setup));
    // A 25C1024 holds 131072 bytes, which makes 8192 rows of 16 and the heading row.
    EXPECT_EQ(window->Grid->gridRowCount(), 8193);
    EXPECT_EQ(window->width(), 589) << "not yet activated";
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->Grid->hasVerticalScrollBar());
    // The scroll bar adds 16 pixels to the 589, so the columns keep their room when it appears.
    EXPECT_EQ(window->width(), 605);

    const int screenHeight = window->screen()->geometry().height();
    // The width is fixed by giving the minimum and the maximum the same value; only the heights
    // differ. The two resize calls below go past these limits in both directions and have to end
    // at them.
    EXPECT_EQ(window->minimumSize(), QSize(605, 216));
    EXPECT_EQ(window->maximumSize(), QSize(605, screenHeight));
    window->resize(700, 100);
    EXPECT_EQ(window->size(), QSize(605, 216));
    window->resize(500, screenHeight + 100);
    EXPECT_EQ(window->size(), QSize(605, screenHeight));

    window->resize(605, 401);
    chooseChip(0);  // 25C010: eight rows fit
    EXPECT_FALSE(window->Grid->hasVerticalScrollBar());
    // Both width limits have to drop together with the scroll bar. If they stayed at 605, the
    // window could not become narrower.
    EXPECT_EQ(window->size(), QSize(589, 401));
    window->resize(589, 216);  // too low for them now
    EXPECT_TRUE(window->Grid->hasVerticalScrollBar());
    EXPECT_EQ(window->size(), QSize(605, 216));
}

// The columns fill the grid at both widths, each wide enough for its text with Qt's grid line
// drawn inside it, and no white band is left after the dump column.
TEST_F(MainWindowTest, ColumnsFillTheGridAtBothWidths) {
    bench.Attach(UnitModel::Brask10, 0, "25C1024");
    start();
    const HexGrid& grid = *window->Grid;
    for (int chipRow : {10, 0}) {  // with the scroll bar, then without
        chooseChip(chipRow);
        // Lets layout work that is still queued finish, so that the widths below are measured in
        // their final state.
        QCoreApplication::processEvents();
        SCOPED_TRACE(window->width());
        EXPECT_EQ(grid.columnWidth(0), 50);
        for (int column = 1; column <= 16; ++column) {
            EXPECT_EQ(grid.columnWidth(column), 25);
        }
        // The address column and the 16 byte columns take 50 + 16 * 25 = 450 pixels. The dump
        // column gets what remains, and the next check requires its right edge to meet the edge of
        // the viewport exactly.
        EXPECT_GE(grid.columnWidth(17), 127);
        EXPECT_EQ(grid.columnViewportPosition(17) + grid.columnWidth(17), grid.viewport()->width());
    }
    EXPECT_EQ(window->width(), 589);
}

TEST_F(MainWindowTest, SettingsAreWrittenAtExitAndRestoredAtStart) {
    start();  // first start, no settings file
    // The window's place follows the design's keys (an addition of this program's).
    const std::string place = "Left=" + std::to_string(window->x()) +
                              "\r\nTop=" + std::to_string(window->y()) + "\r\nHeight=401\r\n";
    stop();
    // With no programmer attached the voltage has no choice, saved as -1, and no Programmer line
    // is written. BitLenMode=1 stands for the 16-bit button, which is chosen by default.
    EXPECT_EQ(readFile(settingsPath()),
              "[Default]\r\nDevIndex=1\r\nBitLenMode=1\r\nVoltage=-1\r\nEditLock=0\r\n" + place);

    bench.Attach(UnitModel::Brask20, 0, "BR9016");
    // This file has a comment, a section of its own and few of the program's keys, to show that
    // saving edits the file in place and does not rewrite it from nothing.
    writeFile(settingsPath(),
              "; written by hand\r\n[Default]\r\nFileName=missing.hex\r\nBitLenMode=0\r\n"
              "[Other]\r\nKey=value\r\n");
    start();
    EXPECT_TRUE(window->BitLen8->isChecked());
    ASSERT_TRUE(window->Voltage->isEnabled()) << "a BRASK-20 is chosen";
    window->Voltage->setCurrentIndex(0);
    chooseChip(24);
    window->mnDsEdit->trigger();
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "編集不可");
    stop();
    // Lines already there keep their place and text, even those the program has no use for.
    // Missing keys are added at the end of [Default], before the next section. The place is the
    // same as at the first start because the file gave none.
    EXPECT_EQ(readFile(settingsPath()),
              "; written by hand\r\n[Default]\r\nFileName=missing.hex\r\nBitLenMode=0\r\n"
              "DevIndex=24\r\nVoltage=0\r\nEditLock=1\r\nProgrammer=BRASK-20-0\r\n" +
                  place + "[Other]\r\nKey=value\r\n");

    start();
    EXPECT_EQ(window->ChipType->currentIndex(), 24);
    // A BR9016 holds 16 Kbit, that is 2048 bytes: 128 rows of 16 and the heading row.
    EXPECT_EQ(window->Grid->gridRowCount(), 129);
    EXPECT_FALSE(window->mnStatus->isEnabled()) << "a 3-wire chip has no special functions";
    EXPECT_EQ(window->Voltage->currentIndex(), 0);
    EXPECT_TRUE(window->BitLen8->isChecked());
    EXPECT_TRUE(window->mnDsEdit->isChecked());
    EXPECT_TRUE(window->Grid->isEditLocked());
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "編集不可");
    // There were three starts but two messages: at the first start no settings file named a file
    // to load.
    EXPECT_EQ(watcher.messages,
              std::vector<std::string>(2, "ファイルの読み込みでエラーが発生しました。 " +
                                              path("missing.hex") +
                                              "\n読み込めません: No such file or directory"))
        << "the missing start-up file is reported at each start";
}

TEST_F(MainWindowTest, ChipTypeChangeSendsTheBusModeAndSetsGridAndMenu) {
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    start();
    // Throws away what the start-up sent, so the next trace holds the chip change alone. Comparing
    // that trace as a whole also rules out additional commands.
    takeTrace();
    chooseChip(24);  // BR9016: 3-wire
    EXPECT_EQ(takeTrace(), "open \\\\.\\TolvUsbDrvDevice0 ok\nioctl 222008 in=0040 ok\nclose\n");
    EXPECT_EQ(window->Grid->gridRowCount(), 129);
    EXPECT_FALSE(window->mnStatus->isEnabled());

    chooseChip(10);  // 25C1024: SPI
    EXPECT_EQ(takeTrace(), "open \\\\.\\TolvUsbDrvDevice0 ok\nioctl 222008 in=0008 ok\nclose\n");
    EXPECT_EQ(window->Grid->gridRowCount(), 8193);
    EXPECT_TRUE(window->mnStatus->isEnabled());
    // 131072 bytes of 0xFF add up to 1FE0000 in hexadecimal. The sum shows the low 16 bits, which
    // are 0000.
    EXPECT_EQ(checksum(), "sum=0000");

    chooseChip(0);
    takeTrace();
    window->CheckBtn->click();  // "CheckIt!" blinks the unit, then sends the bus mode again
    const std::string blinked = takeTrace();
    EXPECT_NE(blinked.find("ioctl 222008 in=0048 ok"), std::string::npos);
    // The blink may stand anywhere in the trace, but the bus mode has to be the last command, so
    // that the unit is left ready for the chosen chip.
    EXPECT_TRUE(blinked.ends_with("ioctl 222008 in=0008 ok\nclose\n")) << blinked;
}

// The settings' chip row sends its bus mode only when it names a row; the start-up's own chip
// type change always sends one.
TEST_F(MainWindowTest, IgnoredDevIndexSendsNoBusModeOfItsOwn) {
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    const std::string busMode =
        "open \\\\.\\TolvUsbDrvDevice0 ok\nioctl 222008 in=0008 ok\nclose\n";
    struct Case {
        std::string devIndex;
        int chipRow;
        int busModes;
    };
    // Valid rows run from 0 to kChipTypeCount - 1, so the first three values lie below the range,
    // just past it and far past it. They leave the default row 1 and the single bus mode of the
    // start-up. Row 3 is valid and adds one of its own, which makes two.
    const Case cases[] = {
        {"-1", 1, 1}, {std::to_string(kChipTypeCount), 1, 1}, {"0x7FFFFFFF", 1, 1}, {"3", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devIndex);
        writeFile(settingsPath(), std::string("[Default]\r\nDevIndex=") + c.devIndex + "\r\n");
        start();
        EXPECT_EQ(window->ChipType->currentIndex(), c.chipRow);
        const std::string trace = takeTrace();
        // The start-up first tries the device names one after another. Cutting at this name and
        // then dropping its line leaves what was sent after the search. If the name were absent,
        // substr would throw and the test would fail instead of passing by chance.
        const std::string afterProbe = trace.substr(trace.find("open \\\\.\\TolvUsb2Device9"));
        std::string expected;
        for (int i = 0; i < c.busModes; ++i) {
            expected += busMode;
        }
        EXPECT_EQ(afterProbe.substr(afterProbe.find('\n') + 1), expected);
        stop();
    }
}

// Enter presses no button of a dialog but the OK kind of the compare-error dialog and the About
// box and the OK of the special functions, which start nothing.
TEST_F(MainWindowTest, EnterPressesNoCommandButtonOfAnyDialog) {
    start();
    // The entries pair dialog and button name because names repeat between dialogs: BitBtn1 is
    // found in both the About box and the compare-error dialog.
    const std::pair<QWidget*, const char*> mayTakeEnter[] = {
        {window->AboutForm, "BitBtn1"},
        {window->CmpErrForm, "BitBtn1"},
        {window->CmpErrForm, "BitBtn2"},
        {window->StatusForm, "OkBtn"},
    };
    const QWidget* dialogs[] = {window->AboutForm,  window->ModForm,  window->ProgForm,
                                window->CmpErrForm, window->AreaForm, window->StatusForm};
    int buttons = 0;
    for (const QWidget* dialog : dialogs) {
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            SCOPED_TRACE(dialog->metaObject()->className() + std::string(" ") +
                         button->objectName().toStdString());
            ++buttons;
            const bool allowed = std::any_of(
                std::begin(mayTakeEnter), std::end(mayTakeEnter), [&](const auto& entry) {
                    return entry.first == dialog && button->objectName() == entry.second;
                });
            if (!allowed) {
                // In a QDialog, push buttons are auto-default unless told otherwise, and Enter
                // then presses the one with the focus. Both properties have to be off for Enter to
                // do nothing.
                EXPECT_FALSE(button->autoDefault());
                EXPECT_FALSE(button->isDefault());
            }
        }
    }
    // Guards against a loop that finds no buttons and so passes without checking anything.
    EXPECT_GE(buttons, 15) << "every dialog's buttons were looked at";
}

// A BRASK-20 reports its name in code page 932.
TEST_F(MainWindowTest, ProgrammerListDecodesUnitNames) {
    bench.Attach(UnitModel::Brask20, 0, "25C020")->SetName("\xD7\xB2\xDD\x2D\x41");
    // The pair 82 A0 is one character, あ. The pair 85 86 has no character in this code page and
    // comes out as a single ・, not as one mark for each byte.
    bench.Attach(UnitModel::Brask20, 1, "25C020")->SetName("\x82\xA0\x85\x86");
    start();
    ASSERT_EQ(window->BRASKTYPE->count(), 2);
    EXPECT_EQ(window->BRASKTYPE->itemText(0).toStdString(), "ﾗｲﾝ-A");
    EXPECT_EQ(window->BRASKTYPE->itemText(1).toStdString(), "あ・");
}

TEST_F(MainWindowTest, ProgrammerListIsProbedAgainWhenOpened) {
    bench.Attach(UnitModel::Brask10, 3, "25C020");
    start();
    ASSERT_EQ(window->BRASKTYPE->count(), 1);
    EXPECT_FALSE(window->Voltage->isEnabled());

    // Plugged in after the list was made, so it stays unknown until the list is opened. Though its
    // number 1 is lower than 3, it is listed second, as BRASK-10 units come before BRASK-20 units.
    bench.Attach(UnitModel::Brask20, 1, "25C020")->SetName("");
    window->BRASKTYPE->showPopup();
    window->BRASKTYPE->hidePopup();
    ASSERT_EQ(window->BRASKTYPE->count(), 2);
    EXPECT_EQ(window->BRASKTYPE->itemText(1).toStdString(), "BRASK-20-1");
    EXPECT_EQ(window->BRASKTYPE->currentIndex(), 0) << "the position is kept";

    window->BRASKTYPE->setCurrentIndex(1);
    // A combo box sends activated() for a user's choice but not for setCurrentIndex(), so a test
    // has to send it to have the choice acted upon.
    emit window->BRASKTYPE->activated(1);
    EXPECT_TRUE(window->Voltage->isEnabled());
    // The addresses are compared: the connection has to refer to the one shared model object, not
    // to an equal one.
    EXPECT_EQ(&window->session().connection.currentModel(), &Brask20Model());
    window->BRASKTYPE->setCurrentIndex(0);
    emit window->BRASKTYPE->activated(0);
    EXPECT_FALSE(window->Voltage->isEnabled());
}

// "CheckIt!" blinks the unit's lamp, and the status line names the unit, or says it did not answer.
TEST_F(MainWindowTest, CheckItSaysWhichProgrammerWasChecked) {
    bench.Attach(UnitModel::Brask10, 0, "25C020");
    bench.Attach(UnitModel::Brask20, 1, "25C020")->SetName("\xD7\xB2\xDD\x2D\x41");
    start();
    window->CheckBtn->click();
    EXPECT_EQ(status(), "BRASK-10-0 を確認しました（表示灯を点滅させました）。");

    window->BRASKTYPE->setCurrentIndex(1);
    emit window->BRASKTYPE->activated(1);
    window->CheckBtn->click();
    EXPECT_EQ(status(), "ﾗｲﾝ-A を確認しました（表示灯を点滅させました）。");

    bench.Detach(UnitModel::Brask20, 1);  // unplugged since the list was made
    // The list is not probed again here, so it still holds the name of the missing unit and the
    // status line can say which one did not answer.
    window->CheckBtn->click();
    EXPECT_EQ(status(), "ﾗｲﾝ-A が応答しません。");
    EXPECT_TRUE(watcher.messages.empty());
}

// The chip type and voltage were used with one programmer: after a restart that one is chosen
// again wherever the list puts it, and a BRASK-20 always shows the voltage it supplies.
TEST_F(MainWindowTest, TheProgrammerIsRememberedByNameAndShowsItsVoltage) {
    bench.Attach(UnitModel::Brask10, 0, "25C040");
    bench.Attach(UnitModel::Brask20, 1, "25C040")->SetName("");
    start();
    EXPECT_EQ(window->BRASKTYPE->currentText().toStdString(), "BRASK-10-0");
    window->BRASKTYPE->setCurrentIndex(1);
    emit window->BRASKTYPE->activated(1);
    ASSERT_TRUE(window->Voltage->isEnabled());
    EXPECT_EQ(window->Voltage->currentText().toStdString(), "3.3V") << "what the unit supplies";
    chooseChip(FindChipRow("25C040"));
    stop();
    // The line ends on both sides make sure that a whole line is matched, not part of another key
    // or of a longer name.
    EXPECT_NE(readFile(settingsPath()).find("\r\nProgrammer=BRASK-20-1\r\n"), std::string::npos)
        << readFile(settingsPath());

    start();
    EXPECT_EQ(window->BRASKTYPE->currentText().toStdString(), "BRASK-20-1");
    EXPECT_EQ(window->ChipType->currentIndex(), FindChipRow("25C040"));
    EXPECT_TRUE(window->Voltage->isEnabled());
    EXPECT_EQ(window->Voltage->currentText().toStdString(), "3.3V");
    takeTrace();
    window->mnRead->trigger();
    // The device name in the trace tells the units apart: this one is number 1 of the BRASK-20
    // kind, while the BRASK-10 would be opened as TolvUsbDrvDevice0.
    EXPECT_NE(takeTrace().find("open \\\\.\\TolvUsb2Device1"), std::string::npos)
        << "the BRASK-20 is the one used";
    stop();

    // A file of an older version, without the key, with a BRASK-20 first in the list.
    writeFile(settingsPath(), "[Default]\r\nDevIndex=2\r\nVoltage=-1\r\n");
    bench.Detach(UnitModel::Brask10, 0);
    start();
    EXPECT_EQ(window->BRASKTYPE->currentText().toStdString(), "BRASK-20-1");
    EXPECT_EQ(window->ChipType->currentIndex(), 2);
    // The saved -1 means that no voltage was chosen. For a BRASK-20 it must not leave the box
    // empty, so the box shows what the unit supplies.
    EXPECT_EQ(window->Voltage->currentText().toStdString(), "3.3V");
}

// The voltage the list shows is the one the unit is asked for.
TEST_F(MainWindowTest, EachVoltageShownIsTheOneSupplied) {
    bench.Attach(UnitModel::Brask20, 0, "25C020")->SetName("");
    start();
    ASSERT_TRUE(window->Voltage->isEnabled());
    // Rows count from 0 but the value sent counts from 1, so row 2, "3.3V", is sent as 0003.
    const std::pair<const char*, const char*> shownAndSent[] = {
        {"1.8V", "ioctl 222054 in=0001 ok"},
        {"2.5V", "ioctl 222054 in=0002 ok"},
        {"3.3V", "ioctl 222054 in=0003 ok"},
        {"5.0V", "ioctl 222054 in=0004 ok"},
    };
    // Ties the table to the list: an added voltage fails here first, before the loop could read
    // past the end of the table.
    ASSERT_EQ(window->Voltage->count(), static_cast<int>(std::size(shownAndSent)));
    for (int row = 0; row < window->Voltage->count(); ++row) {
        const auto& [shown, sent] = shownAndSent[row];
        SCOPED_TRACE(shown);
        window->Voltage->setCurrentIndex(row);
        EXPECT_EQ(window->Voltage->currentText().toStdString(), shown);
        takeTrace();
        // The trace was emptied after the row was changed, so the voltage has to be sent by the
        // read command itself, from what the box shows at that moment.
        window->mnRead->trigger();
        EXPECT_NE(takeTrace().find(sent), std::string::npos);
    }
    EXPECT_TRUE(watcher.messages.empty());
}

// The program's own icon in the title and task bars, at the sizes they ask for, on every system.
TEST_F(MainWindowTest, WindowShowsTheProgramsIcon) {
    start();
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The smallest and the largest size are asked for by name, since an icon with one picture
    // would also pass the check for null.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_FALSE(window->AboutForm->windowIcon().isNull());
}

}  // namespace
}  // namespace pellam
