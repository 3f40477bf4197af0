// The window in its two languages: Japanese exactly as designed (the source texts), English
// with every caption translated, accelerators that do not collide, and the messages, the
// special functions' texts and Qt's own texts following the chosen language.
#include <QAbstractButton>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "AreaFrm.h"
#include "ImageEditor.h"
#include "PellamApplication.h"
#include "StartupDriver.h"
#include "StatusFrm.h"
#include "app/command_line.h"
#include "catalogue/catalogue.h"
#include "main_window_fixture.h"
#include "window_captions.h"

namespace pellam {
namespace {

using sim::UnitModel;

// An empty text counts as ASCII. The cast matters where char is signed: a UTF-8 lead byte such as
// E3h would be negative there, so less than 0x80, and Japanese would pass for ASCII.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lines of "path property<TAB>text", as the window showed them before its texts were
// translatable; the chip type list shows the catalogue, whatever it holds.
WindowCaptions DesignedJapaneseCaptions() {
    // Binary mode keeps the bytes as they are in the file. If the file does not open, getline
    // fails at once and only the chip rows added below are returned.
    std::ifstream file(PELLAM_GUI_TEST_DATA "/captions_ja.txt", std::ios::binary);
    WindowCaptions captions;
    std::string line;
    while (std::getline(file, line)) {
        // The first tab ends the key, so a text may hold tabs of its own. A line without a tab is
        // skipped.
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            captions[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    // These entries come from the catalogue and replace any the file has under the same key, so a
    // new or renamed chip needs no change in the caption file.
    for (int row = 0; row < kChipTypeCount; ++row) {
        captions["QWidget#0/Panel1/ChipType item " + std::to_string(row)] = ChipAt(row).name;
    }
    return captions;
}

// A window takes its texts from the language in force when it is made, so these tests set the
// language before start() and make a new window for each language.
class LanguageTest : public MainWindowTest {
protected:
    // UseLanguage is called on the application class, not on this fixture's window, so the choice
    // would last into the next test. Japanese is what the other window tests expect.
    void TearDown() override { PellamApplication::UseLanguage(Language::Japanese); }

    // The order is the point: language first, window second. If the language cannot be set, the
    // assertion leaves this helper before start(), so no window appears in the wrong language.
    void startIn(Language language) {
        ASSERT_TRUE(PellamApplication::UseLanguage(language));
        start();
    }
    // The old window goes before the language changes, so the captions collected afterwards come
    // from a window made wholly in the new language.
    void restartIn(Language language) {
        stop();
        startIn(language);
    }
};

TEST_F(LanguageTest, TheJapaneseWindowIsAsDesigned) {
    startIn(Language::Japanese);
    const WindowCaptions designed = DesignedJapaneseCaptions();
    // With a short or empty list the first loop would prove little and the second would report
    // nearly every caption as new. Stopping here gives one clear failure instead.
    ASSERT_GT(designed.size(), 100u);
    const WindowCaptions shown = CollectCaptions(*window);
    for (const auto& [where, text] : designed) {
        // The map is const and at() throws on a key it lacks, so count() comes first and a lost
        // caption shows as "(missing)" beside its path.
        EXPECT_EQ(shown.count(where) ? shown.at(where) : "(missing)", text) << where;
    }
    // The opposite direction: a caption added to the window fails until the designed list has a
    // line for it.
    for (const auto& [where, text] : shown) {
        EXPECT_TRUE(designed.count(where)) << "new: " << where << " " << text;
    }
    EXPECT_TRUE(window->session().texts.japaneseText());
}

// Every caption with Japanese in it has an English one; nothing Japanese is left anywhere.
TEST_F(LanguageTest, TheEnglishWindowLeavesNoCaptionUntranslated) {
    // The captions are held in a map of their own, so they can still be compared after restartIn
    // has put the English window in place of the Japanese one.
    startIn(Language::Japanese);
    const WindowCaptions japanese = CollectCaptions(*window);
    restartIn(Language::English);
    const WindowCaptions english = CollectCaptions(*window);

    for (const auto& [where, text] : english) {
        EXPECT_TRUE(japanese.count(where)) << "only in English: " << where << " " << text;
    }
    for (const auto& [where, source] : japanese) {
        // Together with the loop above this proves that both windows have the same set of paths.
        // It is an assertion because at() on the next line would throw for a missing one.
        ASSERT_TRUE(english.count(where)) << where;
        const std::string& shown = english.at(where);
        EXPECT_TRUE(IsAscii(shown)) << where << ": " << shown;
        // A source that is plain ASCII already may read the same in both languages, so only the
        // others have to change.
        if (!IsAscii(source)) {
            EXPECT_NE(shown, source) << where;
        }
    }
    // The loops accept any ASCII text at all, even a wrong one. These few captions pin the actual
    // words.
    EXPECT_EQ(english.at("QMenuBar#0/mnFile title"), "&File");
    EXPECT_EQ(english.at("ToolBar/sbCompare text"), "Verify");
    EXPECT_EQ(english.at("ToolBar/VWriteBtn text"), "Auto Write");
    EXPECT_EQ(english.at("pellam::TStatusForm#0 title"), "Special Functions");
    EXPECT_FALSE(window->session().texts.japaneseText()) << "the messages follow the language";

    // The edit lock writes its text into StatusPanel2 while the window is open. A panel narrower
    // than its size hint would cut the word off.
    window->mnDsEdit->trigger();
    EXPECT_EQ(window->StatusPanel2->text().toStdString(), "Locked");
    EXPECT_GE(window->StatusPanel2->width(), window->StatusPanel2->sizeHint().width());
    // Qt's own texts follow too.
    EXPECT_EQ(window->FOpenDlg->findChild<QLabel*>("lookInLabel")->text().toStdString(),
              "Look in:");
}

// In each menu and each dialog, Alt and a letter reaches one control only.
TEST_F(LanguageTest, EnglishAcceleratorsAreUniqueInEachMenuAndDialog) {
    startIn(Language::English);
    // Each call starts with an empty set, so two menus may share a letter but one menu may not:
    // "&Save" and "&Send" both give Alt+S, and the second insert fails. A caption without "&"
    // gives an empty key, which fails as well.
    const auto unique = [](const QString& where, const QStringList& captions) {
        std::set<QKeySequence> keys;
        for (const QString& caption : captions) {
            const QKeySequence key = QKeySequence::mnemonic(caption);
            EXPECT_FALSE(key.isEmpty()) << where.toStdString() << ": " << caption.toStdString();
            EXPECT_TRUE(keys.insert(key).second)
                << where.toStdString() << ": " << caption.toStdString();
        }
    };
    QStringList titles;
    for (const QAction* entry : window->menuBar()->actions()) {
        const QMenu* menu = entry->menu();
        titles.append(menu->title());
        QStringList items;
        for (const QAction* action : menu->actions()) {
            // A separator has no caption and so no mnemonic; passed on, it would fail the check
            // for an empty key.
            if (!action->isSeparator()) {
                items.append(action->text());
            }
        }
        unique(menu->objectName(), items);
    }
    unique(QStringLiteral("menu bar"), titles);

    for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QFileDialog*>(dialog)) {
            continue;  // Qt's own
        }
        QStringList captions;
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            // Unlike menu items, buttons may go without an accelerator. Those are left out here,
            // since the check would reject their empty key.
            if (button->text().contains(QLatin1Char('&'))) {
                captions.append(button->text());
            }
        }
        unique(dialog->windowTitle(), captions);
    }
    // QAbstractButton takes its shortcut from the mnemonic in its text. A different value here
    // would mean that something had replaced it afterwards.
    auto* close = window->AreaForm->findChild<QAbstractButton*>("CloseBtn");
    EXPECT_EQ(close->shortcut(), QKeySequence::mnemonic(close->text()))
        << "no clash to give way to in English";
}

TEST_F(LanguageTest, EnglishMessagesFollowTheChosenLanguage) {
    auto contents = Pattern(256);
    auto unit = bench.Attach(UnitModel::Brask10, 0, "25C020");
    startIn(Language::English);
    chooseChip(FindChipRow("25C020"));
    // The buffer gets the pattern before one bit is flipped for the chip, so the two differ at
    // address 3 alone: the buffer keeps 15h and the chip holds 15h xor 01h = 14h, the values the
    // message must show.
    std::copy(contents.begin(), contents.end(), window->dataBuffer().begin());
    contents[3] ^= 0x01;
    ASSERT_TRUE(unit->SetChipMemory(contents));

    window->mnCheck->trigger();
    EXPECT_EQ(watcher.mismatches, 1);
    EXPECT_EQ(window->CmpErrForm->findChild<QLabel*>("ErrMes")->text().toStdString(),
              "Address:00003h,buffer:15h,data:14h");
    EXPECT_EQ(window->ProgForm->windowTitle().toStdString(), "Data Checking...");
    EXPECT_EQ(status(), "Data compare error.");

    // With the unit gone the read fails at connecting, which brings up a message from the
    // session's texts rather than a caption of the window.
    bench.Detach(UnitModel::Brask10, 0);
    window->mnRead->trigger();
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"TOLV-USB not found."});

    // A file that does not load says why, in the window's language too.
    writeFile(path("cut.hex"), ":0400000001020304F2\r\n");
    // The dialog is modal and trigger() returns only when it has closed, so the handler that
    // answers it has to be in place beforehand.
    watcher.otherModal = [this](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path("cut.hex")));
        // QFileDialog declares accept() protected, while in QDialog it is public. The virtual call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    };
    watcher.messages.clear();
    window->mnOpen->trigger();
    EXPECT_EQ(watcher.messages,
              std::vector<std::string>{"File read error. " + path("cut.hex") +
                                       "\nline 2: no end record; the file may be cut short"});
}

