// The special functions dialog of the real main window over a simulated bench, driven through
// its widgets: the status register panels, erase, identifier, and the chip type rule.
#include <QGroupBox>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStatusBar>

#include "StatusFrm.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

using sim::UnitModel;

// Says that the device's power does not come on; with no programmer attached, both erases and the
// identifier read are expected to end in this same text.
const char kNoSupply[] = "デバイスの電源が入りません。";

// Each test calls startWith first, since form() and everything built on it go through the window.
// Widgets are looked up again by object name on every call, so no reference outlives a restart.
// What the user would see is checked through panels() and statusLine(), and what reached the chip
// through the simulated unit's memory or the trace.
class StatusFormTest : public MainWindowTest {
protected:
    // A BRASK-10 with `chip` (none for ""), and the window on that chip type.
    std::shared_ptr<sim::SimulatedUnit> startWith(const char* chip) {
        // Stays null for "", so a test that starts without a programmer must not use the result.
        std::shared_ptr<sim::SimulatedUnit> unit;
        if (*chip) {
            unit = bench.Attach(UnitModel::Brask10, 0, chip);
        }
        start();
        // A chip type is chosen even with no programmer. 25C1024 is the fallback because its erase
        // group is enabled, so the erase buttons can still be clicked.
        chooseChip(FindChipRow(chip[0] ? chip : "25C1024"));
        return unit;
    }
    TStatusForm& form() { return *window->StatusForm; }
    // Shows the dialog without blocking and lets its opening read run.
    void open() {
        // show() returns at once, where a modal run would hold the test until the dialog closed.
        // Events are processed here so that the opening read, and any failure message from it, is
        // over before the test goes on.
        form().show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    template <typename Widget>
    Widget& child(const QString& name) {
        // The search needs both the object name and the type to match: a right name asked for as
        // the wrong Widget also gives null.
        auto* widget = form().findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return *widget;
    }
    void click(const char* button) {
        QTest::mouseClick(&child<QPushButton>(button), Qt::LeftButton);
    }
    void clickBit(int bit) {
        // A QLabel has no click of its own, so the bit is toggled by a real mouse event on the
        // label.
        QTest::mouseClick(&child<QLabel>(QStringLiteral("SBit%1").arg(bit)), Qt::LeftButton);
    }
    // The eight panels, bit 7 first.
    std::string panels() {
        std::string text;
        // Counting down puts the highest bit on the left, so the text reads as the register in
        // binary: 0x08 gives "00001000".
        for (int bit = 7; bit >= 0; --bit) {
            text += child<QLabel>(QStringLiteral("SBit%1").arg(bit)).text().toStdString();
        }
        return text;
    }
    std::string statusLine() {
        return child<QStatusBar>("StatusBar1").currentMessage().toStdString();
    }
    QComboBox& sectors() { return child<QComboBox>("cbSect"); }
    bool sectorSelectable(int index) {
        // QComboBox cannot be asked whether a single entry is enabled; the item of its standard
        // model can.
        return qobject_cast<QStandardItemModel*>(sectors().model())->item(index)->isEnabled();
    }
    // Moves the bench's simulated clock on, so a write the chip is still storing completes without
    // a real wait.
    void letTheChipFinish() { bench.clock().Advance(20000); }
    static bool Erased(const std::vector<std::uint8_t>& bytes, int from, int to) {
        // The range is half open: `to` is the first byte no longer checked. An erased byte reads
        // 0xFF.
        return std::all_of(bytes.begin() + from, bytes.begin() + to,
                           [](std::uint8_t b) { return b == 0xFF; });
    }
};

TEST_F(StatusFormTest, HasItsControlsAndOpensFromTheMenuReadingTheRegister) {
    startWith("25C1024");
    EXPECT_EQ(form().windowTitle(), "特殊機能設定");
    const std::pair<const char*, const char*> buttons[] = {{"ReadBtn", "&Read"},
                                                           {"WriteBtn", "&Write"},
                                                           {"SectErBtn", "セクタ消去"},
                                                           {"ChipErBtn", "チップ消去"},
                                                           {"RdIDBtn", "デバイスID"}};
    for (const auto& [name, caption] : buttons) {
        EXPECT_EQ(child<QPushButton>(name).text().toStdString(), caption);
    }
    const char* labels[] = {"SRWD", "UV", "X", "INC", "BP1", "BP0", "WEL", "WIP"};
    // Label1 stands for bit 7 and Label8 for bit 0, so Label(n) names SBit(8 - n): BP1 is Label5
    // and bit 3, BP0 is Label6 and bit 2.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(child<QLabel>(QStringLiteral("Label%1").arg(i + 1)).text().toStdString(),
                  labels[i]);
    }
    EXPECT_EQ(child<QGroupBox>("GrSectER").title().toStdString(), "セクタ＆チップイレーズ");
    EXPECT_EQ(sectors().count(), 4);
    EXPECT_EQ(sectors().itemText(3).toStdString(), "セクタ４");
    EXPECT_EQ(panels(), "--------");

    // Drops what was traced so far, so that the comparison below sees only the dialog's own
    // transfers.
    takeTrace();
    bool wasModal = false;
    std::string shown;
    // Must be set before the menu is triggered: the dialog runs modally inside trigger(), and the
    // click on OkBtn here is what lets that call return. The panels are copied while the dialog is
    // still open.
    watcher.otherModal = [&](QWidget& modal) {
        wasModal = &modal == &form() && modal.isModal();
        shown = panels();
        child<QPushButton>("OkBtn").click();
    };
    window->mnStatus->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shown, "00000000");
    EXPECT_FALSE(form().isVisible());
    // One status read over a connection of its own: supply on, frame, supply off.
    EXPECT_EQ(takeTrace(),
              "open \\\\.\\TolvUsbDrvDevice0 ok\n"
              "ioctl 222000 in=FECA ok\n"
              "ioctl 222014 in=0000 ok\n"
              "ioctl 222010 in=0001 ok\n"
              "ioctl 222008 in=0208 ok\n"
              "ioctl 222008 in=0208 ok\n"
              "ioctl 222000 in=FECE ok\n"
              "write 1 -> 1 : 05\n"
              "ioctl 222018 in=0001 ok\n"
              "read 1 -> 1 : 00\n"
              "ioctl 222000 in=FECA ok\n"
              "ioctl 222000 in=FFFF ok\n"
              "ioctl 222008 in=0000 ok\n"
              "close\n");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(StatusFormTest, AFailedFirstReadLeavesDashesAndClicksEditOnlyThreeBits) {
    startWith("");  // no programmer attached
    open();
    EXPECT_EQ(watcher.messages.size(), 1u) << "the failure is reported once";
    EXPECT_TRUE(form().isVisible());
    // Dashes mean that nothing has been read yet, which the held value 0 alone could not tell from
    // a register that is really zero.
    EXPECT_EQ(panels(), "--------");
    EXPECT_EQ(form().HeldStatus(), 0);

    // The first edit turns the dashes into digits: the held 0 with bit 3 toggled is 0x08.
    clickBit(3);
    EXPECT_EQ(panels(), "00001000");
    for (int bit : {6, 5, 4, 1, 0}) {
        clickBit(bit);
    }
    // Bit 7 can be edited, so two clicks set and clear it again and leave 0x08.
    clickBit(7);
    clickBit(7);
    EXPECT_EQ(panels(), "00001000");
    EXPECT_EQ(form().HeldStatus(), 0x08);
    EXPECT_EQ(statusLine(), "");

    click("ReadBtn");  // still no programmer: nothing changes but the report
    EXPECT_EQ(form().HeldStatus(), 0x08);
    EXPECT_EQ(watcher.messages.size(), 2u);
}

