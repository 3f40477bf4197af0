// What the program settles before its window opens: where the settings live, and the help text
// that needs no display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "SettingsLocation.h"

namespace pellam {
namespace {

TEST(SettingsLocationTest, InstalledProgramUsesTheUserFolderAnyOtherCopyItsOwn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("usr/bin") && dir.mkpath("build/gui"));
    for (const char* program : {"usr/bin/pellam", "build/gui/pellam"}) {
        QFile file(dir.filePath(program));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // As on a merged-/usr system: the program found through /bin is the installed one.
    ASSERT_TRUE(QFile::link(dir.filePath("usr/bin"), dir.filePath("bin")));

    struct Case {
        const char* executable;
        const char* installBinFolder;
        bool installed;
    };
    const Case cases[] = {
        {"usr/bin/pellam", "usr/bin", true},
        {"bin/pellam", "usr/bin", true},
        {"usr/bin/pellam", "bin", true},
        {"build/gui/pellam", "usr/bin", false},
        {"usr/bin/pellam", "", false},  // a build that is never installed (Windows)
        {"usr/bin/pellam", "opt/pellam/bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.executable) + " / " + c.installBinFolder);
        const QString userFolder = dir.filePath("home/.config/pellam");
        QDir(userFolder).removeRecursively();
        const QString installBin = *c.installBinFolder ? dir.filePath(c.installBinFolder) : "";

        const SettingsLocation location =
            ChooseSettingsLocation(dir.filePath(c.executable), installBin, userFolder);

        const QString folder =
            c.installed ? userFolder : QFileInfo(dir.filePath(c.executable)).path();
        EXPECT_EQ(location.settingsPath, QDir(folder).filePath("pellam.ini"));
        EXPECT_EQ(location.folder, folder);
        EXPECT_EQ(QDir(userFolder).exists(), c.installed) << "saved at exit into this folder";
    }
}

// Printed before Qt starts, so neither a display nor a platform plugin is needed.
TEST(ProgramHelpTest, HelpPrintsUsageAndLicenseWithoutADisplay) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    environment.insert("QT_QPA_PLATFORM", "no-such-platform");  // fails if Qt were started
    program.setProcessEnvironment(environment);
    program.start(PELLAM_GUI_PROGRAM, {"--help"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(
        out.startsWith("Usage: pellam [--sim FILE | --try-bench] [--trace FILE] [--job FILE] "
                       "[--lang ja|en] [-h]\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("free software under the GNU GPL, version 3 or later"));
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}

// A portable copy keeps its settings beside itself, and a stop signal closes the window as the
// user would, so they are saved.
TEST(ProgramSettingsTest, PortableCopySavesBesideItselfWhenStopped) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    ASSERT_TRUE(QFile::copy(PELLAM_GUI_PROGRAM, dir.filePath("pellam")));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.filePath("home"));
    environment.remove("XDG_CONFIG_HOME");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(dir.filePath("pellam"), {"--trace", "trace.txt"});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The trace file is opened after the signal handling is in place.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(dir.filePath("trace.txt")) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "stopped before saving";
    EXPECT_EQ(program.exitCode(), 0);
    QFile settings(dir.filePath("pellam.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(settings.readAll());
    EXPECT_TRUE(text.contains("[Default]") && text.contains("DevIndex=1")) << text.toStdString();
    EXPECT_FALSE(QDir(dir.filePath("home/.config/pellam")).exists());
}

// The program as a portable copy in a folder of its own, on the offscreen platform.
class ProgramProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(PELLAM_GUI_PROGRAM, dir().filePath("pellam")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir().filePath("home"));
        environment.remove("XDG_CONFIG_HOME");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    QDir dir() const { return QDir(folder.path()); }

    // The program has caught its stop signals and waits in an event loop: before the window
    // exists, that is a message box waiting for its OK.
    bool waitsForAnswer() const {
        const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QFile status(proc + "status");
            QFile syscall(proc + "syscall");
            if (!status.open(QIODevice::ReadOnly) || !syscall.open(QIODevice::ReadOnly)) {
                return false;
            }
            const QString caught = QString::fromLatin1(status.readAll())
                                       .section(QStringLiteral("SigCgt:"), 1)
                                       .section('\n', 0, 0)
                                       .trimmed();
            const bool stopCaught = (caught.toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
            const QByteArray call = syscall.readAll().split(' ').value(0);
            if (stopCaught && (call == "7" || call == "271")) {  // poll, ppoll
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }
    // A stop request ends the program within two seconds, and no window was made: it would have
    // saved the settings.
    void expectStopEndsItWithoutAWindow() {
        QElapsedTimer stopped;
        stopped.start();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(2000)) << "still running";
        EXPECT_LT(stopped.elapsed(), 2000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(dir().filePath("pellam.ini"))) << "a window was made";
    }

    QTemporaryDir folder;
    QProcess program;
};

TEST_F(ProgramProcessTest, StopWhileTheStartupMessageIsOpenEndsWithoutAWindow) {
    program.start(dir().filePath("pellam"), {"--sim", "missing.ini"});
    ASSERT_TRUE(program.waitForStarted(10000));
    if (!QFile::exists(QStringLiteral("/proc/%1/syscall").arg(program.processId()))) {
        GTEST_SKIP() << "no /proc/PID/syscall to see the box waiting";
    }
    ASSERT_TRUE(waitsForAnswer());
    expectStopEndsItWithoutAWindow();
}

// A pipe as trace file would wait for a reader before the window opens: refused, as the command
// line program refuses it, and the program goes on without the trace.
TEST_F(ProgramProcessTest, TraceIntoAPipeIsRefused) {
    ASSERT_EQ(mkfifo(dir().filePath("trace").toLocal8Bit().constData(), 0600), 0);
    program.start(dir().filePath("pellam"), {"--trace", "trace"});
    ASSERT_TRUE(program.waitForStarted(10000));
    if (!QFile::exists(QStringLiteral("/proc/%1/syscall").arg(program.processId()))) {
        GTEST_SKIP() << "no /proc/PID/syscall to see the box waiting";
    }
    ASSERT_TRUE(waitsForAnswer()) << "does not come to the box telling of the trace";
    expectStopEndsItWithoutAWindow();
}

}  // namespace
}  // namespace pellam
