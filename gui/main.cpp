// Pellam USB: a programmer for small serial EEPROMs.
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

#include "MainFrm.h"
#include "PellamApplication.h"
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

// The driver the command line asks for; failing that the same bench without the trace, then the
// default bench (or the maker's driver), so that the program always starts. The user is told
// what was dropped.
std::unique_ptr<pellam::HostDriver> OpenDriver(const pellam::CommandLine& commandLine) {
    for (const std::string& error : commandLine.errors) {
        ShowStartupError(error);
    }
    auto host = std::make_unique<pellam::HostDriver>();
    std::string error;
    if (host->Open(commandLine.benchFile, commandLine.traceFile, error)) {
        return host;
    }
    std::string instead;
    std::string ignored;
    host = std::make_unique<pellam::HostDriver>();
    if (!commandLine.traceFile.empty() && host->Open(commandLine.benchFile, "", ignored)) {
        instead = "The program runs without a driver trace.";
    } else {
        host = std::make_unique<pellam::HostDriver>();
        host->Open("", "", ignored);
        instead = host->simulated() ? "The built-in simulated bench is used instead."
                                    : "The programmers attached to this computer are used instead.";
    }
    ShowStartupError(error + "\n\n" + instead);
    return host;
}

}  // namespace

int main(int argc, char** argv) {
    pellam::PellamApplication application(argc, argv);
    try {
        const std::vector<std::string> arguments = Arguments();
        std::unique_ptr<pellam::HostDriver> host = OpenDriver(pellam::ParseCommandLine(arguments));
        const QFileInfo executable(QCoreApplication::applicationFilePath());
        pellam::MainFormSetup setup;
        setup.arguments = arguments;
        setup.settingsPath = pellam::SettingsPathForExecutable(executable.filePath().toStdString());
        setup.executableFolder = executable.path().toStdString();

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
