// What the window says when an image file cannot be loaded as it stands, and the image it keeps:
// at start-up (command line or settings), through Open and by a drop, over the real window; and
// the format a saved file gets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>

#include "main_window_fixture.h"

namespace pellam {
namespace {

const char kFileReadErrorText[] = "ファイルの読み込みでエラーが発生しました。";
const char kMissing[] = "読み込めません: No such file or directory";
const char kNotRegular[] = "読み込めません: not a regular file";
const char kNoData[] = "データがありません";
const char kNotARecord[] = "1 行目: 正しいレコードではありません";
const char kBadChecksum[] = "2 行目: チェックサムが FB です（正しくは F6）";

// Message 0 with the file's name, and why on a second line.
std::string ReadError(const std::string& file, const std::string& reason) {
    return std::string(kFileReadErrorText) + " " + file + "\n" + reason;
}
const char kFirst256Loaded[] =
    "ファイルの先頭256バイトを読み込みました。残りはデバイスの容量を超えています。";

// Keeps a window from ever being activated, as focus-stealing prevention would.
class NoActivation : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::WindowActivate;
    }
};

class FileLoadingTest : public MainWindowTest {
protected:
    // A pipe that already holds more than the 256-byte chip, kept open for writing, so that a
    // window which wrongly reads it neither hangs nor fails for want of data.
    std::string makeFilledPipe(const char* name) {
        const std::string pipe = path(name);
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        pipeEnd_ = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(pipeEnd_, 0);
        const std::string pending(300, '\x11');
        EXPECT_EQ(write(pipeEnd_, pending.data(), pending.size()), 300);
        return pipe;
    }
    void TearDown() override {
        if (pipeEnd_ >= 0) {
            close(pipeEnd_);
        }
    }
    // Opens `name` through the open dialog, typed into its name field as the user would.
    void openThroughDialog(const std::string& name) {
        watcher.otherModal = [name](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameField, nullptr);
            nameField->setText(QString::fromStdString(name));
            static_cast<QDialog*>(dialog)->accept();
        };
        window->mnOpen->trigger();
    }
    void drop(const std::string& name) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
        const QPoint inside = window->Grid->geometry().center();
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
    }
    // The window as the program creates and shows it; the box of a failed start-up file takes the
    // activation, so none is waited for.
    void show(std::vector<std::string> arguments, QObject* eventFilter = nullptr) {
        MainFormSetup setup;
        setup.arguments = std::move(arguments);
        setup.settingsPath = settingsPath();
        setup.executableFolder = folder.path().toStdString();
        window = std::make_unique<TMainForm>(tracer, bench.clock(), std::move(setup));
        if (eventFilter) {
            window->installEventFilter(eventFilter);
        }
        window->show();
    }
    bool imageIs(std::uint8_t byte) const {
        const std::vector<std::uint8_t> bytes = image(256);
        return std::all_of(bytes.begin(), bytes.end(),
                           [byte](std::uint8_t b) { return b == byte; });
    }

private:
    int pipeEnd_ = -1;
};

