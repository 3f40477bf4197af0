// The area access dialog in the real main window over a simulated bench: its fields, what it
// refuses before the programmer is touched, and that a range read, write or compare touches only
// that range of the image and of the chip.
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include "AreaFrm.h"
#include "main_window_fixture.h"

namespace pellam {

namespace {

using sim::UnitModel;

constexpr std::uint8_t kFill = 0x11;  // what the image holds outside the range

class AreaFormTest : public MainWindowTest {
protected:
    // One BRASK-10 with `chip` holding `contents`, the window on that chip type, the image filled
    // with kFill and the dialog open and active.
    std::shared_ptr<sim::SimulatedUnit> startWith(const char* chip,
                                                  const std::vector<std::uint8_t>& contents) {
        auto unit = startOnChip(chip, contents, kFill);
        open();
        return unit;
    }
    void open() {
        window->mnAWrite->trigger();
        area = window->AreaForm;
        area->activateWindow();
        // The widgets learn of the activation after the window does; focus moves need both.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == area; }));
        takeTrace();
    }
    QLineEdit* field(const char* name) const { return area->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) const { return area->findChild<QPushButton*>(name); }
    std::string text(const char* name) const { return field(name)->text().toStdString(); }
    void chooseMode(int item) {
        area->findChild<QGroupBox*>("AdrMode")->findChildren<QRadioButton*>().at(item)->click();
    }
    // Types into a field as the user does, replacing what it holds; the focus stays there.
    void type(const char* name, const char* keys) {
        field(name)->setFocus();
        field(name)->selectAll();
        QTest::keyClick(field(name), Qt::Key_Backspace);
        QTest::keyClicks(field(name), keys);
    }
    // Types into a field and moves the focus on, which recomputes the field that follows it.
    void enter(const char* name, const char* keys) {
        type(name, keys);
        button("CloseBtn")->setFocus();
    }
    // The range start..end (mode 0), and the button `command` clicked.
    void run(const char* command, const char* start, const char* end) {
        enter("StartAdr", start);
        enter("EndAdr", end);
        QTest::mouseClick(button(command), Qt::LeftButton);
    }
    bool onlyRangeFrom(const std::vector<std::uint8_t>& source, int start, int length) const {
        const DataBuffer& buffer = window->dataBuffer();
        for (int i = 0; i < kDataBufferSize; ++i) {
            const bool inRange = i >= start && i < start + length;
            if (buffer[i] != (inRange ? source[i] : kFill)) {
                ADD_FAILURE() << "image position " << i;
                return false;
            }
        }
        return true;
    }

