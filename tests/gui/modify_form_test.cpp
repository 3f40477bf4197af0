// The modify dialog in the real main window over a simulated bench: what its fields take, how
// they follow the chip type and the dialog's activation, and a byte or word read and written
// through its buttons into the grid and the chip.
#include <QLabel>
#include <QLineEdit>

#include "ModFrm.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

// The tests compare these texts with `watcher.messages` as whole strings, so a change of wording
// in the program has to be made here too.
const char kAlignError[] =
    "16ビットモードで奇数アドレスが指定されました。16ビットモードでは、アドレスは偶数になるようにし"
    "てください。";
const char kRangeError[] = "アドレスが範囲外です。正しいアドレスを入力してください。";
const char kReadError[] = "データの読込でエラーが発生しました。";

// Each test calls startWith first: `modify` is null until open() has run, and field(), button(),
// text() and panel() all search the dialog through it.
class ModifyFormTest : public MainWindowTest {
protected:
    // One BRASK-10 with `chip` holding `contents`, the window on that chip type, the image filled
    // with 0x11 and the dialog open and active.
    std::shared_ptr<sim::SimulatedUnit> startWith(const char* chip,
                                                  const std::vector<std::uint8_t>& contents) {
        // The 0x11 fill marks bytes the dialog has not touched: a test that later finds 0x11 at an
        // address knows that nothing was read or written there.
        auto unit = startOnChip(chip, contents, 0x11);
        open();
        return unit;
    }
    // Opens the dialog through the menu action, as a user would, and waits until it is the active
    // window. The trace gathered so far is then dropped, so a later takeTrace() returns only what
    // the test itself caused.
    void open() {
        window->mnModify->trigger();
        modify = window->ModForm;
        activate(modify);
        takeTrace();
    }
    // Activation arrives through the event loop, so the helper waits for it instead of trusting
    // the call. A failing ASSERT here leaves only this helper; the calling test goes on.
    static void activate(QWidget* widget) {
        widget->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; }));
    }
    // The name must be that of a line edit in the dialog: findChild gives null for any other, and
    // text() and type() dereference the result.
    QLineEdit* field(const char* name) const { return modify->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) const { return modify->findChild<QPushButton*>(name); }
    std::string text(const char* name) const { return field(name)->text().toStdString(); }
    std::string panel() const {
        // The value read is shown in a label, not a line edit, so field() would not find it.
        return modify->findChild<QLabel*>("ReadPanel")->text().toStdString();
    }
    // Types into a field as the user does, replacing what it holds.
    void type(const char* name, const char* keys) {
        // Backspace over the full selection empties the field, then the keys arrive one at a time,
        // so the field's own key handling decides what stays; setText would not go through it.
        // With empty `keys` the field is left empty.
        field(name)->setFocus();
        field(name)->selectAll();
        QTest::keyClick(field(name), Qt::Key_Backspace);
        QTest::keyClicks(field(name), keys);
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    TModForm* modify = nullptr;
};

TEST_F(ModifyFormTest, OpensBesideTheMainWindowWithItsControls) {
    startWith("25C020", Pattern(256));
    EXPECT_TRUE(modify->isVisible());
    // The dialog must not be modal, because other tests go back to the main window and change the
    // chip type while it stays open.
    EXPECT_FALSE(modify->isModal());
    EXPECT_EQ(modify->windowTitle(), "データモディファイ");
    const std::pair<const char*, const char*> buttons[] = {
        {"ReadBtn", "読み込み(&R)"}, {"WriteBtn", "書き込み(&W)"}, {"CloseBtn", "閉じる(&C)"}};
    for (const auto& [name, caption] : buttons) {
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), caption);
    }
    EXPECT_EQ(text("AdrEdit"), "00");
    EXPECT_EQ(panel(), "00");
    EXPECT_EQ(text("WriteEdit"), "00");

    click("CloseBtn");
    EXPECT_FALSE(modify->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Every digit typed stays: an address beyond the chip is refused when used, never cut.
TEST_F(ModifyFormTest, AddressFieldTakesEveryHexDigit) {
    startWith("25C020", Pattern(256));
    // Upper case is forced, "g" and "-" are dropped and a leading blank is kept. "100" stays whole
    // although the field opened with only two digits.
    const std::pair<const char*, const char*> cases[] = {{"ff", "FF"}, {"100", "100"}, {"a", "A"},
                                                         {"g1", "1"},  {" 1", " 1"},   {"-5", "5"}};
    for (const auto& [keys, shown] : cases) {
        type("AdrEdit", keys);
        EXPECT_EQ(text("AdrEdit"), shown) << keys;
    }
    // Deleting the last digit leaves an empty field; no zero is put in its place.
    field("AdrEdit")->setText("7");
    field("AdrEdit")->setCursorPosition(1);
    QTest::keyClick(field("AdrEdit"), Qt::Key_Backspace);
    EXPECT_EQ(text("AdrEdit"), "");

    // 0x100 is 256, one past 0xFF, the last address of a 256-byte chip.
    type("AdrEdit", "100");
    click("ReadBtn");
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kRangeError}) << "not read at 10";
    EXPECT_EQ(panel(), "00");
}

