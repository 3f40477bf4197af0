// The image and its file: Save offers the file the image came from, asks before it replaces a
// file, and the window tells of changes not saved, in its title and when it closes.
#include <QWindow>

#include "ImageEditor.h"
#include "main_window_fixture.h"

namespace pellam {
namespace {

class ImageFileTest : public MainWindowTest {
protected:
    // The title as the system shows it, the modified mark resolved.
    std::string shownTitle() const { return window->windowHandle()->title().toStdString(); }
    void typeIntoFirstCell() {
        window->activateWindow();
        window->Grid->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::focusWidget() == window->Grid; }));
        window->Grid->setCurrentIndex(window->Grid->model()->index(0, 1));
        for (const char digit : {'1', '2'}) {
            QTest::keyClick(QApplication::focusWidget(), digit);
        }
        window->Grid->commitEdit();
    }
    // The save dialog takes `name` (a full path, or a name typed without extension) the first
    // time it comes up, and is cancelled when it is still up after that (a "No").
    void saveAs(const QString& name) {
        auto state = std::make_shared<int>(0);  // 1: accepting, 2: accepted once
        watcher.otherModal = [name, state](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            if (*state == 2) {
                dialog->reject();
            } else if (*state == 0) {
                *state = 1;
                dialog->selectFile(name);
                // From the dialog's own event loop, so that the watcher answers its question.
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, state] {
                        static_cast<QDialog*>(dialog)->accept();  // as its own button does
                        *state = 2;
                    },
                    Qt::QueuedConnection);
            }
        };
    }
    std::string offeredName() {
        std::string offered;
        watcher.otherModal = [&offered](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->selectedFiles().value(0).toStdString() + " | " +
                      dialog->selectedNameFilter().toStdString();
            dialog->reject();
        };
        window->mnSave->trigger();
        return offered;
    }
};

// An environment variable set for one test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedVariable() { qputenv(name_, old_); }

private:
    const char* name_;
    QByteArray old_;
};

// With nothing chosen before, every file dialog starts in the user's Documents, never in the
// folder the program runs from; a job dialog then starts where the last job was chosen.
TEST_F(ImageFileTest, FileDialogsStartInDocuments) {
    const QString documents = QDir(folder.path()).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const ScopedVariable home("HOME", folder.path());
    const ScopedVariable config("XDG_CONFIG_HOME", folder.path());  // no user-dirs file
    start();
    EXPECT_EQ(window->FOpenDlg->directory().absolutePath(), documents);
    EXPECT_EQ(window->FSaveDlg->directory().absolutePath(), documents);

    writeFile(path("broken.pjob"), "not a job\n");
    std::vector<QString> jobFolders;
    watcher.otherModal = [&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        jobFolders.push_back(dialog->directory().absolutePath());
        dialog->selectFile(QString::fromStdString(path("broken.pjob")));
        static_cast<QDialog*>(dialog)->accept();
    };
    window->mnOpenJob->trigger();
    window->mnOpenJob->trigger();
    EXPECT_EQ(jobFolders, (std::vector<QString>{documents, folder.path()}));
    EXPECT_EQ(watcher.messages.size(), 2u);  // the broken job told each time
}