TEST_F(LanguageTest, SpecialFunctionsSpeakTheWindowsLanguage) {
    bench.Attach(UnitModel::Brask10, 0, "25C1024");
    for (const Language language : {Language::Japanese, Language::English}) {
        startIn(language);
        chooseChip(FindChipRow("25C1024"));
        // The form belongs to this round's window, so it is fetched after startIn and not used
        // once stop() has run.
        TStatusForm& form = *window->StatusForm;
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>("ChipErBtn"), Qt::LeftButton);
        // Both buttons report on the same status bar, so the erase message is copied before the
        // next click replaces it.
        const std::string line =
            form.findChild<QStatusBar*>("StatusBar1")->currentMessage().toStdString();
        EXPECT_EQ(line, language == Language::English ? "Chip erased" : "チップ消去完了");
        QTest::mouseClick(form.findChild<QPushButton*>("RdIDBtn"), Qt::LeftButton);
        // The device ID line has no words to translate and is expected alike in both rounds.
        EXPECT_EQ(form.findChild<QStatusBar*>("StatusBar1")->currentMessage().toStdString(),
                  "DeviceID:2910");
        form.hide();
        stop();
    }
}

// The undo of a read names its step and says the chip kept its contents, whole in the panel.
TEST_F(LanguageTest, EnglishUndoNamesItsStepAndFitsTheStatusBar) {
    auto unit = bench.Attach(UnitModel::Brask10, 0, "25C256");
    ASSERT_TRUE(unit->SetChipMemory(Pattern(32768)));
    startIn(Language::English);
    chooseChip(FindChipRow("25C256"));
    clickToolButton(window->sbRead);
    EXPECT_EQ(window->Editor->mnUndo->text().toStdString(), "&Undo Device Read (buffer only)");
    window->Editor->mnUndo->trigger();
    EXPECT_EQ(status(), "Undone: Device Read (buffer only) (the device is unchanged)");
    EXPECT_LE(window->StatusPanel0->sizeHint().width(), window->StatusPanel0->width());

    // The last 100h bytes of the 32768-byte chip: 7F00h + 100h - 1 = 7FFFh. The length is shown in
    // hex, and the sum is left open because only the start of the text is compared.
    window->Grid->selectBytes(0x7F00, 0x100);
    EXPECT_TRUE(status().starts_with("Selected 07F00-07FFF length=100 sum=")) << status();
    EXPECT_LE(window->StatusPanel0->sizeHint().width(), window->StatusPanel0->width());
}