    TAreaForm* area = nullptr;
};

TEST_F(AreaFormTest, FieldsStartAtTheWholeChipAndFollowTheChipType) {
    start();
    open();
    EXPECT_EQ(area->windowTitle(), "領域を指定したアクセス");
    const std::pair<const char*, const char*> buttons[] = {{"ReadBtn", "読み出し(&R)"},
                                                           {"WriteBtn", "書き込み(&W)"},
                                                           {"CmpBtn", "比較(&V)"},
                                                           {"CloseBtn", "閉じる(&C)"}};
    for (auto [name, caption] : buttons) {
        EXPECT_EQ(button(name)->text(), caption);
    }
    EXPECT_EQ(text("StartAdr"), "00");
    EXPECT_EQ(text("EndAdr"), "FF");
    EXPECT_EQ(text("AdrLength"), "100");
    EXPECT_TRUE(field("EndAdr")->isEnabled());
    EXPECT_FALSE(field("AdrLength")->isEnabled());

    chooseMode(1);
    EXPECT_FALSE(field("EndAdr")->isEnabled());
    EXPECT_TRUE(field("AdrLength")->isEnabled());
    enter("StartAdr", "10");
    QTest::mouseClick(button("CloseBtn"), Qt::LeftButton);
    EXPECT_FALSE(area->isVisible());
    open();  // as it was left
    EXPECT_EQ(text("StartAdr"), "10");

    chooseChip(FindChipRow("25C1024"));
    EXPECT_EQ(text("StartAdr"), "00000");
    EXPECT_EQ(text("EndAdr"), "1FFFF");
    EXPECT_EQ(text("AdrLength"), "20000");
    EXPECT_TRUE(field("AdrLength")->isEnabled()) << "the mode stays";
    EXPECT_FALSE(field("EndAdr")->isEnabled());
}

// No digit is dropped for being one too many: a value beyond the chip is refused by the range
// check with its message instead.
TEST_F(AreaFormTest, TypingTakesHexDigitsWhateverTheirNumber) {
    start();
    open();
    chooseMode(1);
    struct Case {
        const char* chip;
        const char* field;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"25C020", "StartAdr", "1f", "1F"},
        {"25C020", "StartAdr", "g-x7.", "7"},
        {"25C020", "StartAdr", " a", " A"},
        {"25C020", "AdrLength", "100", "100"},  // the whole-chip length
        {"25C020", "StartAdr", "100", "100"},
        {"25C1024", "AdrLength", "1ffff0", "1FFFF0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chip << " " << c.field << " " << c.keys);
        chooseChip(FindChipRow(c.chip));
        type(c.field, c.keys);
        EXPECT_EQ(text(c.field), c.shown);
    }
    // Pasted text passes the same filter, and is refused whole when any character is not taken.
    QLineEdit* start = field("StartAdr");
    start->setText("2");
    start->selectAll();
    start->insert("0x10");
    EXPECT_EQ(start->text(), "2");
    start->selectAll();
    start->insert("ab");
    EXPECT_EQ(start->text(), "AB");
}

TEST_F(AreaFormTest, LeavingAFieldRecomputesTheOther) {
    start();
    open();
    struct Case {
        int mode;
        const char* start;
        const char* endOrLength;
        const char* follows;  // the length in mode 0, the end in mode 1
    };
    const Case cases[] = {
        {0, "10", "1F", "10"},       {0, "20", "1F", "00"},
        {0, "20", "10", "FFFFFFF1"}, {0, "10", "", ""},  // no number, no range
        {1, "10", "20", "2F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.start << " " << c.endOrLength);
        chooseMode(c.mode);
        const char* edited = c.mode == 0 ? "EndAdr" : "AdrLength";
        enter("StartAdr", c.start);
        enter(edited, c.endOrLength);
        EXPECT_EQ(text(c.mode == 0 ? "AdrLength" : "EndAdr"), c.follows);
    }
}

TEST_F(AreaFormTest, BadRangesAreRefusedBeforeTheProgrammerIsTouched) {
    const char kRange[] = "アドレスが範囲外です。正しいアドレスを入力してください。";
    const char kAlign[] =
        "16ビットモードで奇数アドレスが指定されました。16ビットモードでは、アドレスは偶数になるよう"
        "にしてください。";
    struct Case {
        const char* chip;
        bool sixteenBit;
        int mode;
        const char* start;
        const char* endOrLength;
        const char* message;
    };
    const Case cases[] = {
        {"25C020", true, 0, "20", "1F", kRange},   // length 0
        {"25C020", true, 0, "20", "10", kRange},   // a negative length
        {"25C020", true, 1, "02", "FF", kRange},   // one byte beyond the chip
        {"25C020", true, 1, "", "10", kRange},     // no start at all
        {"25C020", true, 1, "100", "2", kRange},   // one digit too many is no start of 10
        {"25C020", true, 0, "01", "10", kAlign},   // "16Bit" refuses odd values on 8-bit chips
        {"25C020", true, 0, "00", "10", kAlign},   // odd length 11
        {"BR9016", false, 0, "01", "02", kAlign},  // a word chip, whatever the mode says
        {"AK6440", false, 1, "00", "03", kAlign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chip << " " << c.start << " " << c.endOrLength);
        auto unit = startWith(c.chip, Pattern(ChipAt(FindChipRow(c.chip)).size));
        (c.sixteenBit ? window->BitLen16 : window->BitLen8)->setChecked(true);
        chooseMode(c.mode);
        for (const char* command : {"ReadBtn", "WriteBtn", "CmpBtn"}) {
            watcher.messages.clear();
            enter("StartAdr", c.start);
            enter(c.mode == 0 ? "EndAdr" : "AdrLength", c.endOrLength);
            QTest::mouseClick(button(command), Qt::LeftButton);
            EXPECT_EQ(watcher.messages, std::vector<std::string>{c.message}) << command;
        }
        EXPECT_EQ(takeTrace(), "") << "no driver call";
        EXPECT_TRUE(onlyRangeFrom({}, 0, 0));
        EXPECT_EQ(watcher.mismatches, 0);
        stop();
        bench.Detach(UnitModel::Brask10, 0);
    }
}

TEST_F(AreaFormTest, ReadFillsOnlyTheRange) {
    struct Case {
        const char* chip;
        bool sixteenBit;
        const char* start;
        const char* end;
        int first, length;
    };
    const Case cases[] = {
        {"25C256", true, "0122", "013F", 0x122, 0x1E}, {"BR9016", true, "022", "03F", 0x22, 0x1E},
        {"AK6440", true, "1F0", "1FF", 0x1F0, 0x10},  // up to the chip's end
        {"25C020", false, "01", "01", 1, 1},          // "8Bit" lets odd values pass
        {"25C020", true, "10", "FF", 0x10, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        const auto contents = Pattern(ChipAt(FindChipRow(c.chip)).size, 6);
        startWith(c.chip, contents);
        (c.sixteenBit ? window->BitLen16 : window->BitLen8)->setChecked(true);
        run("ReadBtn", c.start, c.end);
        EXPECT_TRUE(watcher.messages.empty());
        EXPECT_TRUE(onlyRangeFrom(contents, c.first, c.length));
        EXPECT_EQ(cellText(c.first / 16, 1 + c.first % 16),
                  QString::asprintf("%02X", contents[c.first]).toStdString());
        EXPECT_FALSE(window->ProgForm->isVisible());
        EXPECT_TRUE(area->isEnabled());
        stop();
        bench.Detach(UnitModel::Brask10, 0);
    }
}

TEST_F(AreaFormTest, WriteChangesOnlyTheRangeOfTheChip) {
    struct Case {
        const char* chip;
        const char* start;
        const char* end;
        int first, length;
    };
    const Case cases[] = {
        {"25C256", "0030", "008F", 0x30, 0x60},  // across a page boundary
        {"M95080", "3F0", "3FF", 0x3F0, 0x10},   // up to the chip's end
        {"BR9020", "22", "3F", 0x22, 0x1E},
        {"AK6416", "002", "005", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        const int size = ChipAt(FindChipRow(c.chip)).size;
        auto unit = startWith(c.chip, std::vector<std::uint8_t>(size, 0xFF));
        const auto image = Pattern(size, 8);
        std::copy(image.begin(), image.end(), window->dataBuffer().begin());
        run("WriteBtn", c.start, c.end);
        EXPECT_TRUE(watcher.messages.empty());
        auto expected = std::vector<std::uint8_t>(size, 0xFF);
        std::copy_n(image.begin() + c.first, c.length, expected.begin() + c.first);
        EXPECT_EQ(unit->ChipMemory(), expected);
        stop();
        bench.Detach(UnitModel::Brask10, 0);
    }
}

TEST_F(AreaFormTest, CompareChecksOnlyTheRange) {
    const auto contents = Pattern(32768, 2);
    startWith("25C256", contents);
    std::copy(contents.begin(), contents.end(), window->dataBuffer().begin());
    window->dataBuffer()[0x40] ^= 0x01;
    window->dataBuffer()[0x300] ^= 0x80;

    run("CmpBtn", "0000", "00FF");
    EXPECT_EQ(watcher.mismatches, 1);
    EXPECT_TRUE(watcher.messages.empty());

    run("CmpBtn", "0100", "01FF");
    EXPECT_EQ(watcher.mismatches, 1);
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"エラーは見つかりませんでした。"});
}

// A button reached by its accelerator leaves the focus in the field being typed: the range is
// still the one the fields show.
TEST_F(AreaFormTest, AcceleratorTakesTheRangeBeingTyped) {
    const auto contents = Pattern(256, 4);
    startWith("25C020", contents);
    enter("StartAdr", "10");
    type("EndAdr", "1F");
    QTest::keyClick(field("EndAdr"), Qt::Key_R, Qt::AltModifier);
    // The accelerator clicks the button a moment later, as a visible press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->dataBuffer()[0x10] == contents[0x10]; }));
    EXPECT_EQ(text("AdrLength"), "10");
    EXPECT_TRUE(onlyRangeFrom(contents, 0x10, 0x10));
}

// Enter in a field presses no button, not even the one clicked last: one stray Enter would read
// the chip over the edited image.
TEST_F(AreaFormTest, EnterInAFieldStartsNoExchange) {
    startWith("25C020", Pattern(256, 6));
    run("CmpBtn", "00", "0F");
    watcher.messages.clear();
    for (int mode : {0, 1}) {
        chooseMode(mode);
        for (const char* name : {"StartAdr", "EndAdr", "AdrLength"}) {
            if (!field(name)->isEnabled()) {
                continue;
            }
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                SCOPED_TRACE(testing::Message() << name << " mode " << mode << " key " << key);
                field(name)->setFocus();
                takeTrace();
                QTest::keyClick(field(name), key);
                settle();  // a button Enter pressed would have clicked by now
                EXPECT_EQ(takeTrace(), "");
                EXPECT_TRUE(onlyRangeFrom({}, 0, 0));
                EXPECT_TRUE(area->isVisible());
            }
        }
    }
    EXPECT_TRUE(watcher.messages.empty());
}

// Alt+C closes and never compares (both once carried C); Alt+V compares; Escape closes too.
TEST_F(AreaFormTest, AltCClosesAltVComparesAndEscapeCloses) {
    const auto contents = Pattern(256, 7);
    startWith("25C020", contents);
    std::copy(contents.begin(), contents.end(), window->dataBuffer().begin());
    EXPECT_EQ(button("CmpBtn")->text(), "比較(&V)");
    EXPECT_EQ(button("CloseBtn")->text(), "閉じる(&C)");

    field("StartAdr")->setFocus();
    takeTrace();
    QTest::keyClick(field("StartAdr"), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !area->isVisible(); }));  // a click a moment later
    EXPECT_EQ(takeTrace(), "");
    EXPECT_TRUE(watcher.messages.empty());