TEST_F(ModifyFormTest, WriteFieldTakesTwoDigitsForBytesAndFourForWords) {
    startWith("25C020", Pattern(256));
    // The third digit of "a5b" finds the field full, while the blank in "1 2" is dropped without
    // taking a place, so both digits fit.
    const std::pair<const char*, const char*> byteCases[] = {
        {"a5b", "A5"}, {"1 2", "12"}, {"zc", "C"}};
    for (const auto& [keys, shown] : byteCases) {
        type("WriteEdit", keys);
        EXPECT_EQ(text("WriteEdit"), shown) << keys;
    }
    // A full field takes a digit only over a selection.
    type("WriteEdit", "12");
    // Selecting the first character of "12" and typing "f" gives "F2" with the cursor after the F,
    // so the Backspace that follows removes the F and leaves "2".
    field("WriteEdit")->setSelection(0, 1);
    QTest::keyClicks(field("WriteEdit"), "f");
    EXPECT_EQ(text("WriteEdit"), "F2");
    QTest::keyClick(field("WriteEdit"), Qt::Key_Backspace);
    EXPECT_EQ(text("WriteEdit"), "2");

    // The chip type is changed in the main window, and the dialog must be activated again before
    // its value fields follow. Only then does the write field take four digits, and the fifth of
    // "abcde" is refused.
    activate(window.get());
    chooseChip(FindChipRow("BR9016"));
    activate(modify);
    type("WriteEdit", "abcde");
    EXPECT_EQ(text("WriteEdit"), "ABCD");
}

TEST_F(ModifyFormTest, WriteNeedsAValueWithADigit) {
    startWith("25C020", Pattern(256));
    // An empty value disables the button; a single digit is enough to enable it again, so "7" need
    // not be padded to "07".
    type("WriteEdit", "");
    EXPECT_FALSE(button("WriteBtn")->isEnabled());
    QTest::keyClicks(field("WriteEdit"), "7");
    EXPECT_TRUE(button("WriteBtn")->isEnabled());
}

TEST_F(ModifyFormTest, ChipTypeChangeResetsTheAddressAtOnceAndTheValuesOnReturn) {
    startWith("25C020", Pattern(256));
    type("AdrEdit", "3F");
    type("WriteEdit", "A5");
    // From here to the next activate(modify) the dialog is inactive, so what changes in it comes
    // from the chip type alone. The address shows as many zeros as the chip needs: five for the
    // 25C1024, three for the AK6440.
    activate(window.get());
    chooseChip(FindChipRow("25C1024"));
    EXPECT_EQ(text("AdrEdit"), "00000");
    EXPECT_EQ(text("WriteEdit"), "A5") << "the value fields wait for the next activation";
    chooseChip(FindChipRow("AK6440"));
    EXPECT_EQ(text("AdrEdit"), "000");
    // Activation resets both values to four digits, as the AK6440 is handled in words; the "A5"
    // typed for the byte chip is gone.
    activate(modify);
    EXPECT_EQ(panel(), "0000");
    EXPECT_EQ(text("WriteEdit"), "0000");
    type("AdrEdit", "12345");
    EXPECT_EQ(text("AdrEdit"), "12345") << "refused when used, not cut";
}

TEST_F(ModifyFormTest, ReturningFromTheMainWindowResetsTheValuesButNotTheAddress) {
    startWith("BR9016", Pattern(2048));
    type("AdrEdit", "10");
    click("ReadBtn");
    // Without a panel that differs from "0000" here, the check after the return would pass even if
    // nothing were reset.
    ASSERT_NE(panel(), "0000");
    type("WriteEdit", "BEEF");
    activate(window.get());
    activate(modify);
    EXPECT_EQ(text("AdrEdit"), "10");
    EXPECT_EQ(panel(), "0000");
    EXPECT_EQ(text("WriteEdit"), "0000");
}

TEST_F(ModifyFormTest, ReadShowsTheByteInPanelAndGrid) {
    const auto contents = Pattern(256, 3);
    startWith("25C020", contents);
    type("AdrEdit", "2c");
    click("ReadBtn");
    // Two hex digits and the terminating zero fit in this buffer.
    char expected[4];
    std::snprintf(expected, sizeof expected, "%02X", contents[0x2C]);
    EXPECT_EQ(panel(), expected);
    // A row shows sixteen bytes and the first byte is in column 1, so address 0x2C is row 2,
    // column 1 + 12 = 13.
    EXPECT_EQ(cellText(2, 1 + 0xC), expected) << "the grid shows the byte read";
    // The neighbours on both sides still hold the fill: a byte read changes one byte of the image.
    EXPECT_EQ(window->dataBuffer()[0x2B], 0x11);
    EXPECT_EQ(window->dataBuffer()[0x2D], 0x11);
    EXPECT_TRUE(watcher.messages.empty());
    EXPECT_TRUE(modify->isVisible());
}

