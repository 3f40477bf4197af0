// Pellam USB: a programmer for small serial EEPROMs.
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CloseOnSignal.h"
#include "MainFrm.h"
#include "PellamApplication.h"
#include "SettingsLocation.h"
#include "StartupDriver.h"
#include "app/command_line.h"

namespace {

// Printed without starting Qt, so it needs no display (the man page is made from it at build
// time). "-h" keeps opening the About box.
constexpr const char* kUsage =
    "Usage: pellam [--sim FILE] [--trace FILE] [--lang ja|en] [-h] [IMAGE]\n"
    "\n"
    "Pellam USB: a desktop programmer for small serial EEPROMs on TOLV BRASK-10 and BRASK-20\n"
    "units. Without the maker's driver it runs on a simulated bench.\n"
    "\n"
    "Options:\n"
    "  IMAGE         chip image loaded at start: Intel HEX if it ends in .hex, else binary\n"
    "  --sim FILE    run on the simulated bench described in FILE\n"
    "  --trace FILE  record every driver call in FILE\n"
    "  --lang ja|en  the window's language for this run; without it the Language= line of\n"
    "                pellam.ini, else Japanese on a Japanese system and English elsewhere\n"
    "  -h, -?        open the About box\n"
    "  --help        print this help and exit\n"
    "\n"
    "The chip type, voltage, mode and edit lock of the last run are kept in pellam.ini: in\n"
    "~/.config/pellam/ for the installed program, beside the executable for any other copy.\n"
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

void ShowStartupError(const QString& text) {
    QMessageBox::warning(nullptr, QStringLiteral("Pellam USB"), text);
}

}  // namespace

int main(int argc, char** argv) {
    if (HelpAsked(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    pellam::PellamApplication application(argc, argv);
    pellam::CloseWindowsOnStopSignals();
    try {
        const std::vector<std::string> arguments = Arguments();
        const pellam::CommandLine commandLine = pellam::ParseCommandLine(arguments);
        const pellam::SettingsLocation settings = pellam::ChooseSettingsLocation(
            QCoreApplication::applicationFilePath(), QStringLiteral(PELLAM_INSTALL_BINDIR),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        pellam::PellamApplication::UseLanguage(pellam::ChooseLanguage(
            commandLine.language, pellam::LoadLanguageSetting(settings.settingsPath.toStdString()),
            QLocale::system().name().toStdString()));
        std::unique_ptr<pellam::HostDriver> host =
            pellam::OpenStartupDriver(commandLine, ShowStartupError);
        pellam::MainFormSetup setup;
        setup.arguments = arguments;
        setup.settingsPath = settings.settingsPath.toStdString();
        setup.executableFolder = settings.folder.toStdString();

        pellam::TMainForm MainForm(host->driver(), host->clock(), std::move(setup));
        host->OnImageSaveFailure(
            [&MainForm](const std::string& error) { MainForm.reportImageSaveFailure(error); });
        MainForm.show();
        QApplication::exec();
        host->OnImageSaveFailure(nullptr);  // the window is going; the bench uses stderr
    } catch (const std::exception& error) {
        pellam::PellamApplication::ShowException(&error);  // the start-up failed: shown, then end
    } catch (...) {
        pellam::PellamApplication::ShowException(nullptr);
    }
    return 0;
}