TEST_F(FileLoadingTest, StartupImageThatCannotBeLoadedShowsMessage0) {
    writeFile(path("bad.hex"), ":0400000001020304F2\r\n:0100040005FB\r\n:00000001FF\r\n");
    writeFile(path("beyond.hex"), ":0401000001020304F1\r\n:00000001FF\r\n");
    writeFile(path("empty.bin"), "");
    writeFile(path("end-only.hex"), ":00000001FF\r\n");
    writeFile(path("binary.HEX"), std::string(256, '\x12'));
    const std::string pipe = makeFilledPipe("pipe.bin");
    writeFile(path("records.txt"), ":0400000001020304F2\r\n:00000001FF\r\n");
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {"missing, from the settings",
         "[Default]\r\nFileName=missing.bin\r\n",
         {},
         ReadError(path("missing.bin"), kMissing)},
        {"missing, from the command line",
         "",
         {path("missing.hex")},
         ReadError(path("missing.hex"), kMissing)},
        {"wrong checksum after a sound record",
         "",
         {path("bad.hex")},
         ReadError(path("bad.hex"), kBadChecksum)},
        {"data beyond the chip",
         "",
         {path("beyond.hex")},
         ReadError(path("beyond.hex"),
                   "1 行目: アドレス 100 がデバイスの 100 バイトを超えています")},
        {"a pipe", "", {pipe}, ReadError(pipe, kNotRegular)},
        {"an empty file", "", {path("empty.bin")}, ReadError(path("empty.bin"), kNoData)},
        {"only an end record",
         "",
         {path("end-only.hex")},
         ReadError(path("end-only.hex"), kNoData)},
        {"binary data under a .HEX name",
         "",
         {path("binary.HEX")},
         ReadError(path("binary.HEX"), kNotARecord)},
        {"records under a name that reads as binary",
         "",
         {path("records.txt")},
         ReadError(path("records.txt"),
                   "Intel HEX のファイルのようです。Intel HEX として読むには拡張子を .hex に"
                   "してください")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(settingsPath(), c.settings);
        watcher.messages.clear();
        show(c.arguments);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }, 2000));
        EXPECT_EQ(watcher.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(imageIs(0xFF)) << "nothing of a file that failed is loaded";
        stop();
    }
}

// A window that is never activated (focus kept elsewhere, no window manager) still tells the
// failed start-up file once it is shown, over an image the file left alone.
TEST_F(FileLoadingTest, StartupErrorIsShownWithoutActivation) {
    writeFile(path("bad.hex"), ":0400000001020304F2\r\n:0100040005FB\r\n:00000001FF\r\n");
    NoActivation noActivation;
    show({path("bad.hex")}, &noActivation);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }, 2000));
    EXPECT_EQ(watcher.messages, std::vector<std::string>{ReadError(path("bad.hex"), kBadChecksum)});
    EXPECT_FALSE(window->isActivated());
    EXPECT_TRUE(imageIs(0xFF));
    settle();
    EXPECT_EQ(watcher.messages.size(), 1u) << "told once";
    window->removeEventFilter(&noActivation);
}

// A failed open or drop keeps the image as it was, the open's clear included, and says so; a
// good file then loads as before.
TEST_F(FileLoadingTest, FailedOpenOrDropKeepsTheImage) {
    writeFile(path("bad.hex"), ":0400000001020304F2\r\n:0100040005FB\r\n:00000001FF\r\n");
    writeFile(path("binary.HEX"), std::string(256, '\x12'));
    writeFile(path("empty.bin"), "");
    // Its first record is good; the count after the second says one record is missing.
    writeFile(path("short.s19"), "S107000001020304EE\r\nS104000405F2\r\nS5030003F9\r\n");
    // A download cut after its first record.
    writeFile(path("cut.hex"), ":0400000001020304F2\r\n");
    writeFile(path("good.hex"), ":0400000001020304F2\r\n:00000001FF\r\n");
    start();
    struct Case {
        const char* name;
        std::string reason;
    };
    const Case cases[] = {
        {"bad.hex", kBadChecksum},
        {"binary.HEX", kNotARecord},
        {"empty.bin", kNoData},
        {"short.s19",
         "3 行目: カウントレコードではデータレコードが 3 個ですが、その前に 2 個あります"},
        {"cut.hex",
         "2 行目: エンドレコードがありません。ファイルが途中で切れている可能性があります"},
        {"missing.hex", kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = ReadError(path(c.name), c.reason);
        window->dataBuffer().fill(0x55);
        watcher.messages.clear();
        openThroughDialog(path(c.name));
        EXPECT_EQ(watcher.messages, std::vector<std::string>{message});
        EXPECT_TRUE(imageIs(0x55));
        EXPECT_EQ(window->dataBuffer()[0x1FFFF], 0x55) << "the open's clear did not happen";

        watcher.messages.clear();
        drop(path(c.name));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }, 2000));
        EXPECT_EQ(watcher.messages, std::vector<std::string>{message});
        EXPECT_TRUE(imageIs(0x55));
        EXPECT_EQ(cellText(0, 1), "55");
    }
    watcher.messages.clear();
    drop(path("good.hex"));
    EXPECT_EQ(image(5), (std::vector<std::uint8_t>{1, 2, 3, 4, 0x55}));
    openThroughDialog(path("good.hex"));
    EXPECT_EQ(image(5), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xFF}));
    settle();
    EXPECT_TRUE(watcher.messages.empty());
}

