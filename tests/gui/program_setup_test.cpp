// What the program settles before its window opens: where the settings live, and the help text
// that needs no display.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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
        out.startsWith("Usage: pellam [--sim FILE] [--trace FILE] [--job FILE] [--lang ja|en] [-h] "
                       "[IMAGE]\n"))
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

}  // namespace
}  // namespace pellam