// Qt's own texts and the locale of numbers and dates follow the chosen language, not the system's
// locale (the tests run in the C locale), also in the file dialogs made with the window.
TEST_F(LanguageTest, QtsTextsAndLocaleFollowTheChosenLanguage) {
    struct Case {
        Language language;
        QLocale::Language locale;
        const char* lookIn;
    };
    const Case cases[] = {{Language::Japanese, QLocale::Japanese, "アドレス:"},
                          {Language::English, QLocale::English, "Look in:"}};
    // Two languages in a row within one test show that the second choice really replaces the
    // first, in the default locale as well as in the dialogs of the new window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookIn);
        startIn(c.language);
        EXPECT_EQ(QLocale().language(), c.locale);
        // A widget has a locale of its own, so the right default in QLocale() does not yet prove
        // that the dialog follows.
        EXPECT_EQ(window->FOpenDlg->locale().language(), c.locale);
        EXPECT_EQ(window->FOpenDlg->findChild<QLabel*>("lookInLabel")->text().toStdString(),
                  c.lookIn);
        EXPECT_EQ(window->session().texts.japaneseText(), c.language == Language::Japanese);
        stop();
    }
}

// What goes wrong before the window exists is told in the window's language; the details (file
// names, the bench's own words) follow as they are.
TEST_F(LanguageTest, StartUpProblemsAreToldInTheChosenLanguage) {
    struct Case {
        Language language;
        const char* ignored;
        const char* noBench;
        const char* instead;
    };
    const Case cases[] = {
        {Language::Japanese, "コマンドラインの指定を無視しました。\n",
         "シミュレーションベンチを開けません。\n", "内蔵のシミュレーションベンチを使います。"},
        {Language::English, "Ignored on the command line:\n",
         "The simulated bench cannot be opened.\n",
         "The built-in simulated bench is used instead."},
    };
    const std::string missing = path("missing.bench");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignored);
        ASSERT_TRUE(PellamApplication::UseLanguage(c.language));
        std::vector<std::string> told;
        // Two things go wrong at once: "fr" is not a language the program offers, and the bench
        // file does not exist. Each is told in a call of its own, the command line first. No
        // window is needed for this.
        const auto host =
            OpenStartupDriver(ParseCommandLine({"--lang", "fr", "--sim", missing}),
                              [&told](const QString& text) { told.push_back(text.toStdString()); });
        // Neither problem stops the start: the caller still gets a driver, and it is a simulated
        // one.
        ASSERT_TRUE(host && host->simulated());
        ASSERT_EQ(told.size(), 2u);
        EXPECT_TRUE(told[0].starts_with(c.ignored)) << told[0];
        EXPECT_NE(told[0].find("\"fr\""), std::string::npos) << told[0];
        EXPECT_TRUE(told[1].starts_with(c.noBench)) << told[1];
        EXPECT_NE(told[1].find(missing), std::string::npos) << told[1];
        EXPECT_TRUE(told[1].ends_with(c.instead)) << told[1];
    }
}