// The keyboard reaches everything the mouse does: Tab goes through the controls in the order they
// are laid out, and Space toggles the three bits that can be edited.
TEST_F(StatusFormTest, TabReachesTheEditableBitsInLayoutOrderAndSpaceTogglesThem) {
    startWith("25C1024");
    open();
    ASSERT_EQ(form().HeldStatus(), 0);
    // Without an active window QApplication::focusWidget() is null and the Tab keys below would
    // have no target.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    child<QPushButton>("OkBtn").setFocus();
    std::vector<std::string> visited;
    // The focus widget is asked for anew on each round, as every Tab moves it. Starting from
    // OkBtn, nine steps cover the three editable bits and the six other controls.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"SBit7", "SBit3", "SBit2", "WriteBtn", "ReadBtn",
                                                 "cbSect", "SectErBtn", "ChipErBtn", "RdIDBtn"}));

    QLabel& bp1 = child<QLabel>("SBit3");
    bp1.setFocus();
    QTest::keyClick(&bp1, Qt::Key_Space);
    EXPECT_EQ(form().HeldStatus(), 0x08);
    EXPECT_EQ(panels(), "00001000");
    EXPECT_NE(bp1.frameShadow(), QFrame::Sunken) << "the focused bit shows it";
    QTest::keyClick(&bp1, Qt::Key_Space);
    EXPECT_EQ(form().HeldStatus(), 0x00);
    // The key goes straight to the label although it cannot take the focus, so this checks that
    // the bit itself refuses the edit, apart from being skipped by Tab.
    QTest::keyClick(&child<QLabel>("SBit6"), Qt::Key_Space);
    EXPECT_EQ(form().HeldStatus(), 0x00) << "UV cannot be edited";
    EXPECT_EQ(child<QLabel>("SBit6").focusPolicy(), Qt::NoFocus);
}

