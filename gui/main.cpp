// Pellam USB: a programmer for small serial EEPROMs.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

#include "MainFrm.h"
#include "app/command_line.h"
#include "app/settings.h"
#include "host_driver.h"

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();  // Qt's own options already taken out
    for (qsizetype i = 1; i < all.size(); ++i) {
        arguments.push_back(all[i].toStdString());
    }
    return arguments;
}

void ShowStartupError(const std::string& text) {
    QMessageBox::warning(nullptr, QStringLiteral("Pellam USB"), QString::fromStdString(text));
}

// The driver the command line asks for; the default bench (or the maker's driver) when that
// cannot be had, so that the program always starts.
std::unique_ptr<pellam::HostDriver> OpenDriver(const pellam::CommandLine& commandLine) {
    for (const std::string& error : commandLine.errors) {
        ShowStartupError(error);
    }
    auto host = std::make_unique<pellam::HostDriver>();
    std::string error;
    if (host->Open(commandLine.benchFile, commandLine.traceFile, error)) {
        return host;
    }
    ShowStartupError(error);
    host = std::make_unique<pellam::HostDriver>();
    host->Open("", "", error);
    return host;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellam USB"));

    const std::vector<std::string> arguments = Arguments();
    std::unique_ptr<pellam::HostDriver> host = OpenDriver(pellam::ParseCommandLine(arguments));

    const QFileInfo executable(QCoreApplication::applicationFilePath());
    pellam::MainFormSetup setup;
    setup.arguments = arguments;
    setup.settingsPath = pellam::SettingsPathForExecutable(executable.filePath().toStdString());
    setup.executableFolder = executable.path().toStdString();

    pellam::TMainForm MainForm(host->driver(), host->clock(), std::move(setup));
    MainForm.show();
    return QApplication::exec();
}