// The box of an error nobody expected speaks the window's language too.
TEST_F(LanguageTest, TheCrashBoxFollowsTheLanguage) {
    const std::runtime_error error("disk full");
    for (const Language language : {Language::Japanese, Language::English}) {
        ASSERT_TRUE(PellamApplication::UseLanguage(language));
        PellamApplication::ShowException(&error);
    }
    // Without an exception the text ends after the first sentence, with no line break or detail.
    // English is still in force from the last round of the loop.
    PellamApplication::ShowException(nullptr);
    EXPECT_EQ(watcher.messages,
              (std::vector<std::string>{"予期しないエラーが起きました。\ndisk full",
                                        "An unexpected error occurred.\ndisk full",
                                        "An unexpected error occurred."}));
}

// Closing asks about changes not saved, and tells of settings it cannot write, in the language.
TEST_F(LanguageTest, ClosingAsksAndTellsInTheLanguage) {
    struct Case {
        Language language;
        const char* question;
        const char* settings;
    };
    const Case cases[] = {
        {Language::Japanese, "chip.bin の変更を保存しますか？", "設定ファイルに書き込めません。\n"},
        {Language::English, "Save the changes to chip.bin?",
         "The settings file cannot be written.\n"},
    };
    // Written once for both rounds: the answer "No" must leave the file as it is, so the second
    // round opens the same 01h bytes.
    writeFile(path("chip.bin"), std::string(256, '\x01'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ASSERT_TRUE(PellamApplication::UseLanguage(c.language));
        start({path("chip.bin")});
        // Clearing turns the 01h bytes into FFh, which gives the window a change to ask about when
        // it closes.
        window->mnClear->trigger();
        // A folder with the name of the settings file makes writing that file impossible. It is
        // made after start(), and mkdir would fail if something of that name were already there.
        ASSERT_TRUE(QDir(folder.path()).mkdir("pellam.ini"));
        watcher.questions.clear();
        watcher.messages.clear();
        EXPECT_TRUE(window->close());  // "No"
        EXPECT_EQ(watcher.questions, std::vector<std::string>{c.question});
        ASSERT_EQ(watcher.messages.size(), 1u);
        EXPECT_TRUE(watcher.messages[0].starts_with(c.settings)) << watcher.messages[0];
        window.reset();
        // Without this the mkdir of the next round would find the folder still there and fail.
        ASSERT_TRUE(QDir(QString::fromStdString(settingsPath())).removeRecursively());
    }
}

}  // namespace
}  // namespace pellam