TEST_F(StatusFormTest, WrittenProtectBitsReadBackAndKeepAnEraseOffTheChip) {
    auto unit = startWith("25C1024");
    const auto contents = Pattern(131072, 3);
    ASSERT_TRUE(unit->SetChipMemory(contents));
    open();
    clickBit(2);  // BP0: the upper quarter
    EXPECT_EQ(panels(), "00000100");
    click("WriteBtn");
    // BP0 as written (bit 2), with WEL (bit 1) and WIP (bit 0) set as long as the chip is storing;
    // both are gone in the read after the clock has moved on.
    EXPECT_EQ(panels(), "00000111") << "read back at once, while the chip still stores it";
    letTheChipFinish();
    click("ReadBtn");
    EXPECT_EQ(panels(), "00000100");

    // Index 3 is the last of four 0x8000-byte sectors, 0x18000 to 0x1FFFF, which is exactly the
    // quarter BP0 protects.
    sectors().setCurrentIndex(3);
    click("SectErBtn");
    EXPECT_EQ(statusLine(), "ブロックプロテクトされているため消去できません。");
    EXPECT_EQ(unit->ChipMemory(), contents);

    // Toggles BP0 back to 0. The register write has to finish before the erase, because the chip
    // is busy until then.
    clickBit(2);
    click("WriteBtn");
    letTheChipFinish();
    click("SectErBtn");
    EXPECT_EQ(statusLine(), "セクタ消去完了");
    EXPECT_TRUE(Erased(unit->ChipMemory(), 0x18000, 0x20000));
    EXPECT_EQ(panels(), "00000000");
}