TEST_F(ImageFileTest, SavingOverAFileAsksFirstAndNoLeavesIt) {
    start();
    window->dataBuffer().fill(0x5A);
    writeFile(path("kept.bin"), "old");
    writeFile(path("kept.HEX"), "old");
    struct Case {
        const char* typed;  // a name without folder is typed into the dialog's folder
        QMessageBox::StandardButton answer;
        const char* file;
        bool replaced;
    };
    const Case cases[] = {
        {"kept.bin", QMessageBox::No, "kept.bin", false},
        {"kept", QMessageBox::No, "kept.HEX", false},  // the extension the type gives, then asked
        {"kept.bin", QMessageBox::Yes, "kept.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        watcher.questions.clear();
        watcher.questionAnswer = c.answer;
        window->FSaveDlg->setDirectory(folder.path());
        window->FSaveDlg->selectNameFilter(window->FSaveDlg->nameFilters().value(0));
        saveAs(QString::fromUtf8(c.typed));
        window->mnSave->trigger();
        ASSERT_EQ(watcher.questions.size(), 1u);
        EXPECT_NE(watcher.questions[0].find(c.file), std::string::npos) << watcher.questions[0];
        EXPECT_EQ(readFile(path(c.file)) != "old", c.replaced);
    }
    EXPECT_EQ(readFile(path("kept.bin")), std::string(256, '\x5A'));
    EXPECT_EQ(readFile(path("kept.HEX")), "old");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(ImageFileTest, SaveOffersTheImagesOwnFileAndTheTitleNamesIt) {
    writeFile(path("start.hex"), ":0100000042BD\r\n:00000001FF\r\n");
    start({path("start.hex")});
    EXPECT_EQ(shownTitle(), "start.hex - Pellam USB");
    EXPECT_EQ(offeredName(), path("start.hex") + " | インテルHEXフォーマット(*.HEX)");

    // Opened, then saved under another name: each is offered in turn, in its own type.
    writeFile(path("chip.bin"), std::string(256, '\x01'));
    watcher.otherModal = [this](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path("chip.bin")));
        static_cast<QDialog*>(dialog)->accept();
    };
    window->mnOpen->trigger();
    EXPECT_EQ(shownTitle(), "chip.bin - Pellam USB");
    EXPECT_EQ(offeredName(), path("chip.bin") + " | バイナリデータ(*.bin)");
    typeIntoFirstCell();
    EXPECT_EQ(shownTitle(), "chip.bin* - Pellam USB");
    saveAs(QString::fromStdString(path("other.hex")));
    window->mnSave->trigger();
    EXPECT_EQ(shownTitle(), "other.hex - Pellam USB");
    EXPECT_EQ(offeredName(), path("other.hex") + " | インテルHEXフォーマット(*.HEX)");

    // Undoing to the image as saved leaves no change to save.
    typeIntoFirstCell();
    EXPECT_TRUE(window->isWindowModified());
    window->Editor->history().undo();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(ImageFileTest, ClosingWithChangesAsksToSaveThem) {
    struct Case {
        const char* what;
        QMessageBox::StandardButton answer;
        const char* savedAs;  // nullptr: the save dialog is cancelled
        bool closes;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"cancel", QMessageBox::Cancel, nullptr, false, {}},
        {"no", QMessageBox::No, nullptr, true, {}},
        {"yes, saved", QMessageBox::Yes, "saved.hex", true, {}},
        {"yes, save dialog cancelled", QMessageBox::Yes, nullptr, false, {}},
        {"yes, save failed",
         QMessageBox::Yes,
         "gone/saved.hex",
         false,
         {"ファイルの書込みでエラーが発生しました。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path("saved.hex").c_str());
        start();
        EXPECT_EQ(shownTitle(), "Pellam USB");
        EXPECT_TRUE(window->close()) << "nothing changed: nothing asked";
        ASSERT_TRUE(watcher.questions.empty());
        start();
        typeIntoFirstCell();
        EXPECT_EQ(shownTitle(), "Pellam USB*");
        watcher.questionAnswer = c.answer;
        watcher.messages.clear();
        if (c.savedAs) {
            saveAs(QString::fromStdString(path(c.savedAs)));
        } else {
            watcher.otherModal = [](QWidget& modal) { static_cast<QDialog&>(modal).reject(); };
        }

        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(watcher.questions, std::vector<std::string>{"バッファの変更を保存しますか？"});
        EXPECT_EQ(watcher.messages, c.messages);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(QFile::exists(QString::fromStdString(path("saved.hex"))),
                  c.savedAs && std::string_view(c.savedAs) == "saved.hex");
        watcher.questions.clear();
        window.reset();
    }
}

// The window stops without asking: nobody may be there to answer.
TEST_F(ImageFileTest, AStopRequestClosesWithoutAskingAboutChanges) {
    start();
    typeIntoFirstCell();
    window->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), TMainForm::kStopMilliseconds);
    EXPECT_TRUE(watcher.questions.empty());
    EXPECT_NE(readFile(settingsPath()).find("DevIndex="), std::string::npos);
}

// Told when the window closes, with the system's reason.
TEST_F(ImageFileTest, SettingsThatCannotBeWrittenAreToldOnClosing) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        int error;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [this] { ASSERT_TRUE(QDir(folder.path()).mkdir("pellam.ini")); }, EISDIR},
        {"the folder gone", [this] { ASSERT_TRUE(QDir(folder.path()).removeRecursively()); },
         ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        start();
        c.spoil();
        watcher.messages.clear();
        EXPECT_TRUE(window->close());
        EXPECT_EQ(watcher.messages,
                  std::vector<std::string>{"設定ファイルに書き込めません。\n" + settingsPath() +
                                           ": " + SystemError(c.error).reason});
        window.reset();
        EXPECT_EQ(watcher.messages.size(), 1u) << "told once";
        QDir(QString::fromStdString(settingsPath())).removeRecursively();
    }
}

}  // namespace
}  // namespace pellam