    open();
    field("StartAdr")->setFocus();
    QTest::keyClick(field("StartAdr"), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.messages.empty(); }));
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"エラーは見つかりませんでした。"});
    EXPECT_TRUE(area->isVisible());

    QTest::keyClick(field("StartAdr"), Qt::Key_Escape);
    EXPECT_FALSE(area->isVisible());
}

TEST_F(AreaFormTest, CancelledReadKeepsWhatArrivedAndNothingDisturbsIt) {
    const auto contents = Pattern(131072, 3);
    auto unit = startWith("25C1024", contents);
    auto* gauge = window->ProgForm->findChild<QProgressBar*>("ProgressBar");
    bool areaEnabled = true;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(gauge, &QProgressBar::valueChanged, [&, once](int value) {
        if (value > 0) {
            QObject::disconnect(*once);
            areaEnabled = area->isEnabled();
            QTest::mouseClick(button("WriteBtn"), Qt::LeftButton);
            window->mnWrite->trigger();
            window->ProgForm->findChild<QPushButton*>("CancelBtn")->click();
        }
    });
    run("ReadBtn", "01000", "1FFFF");

    EXPECT_FALSE(areaEnabled);
    EXPECT_TRUE(watcher.messages.empty()) << "a cancel is no read error";
    EXPECT_EQ(unit->ChipMemory(), contents) << "no write ran";
    const DataBuffer& buffer = window->dataBuffer();
    int arrived = 0x1000;
    while (arrived < 131072 && buffer[arrived] == contents[arrived]) {
        ++arrived;
    }
    EXPECT_GT(arrived, 0x1000);
    EXPECT_LT(arrived, 131072);
    EXPECT_TRUE(onlyRangeFrom(contents, 0x1000, arrived - 0x1000));
    EXPECT_EQ(cellText(0x100, 1), QString::asprintf("%02X", contents[0x1000]).toStdString());
    EXPECT_TRUE(area->isEnabled());
    EXPECT_TRUE(window->mnRead->isEnabled());
}

TEST_F(AreaFormTest, ReadFailingHalfwayShowsTheReadError) {
    const auto contents = Pattern(32768, 5);
    auto unit = startWith("25C256", contents);
    sim::UnitFaults faults;
    faults.stopAfterBytes = 0x1000;
    unit->SetFaults(faults);
    run("ReadBtn", "0000", "3FFF");
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"データの読込でエラーが発生しました。"});
    EXPECT_EQ(window->dataBuffer()[0xFFF], contents[0xFFF]) << "what arrived stays";
    EXPECT_TRUE(area->isEnabled());
}

}  // namespace
}  // namespace pellam