TEST_F(StatusFormTest, EraseTheChosenSectorOrTheChipAndReadTheIdentifier) {
    auto unit = startWith("25C1024");
    const auto contents = Pattern(131072, 7);
    ASSERT_TRUE(unit->SetChipMemory(contents));
    open();
    // Index 1 starts at 1 * 0x8000, which the trace shows as the address bytes 00 80 00 after the
    // sector erase command 52.
    sectors().setCurrentIndex(1);
    takeTrace();
    click("SectErBtn");
    EXPECT_NE(takeTrace().find("write 1 -> 1 : 52\nwrite 3 -> 3 : 00 80 00"), std::string::npos);
    EXPECT_EQ(statusLine(), "セクタ消去完了");
    // A copy from before the chip erase, to show that the sectors on both sides of 0x8000 to
    // 0xFFFF kept their contents.
    const auto afterSector = unit->ChipMemory();
    EXPECT_TRUE(Erased(afterSector, 0x8000, 0x10000));
    EXPECT_TRUE(std::equal(contents.begin(), contents.begin() + 0x8000, afterSector.begin()));
    EXPECT_TRUE(
        std::equal(contents.begin() + 0x10000, contents.end(), afterSector.begin() + 0x10000));
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(window->mnRead->isEnabled());

    click("ChipErBtn");
    EXPECT_EQ(statusLine(), "チップ消去完了");
    EXPECT_TRUE(Erased(unit->ChipMemory(), 0, 131072));
    EXPECT_TRUE(form().isEnabled()) << "enabled again after the chip erase";

    // An edit not written to the chip serves as a marker: had the identifier read refreshed or
    // overwritten the held status, bit 7 would be lost.
    clickBit(7);
    click("RdIDBtn");
    EXPECT_EQ(statusLine(), "DeviceID:2910");
    EXPECT_EQ(panels(), "10000000") << "the identifier leaves the held status alone";
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(StatusFormTest, TheEraseGroupFollowsTheChipType) {
    startWith("");
    chooseChip(FindChipRow("25C020"));
    EXPECT_FALSE(child<QGroupBox>("GrSectER").isEnabled());
    chooseChip(FindChipRow("25C1024"));
    EXPECT_TRUE(child<QGroupBox>("GrSectER").isEnabled());
    EXPECT_TRUE(sectorSelectable(3));
    // Selects a sector the next chip type lacks, so the change to 25C512 has to move the selection
    // back to the first one. On its 0x10000 bytes, index 3 at 0x18000 would land on 0x8000, the
    // second sector.
    sectors().setCurrentIndex(3);

    // A 25C512 has two sectors: the others would wrap onto them.
    chooseChip(FindChipRow("25C512"));
    EXPECT_TRUE(child<QGroupBox>("GrSectER").isEnabled());
    EXPECT_TRUE(sectorSelectable(1));
    EXPECT_FALSE(sectorSelectable(2));
    EXPECT_FALSE(sectorSelectable(3));
    EXPECT_EQ(sectors().currentIndex(), 0);

    chooseChip(FindChipRow("25C256"));
    EXPECT_FALSE(child<QGroupBox>("GrSectER").isEnabled());

    // The chip type of the settings file is the one the dialog starts with.
    chooseChip(FindChipRow("25C512"));
    restart();
    EXPECT_TRUE(child<QGroupBox>("GrSectER").isEnabled());
    EXPECT_FALSE(sectorSelectable(2));
}

TEST_F(StatusFormTest, EraseAndIdentifierWithoutAProgrammerSaySoOnTheStatusLine) {
    startWith("");
    open();
    for (const char* button : {"SectErBtn", "ChipErBtn", "RdIDBtn"}) {
        SCOPED_TRACE(button);
        // All three buttons give the same text, so without clearing it a button that reported
        // nothing would pass on the message of the one before.
        child<QStatusBar>("StatusBar1").clearMessage();
        click(button);
        EXPECT_EQ(statusLine(), kNoSupply);
        EXPECT_TRUE(form().isEnabled());
    }
    EXPECT_EQ(watcher.messages.size(), 4u) << "the opening read and each of the three";
    EXPECT_EQ(panels(), "--------");
}

TEST_F(StatusFormTest, TheDialogIsOffWhileAnotherCommandRuns) {
    startWith("25C1024");
    auto* gauge = window->ProgForm->findChild<QProgressBar*>("ProgressBar");
    bool checked = false;
    // The gauge changes while the read is running, which gives the test a moment inside the
    // command to look at the dialog. Values of 0 are passed over, and `checked` limits the look to
    // the first step.
    QObject::connect(gauge, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && !checked) {
            checked = true;
            EXPECT_FALSE(form().isEnabled());
        }
    });
    window->mnRead->trigger();
    // Shows that the look inside the command took place; without it the test would pass even if
    // the gauge never moved.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(form().isEnabled());
}

}  // namespace
}  // namespace pellam