TEST_F(ModifyFormTest, WordWriteGoesIntoGridAndChip) {
    // The chip starts as all 0xFF, so both bytes found in it afterwards can only come from this
    // write.
    auto unit = startWith("AK6416", std::vector<std::uint8_t>(2048, 0xFF));
    type("AdrEdit", "4");
    type("WriteEdit", "abcd");
    click("WriteBtn");
    // Words are stored low byte first: 0xABCD at address 4 puts 0xCD at 4 and 0xAB at 5, in the
    // image and in the chip alike.
    EXPECT_EQ(window->dataBuffer()[4], 0xCD);
    EXPECT_EQ(window->dataBuffer()[5], 0xAB);
    EXPECT_EQ(cellText(0, 1 + 4), "CD");
    EXPECT_EQ(cellText(0, 1 + 5), "AB");
    EXPECT_EQ(unit->ChipMemory()[4], 0xCD);
    EXPECT_EQ(unit->ChipMemory()[5], 0xAB);
    EXPECT_TRUE(watcher.messages.empty());
}

// A value confirmed with Enter is neither written nor overwritten by a read of the chip's byte:
// Enter presses no button, not even the one clicked last.
TEST_F(ModifyFormTest, EnterInAFieldStartsNoExchange) {
    auto unit = startWith("25C020", Pattern(256, 8));
    // This makes ReadBtn the button clicked last. It reads address 0, so the image byte at 0x20,
    // checked below, still holds the fill.
    click("ReadBtn");
    type("AdrEdit", "20");
    type("WriteEdit", "5A");
    for (const char* name : {"AdrEdit", "WriteEdit"}) {
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
        // different keys.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message() << name << " key " << key);
            field(name)->setFocus();
            // Drops earlier traffic so that the check after the key covers this key alone.
            takeTrace();
            QTest::keyClick(field(name), key);
            settle();  // a button Enter pressed would have clicked by now
            EXPECT_EQ(takeTrace(), "");
            EXPECT_EQ(window->dataBuffer()[0x20], 0x11);
            EXPECT_EQ(text("WriteEdit"), "5A");
            EXPECT_TRUE(modify->isVisible());
        }
    }
    EXPECT_EQ(unit->ChipMemory(), Pattern(256, 8));
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(ModifyFormTest, RefusedAddressKeepsWhatTheUserTyped) {
    startWith("BR9016", Pattern(2048));
    // Address 3 is odd, which a word chip refuses with kAlignError. 0x800 is 2048, one past the
    // last byte of this chip, and gives kRangeError.
    type("AdrEdit", "3");
    type("WriteEdit", "1234");
    click("WriteBtn");
    type("AdrEdit", "800");
    click("ReadBtn");
    EXPECT_EQ(watcher.messages, (std::vector<std::string>{kAlignError, kRangeError}));
    // Closing the message box activates the dialog again through the event loop. The fields are
    // checked only after that, since a wrong reset would happen at that activation.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == modify; }))
        << "the dialog has the user's attention again";
    EXPECT_TRUE(takeTrace().find("open ") == std::string::npos) << "the programmer untouched";
    EXPECT_EQ(text("WriteEdit"), "1234") << "back from the message box is no return to reset";
    // Address 2 is the word that the odd address 3 falls in; it must not have been written in its
    // stead.
    EXPECT_EQ(window->dataBuffer()[2], 0x11);
}

TEST_F(ModifyFormTest, FailedReadClearsThePanelAndKeepsTheGrid) {
    auto unit = startWith("25C020", Pattern(256));
    sim::UnitFaults faults;
    faults.stopAfterBytes = 0;
    unit->SetFaults(faults);
    type("AdrEdit", "10");
    // While the message is up the exchange still runs: the guard holds the main window and
    // the dialog.
    std::vector<bool> enabledDuringMessage;
    // The click on ReadBtn does not return until the message has been answered, so the state in
    // between can be seen only from a signal. Focus moving into a QMessageBox marks that moment.
    // One `false` in the list means that there was one such moment and that the chip type, the
    // read action and the dialog were all disabled in it.
    QObject::connect(qApp, &QApplication::focusChanged, modify, [&](QWidget*, QWidget* now) {
        if (now && qobject_cast<QMessageBox*>(now->window())) {
            enabledDuringMessage.push_back(window->ChipType->isEnabled() ||
                                           window->mnRead->isEnabled() || modify->isEnabled());
        }
    });
    click("ReadBtn");
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kReadError});
    EXPECT_EQ(enabledDuringMessage, std::vector<bool>{false});
    // A failed read leaves the panel empty, not "00", which would look like a byte that was read.
    EXPECT_EQ(panel(), "");
    EXPECT_EQ(window->dataBuffer()[0x10], 0x11);
    EXPECT_TRUE(window->ChipType->isEnabled()) << "the guard is lifted";
    EXPECT_TRUE(modify->isEnabled());
}

}  // namespace
}  // namespace pellam
