// What the window says when an image file cannot be loaded as it stands: at start-up (command
// line or settings) and through Open, over the real window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>

#include "main_window_fixture.h"

namespace pellam {
namespace {

const char kFileReadErrorText[] = "ファイルの読み込みでエラーが発生しました。";
const char kFirst256Loaded[] =
    "ファイルの先頭256バイトを読み込みました。残りはデバイスの容量を超えています。";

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
    bool imageIs(std::uint8_t byte) const {
        const std::vector<std::uint8_t> bytes = image(256);
        return std::all_of(bytes.begin(), bytes.end(),
                           [byte](std::uint8_t b) { return b == byte; });
    }

private:
    int pipeEnd_ = -1;
};

TEST_F(FileLoadingTest, StartupImageThatCannotBeLoadedShowsMessage0) {
    writeFile(path("bad.hex"), ":0400000001020304F3\r\n:00000001FF\r\n");
    writeFile(path("beyond.hex"), ":0401000001020304F1\r\n:00000001FF\r\n");
    const std::string pipe = makeFilledPipe("pipe.bin");
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> arguments;
        std::uint8_t firstByte;
    };
    const Case cases[] = {
        {"missing, from the settings", "[Default]\r\nFileName=missing.bin\r\n", {}, 0xFF},
        {"missing, from the command line", "", {path("missing.hex")}, 0xFF},
        {"wrong checksum", "", {path("bad.hex")}, 0x01},
        {"data beyond the chip", "", {path("beyond.hex")}, 0xFF},
        {"a pipe", "", {pipe}, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(settingsPath(), c.settings);
        watcher.messages.clear();
        start(c.arguments);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !watcher.messages.empty(); }, 2000));
        EXPECT_EQ(watcher.messages, std::vector<std::string>{kFileReadErrorText});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->dataBuffer()[0], c.firstByte);
        EXPECT_EQ(window->dataBuffer()[0xFF], 0xFF);
        stop();
    }
}

TEST_F(FileLoadingTest, LongerBinaryLoadsItsFirstBytesAndSaysTheRestWasLeftOut) {
    std::string longer(300, '\x22');
    longer[255] = '\x33';
    writeFile(path("longer.bin"), longer);
    writeFile(path("exact.bin"), std::string(256, '\x44'));

    start({path("longer.bin")});  // the default chip: 256 bytes
    QTest::qWait(20);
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
    EXPECT_EQ(watcher.messages, std::vector<std::string>{kFileReadErrorText});
    EXPECT_TRUE(imageIs(0x55));  // nothing to load: the image stays, as for a missing file
}

}  // namespace
}  // namespace pellam