// The save dialog's type gives the extension of a name typed without one, and the extension
// gives the format, so every saved file opens again as what was saved.
TEST_F(FileLoadingTest, SaveTypeGivesTheExtensionAndTheExtensionTheFormat) {
    struct Case {
        int type;  // the save dialog's file type, counted from 0
        const char* typed;
        const char* saved;
        const char* begins;  // the format's first characters; none for binary
    };
    const Case cases[] = {
        {1, "NAME", "NAME.bin", nullptr},       {0, "TEXT", "TEXT.HEX", ":"},
        {2, "MOTO", "MOTO.srec", "S0"},         {1, "other.hex", "other.hex", ":"},
        {0, "other.dat", "other.dat", nullptr}, {0, "other.s19", "other.s19", "S0"},
        {2, "other.HEX", "other.HEX", ":"},
    };
    start();
    const std::vector<std::uint8_t> pattern = Pattern(256, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::copy(pattern.begin(), pattern.end(), window->dataBuffer().begin());
        const std::string typed = path(c.typed);
        watcher.otherModal = [&c, typed](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(c.type);  // as a click on the entry would
            emit types->activated(c.type);
            emit types->textActivated(types->currentText());
            // Typing into the name field unselects the file the list offers (the one saved last);
            // a text set without the focus leaves it selected, and it would win.
            dialog->findChild<QListView*>("listView")->clearSelection();
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(typed));
            static_cast<QDialog*>(dialog)->accept();
        };
        window->mnSave->trigger();
        const std::string saved = readFile(path(c.saved));
        ASSERT_FALSE(saved.empty());
        if (c.begins) {
            EXPECT_EQ(saved.substr(0, std::string(c.begins).size()), c.begins);
        } else {
            EXPECT_EQ(saved, std::string(pattern.begin(), pattern.end()));
        }

        window->dataBuffer().fill(0x55);
        openThroughDialog(path(c.saved));
        EXPECT_EQ(image(256), pattern);
    }
    for (const char* wrong : {"NAME.HEX", "TEXT.bin", "MOTO.HEX", "MOTO.bin"}) {
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path(wrong)))) << wrong;
    }
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(FileLoadingTest, LongerBinaryLoadsItsFirstBytesAndSaysTheRestWasLeftOut) {
    std::string longer(300, '\x22');
    longer[255] = '\x33';
    writeFile(path("longer.bin"), longer);
    writeFile(path("exact.bin"), std::string(256, '\x44'));

    start({path("longer.bin")});  // the default chip: 256 bytes
    settle();
    EXPECT_TRUE(watcher.messages.empty());
    EXPECT_EQ(window->dataBuffer()[0], 0x22);
    EXPECT_EQ(window->dataBuffer()[255], 0x33);
    EXPECT_EQ(window->dataBuffer()[256], 0xFF);
    EXPECT_EQ(status(), kFirst256Loaded);

    // Open says it too, and a file that fits clears the text again.
    window->mnClear->trigger();
    openThroughDialog(path("longer.bin"));
    EXPECT_EQ(window->dataBuffer()[255], 0x33);
    EXPECT_EQ(status(), kFirst256Loaded);
    openThroughDialog(path("exact.bin"));
    EXPECT_TRUE(imageIs(0x44));
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(watcher.messages.empty());
}

TEST_F(FileLoadingTest, OpenRefusesAPipeBeforeReadingIt) {
    const std::string pipe = makeFilledPipe("pipe.bin");
    start();
    window->dataBuffer().fill(0x55);
    openThroughDialog(pipe);
    EXPECT_EQ(watcher.messages, std::vector<std::string>{ReadError(pipe, kNotRegular)});
    EXPECT_TRUE(imageIs(0x55));  // nothing to load: the image stays, as for a missing file
}

}  // namespace
}  // namespace pellam
