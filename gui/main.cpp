// Pellam USB: a programmer for small serial EEPROMs.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <memory>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "MainFrm.h"
#include "PellamApplication.h"
#include "SettingsLocation.h"
#include "StartupDriver.h"
#include "StopRequests.h"
#include "app/command_line.h"

namespace {

// Printed without starting Qt, so it needs no display (the man page is made from it at build
// time). "-h" keeps opening the About box.
constexpr const char* kUsage =
    "Usage: pellam [--sim FILE | --try-bench] [--trace FILE] [--job FILE] [--lang ja|en] [-h]\n"
    "              [IMAGE]\n"
    "\n"
    "Pellam USB: a desktop programmer for small serial EEPROMs on TOLV BRASK-10 and BRASK-20\n"
#ifdef Q_OS_WIN
    "units, found through the maker's driver. Without the driver or a unit, try it on a\n"
    "simulated bench: --try-bench, or the Start-menu entry \"Pellam USB (simulated bench)\".\n"
#else
    "units. Without the maker's driver it runs on a simulated bench.\n"
#endif
    "\n"
    "Options:\n"
    "  IMAGE         chip image loaded at start, in the format its extension names\n"
    "  --sim FILE    run on the simulated bench described in FILE\n"
    "  --try-bench   run on the example bench, copied into the folder of the settings first\n"
    "  --trace FILE  record every driver call in FILE\n"
    "  --job FILE    open the production job FILE (.pjob) in the production view\n"
    "  --lang ja|en  the window's language for this run; without it the Language= line of\n"
    "                pellam.ini, else Japanese on a Japanese system and English elsewhere\n"
    "  -h, -?        open the About box\n"
    "  --help        print this help and exit\n"
    "\n"
    "The chip type, voltage, mode and edit lock of the last run are kept in pellam.ini: in\n"
#ifdef Q_OS_WIN
    "%APPDATA%\\Pellam\\ for the installed program, beside pellam.exe for any other copy.\n"
#else
    "~/.config/pellam/ for the installed program, beside the executable for any other copy.\n"
#endif
    "\n"
    "Pellam USB is free software under the GNU GPL, version 3 or later.\n";

bool HelpAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();  // Qt's own options already taken out
    for (qsizetype i = 1; i < all.size(); ++i) {
        arguments.push_back(all[i].toStdString());
    }
    return arguments;
}

// Where an installed copy lives, and where it keeps the user's settings: the package's binary
// folder and ~/.config/pellam on Linux; on Windows the folder whose program the installer put its
// uninstaller beside, and %APPDATA%\Pellam.
pellam::SettingsLocation ChooseSettingsLocation() {
    const QString executable = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    const QString folder = QCoreApplication::applicationDirPath();
    const QString installBinFolder =
        QFile::exists(QDir(folder).filePath(QStringLiteral("uninstall.exe"))) ? folder : QString();
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString userFolder =
        appData.isEmpty() ? QString() : QDir(appData).filePath(QStringLiteral("Pellam"));
    return pellam::ChooseSettingsLocation(executable, installBinFolder, userFolder);
#else
    return pellam::ChooseSettingsLocation(
        executable, QStringLiteral(PELLAM_INSTALL_BINDIR),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
#endif
}

// The example bench keeps its chips' images beside itself, so it runs from a copy where the
// user may write: the folder of the settings (never Program Files). An earlier copy is kept,
// with what its chips held.
pellam::Result<std::string> TryBenchFile(const pellam::SettingsLocation& settings) {
    const QString example = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("examples/bench-spi.ini"));
    const QDir folder(
        QFileInfo(settings.settingsPath).absoluteDir().filePath(QStringLiteral("bench")));
    const QString copy = folder.filePath(QStringLiteral("bench-spi.ini"));
    if (!QFile::exists(copy) &&
        !(folder.mkpath(QStringLiteral(".")) && QFile::copy(example, copy))) {
        return pellam::Fail(QDir::toNativeSeparators(example).toStdString() + " -> " +
                            QDir::toNativeSeparators(copy).toStdString());
    }
    return copy.toStdString();
}

}  // namespace

// A Windows program with a window has no console of its own: the help goes to the console it
// was started from, unless its output is already redirected.
void PrintHelp() {
#ifdef Q_OS_WIN
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
    }
#endif
    std::fputs(kUsage, stdout);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    if (HelpAsked(argc, argv)) {
        PrintHelp();
        return 0;
    }
    pellam::PellamApplication application(argc, argv);
    pellam::StopRequests stopRequests;
    try {
        const std::vector<std::string> arguments = Arguments();
        pellam::CommandLine commandLine = pellam::ParseCommandLine(arguments);
        const pellam::SettingsLocation settings = ChooseSettingsLocation();
        pellam::PellamApplication::UseLanguage(pellam::ChooseLanguage(
            commandLine.language, pellam::LoadLanguageSetting(settings.settingsPath.toStdString()),
            QLocale::system().name().toStdString()));
        // A stop request while a box is open takes the box away as Esc would, and the program
        // then ends without a window.
        const auto tell = [&stopRequests](const QString& text) {
            if (!stopRequests.requested()) {
                QMessageBox::warning(nullptr, QStringLiteral("Pellam USB"), text);
            }
        };
        if (commandLine.tryBench && commandLine.benchFile.empty()) {
            const pellam::Result<std::string> bench = TryBenchFile(settings);
            if (bench) {
                commandLine.benchFile = *bench;
            } else {
                tell(QCoreApplication::translate("StartupDriver",
                                                 "例のシミュレーションベンチをコピーできません。") +
                     QLatin1Char('\n') + QString::fromStdString(bench.error().reason));
            }
        }
        std::unique_ptr<pellam::HostDriver> host = pellam::OpenStartupDriver(commandLine, tell);
        if (stopRequests.requested()) {
            return 0;
        }
        pellam::MainFormSetup setup;
        setup.arguments = arguments;
        setup.settingsPath = settings.settingsPath.toStdString();
        setup.executableFolder = settings.folder.toStdString();

        pellam::TMainForm MainForm(host->driver(), host->clock(), std::move(setup));
        host->OnImageSaveFailure(
            [&MainForm](const std::string& error) { MainForm.reportImageSaveFailure(error); });
        stopRequests.attach(MainForm);
        if (!stopRequests.requested()) {
            MainForm.show();
            QApplication::exec();
        }
        host->OnImageSaveFailure(nullptr);  // the window is going; the bench uses stderr
    } catch (const std::exception& error) {
        pellam::PellamApplication::ShowException(&error);  // the start-up failed: shown, then end
    } catch (...) {
        pellam::PellamApplication::ShowException(nullptr);
    }
    return 0;
}
