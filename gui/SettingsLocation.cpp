#include "SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

#include "app/settings.h"

namespace pellam {

namespace {

// Symbolic links (/bin to /usr/bin, a link in ~/bin) still count as the installed program.
bool RunsFromInstallFolder(const QFileInfo& executable, const QString& installBinFolder) {
    if (installBinFolder.isEmpty()) {
        return false;
    }
    const QString installed = QFileInfo(installBinFolder).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(executable.canonicalFilePath()).path() == installed;
}

}  // namespace

SettingsLocation ChooseSettingsLocation(const QString& executablePath,
                                        const QString& installBinFolder,
                                        const QString& userConfigFolder) {
    const QFileInfo executable(executablePath);
    if (RunsFromInstallFolder(executable, installBinFolder) && !userConfigFolder.isEmpty()) {
        QDir().mkpath(userConfigFolder);  // a failure shows when saving, which reports nothing
        return {QDir(userConfigFolder).filePath(QStringLiteral("pellam.ini")), userConfigFolder};
    }
    const std::string besideExecutable =
        SettingsPathForExecutable(executable.filePath().toStdString());
    return {QString::fromStdString(besideExecutable), executable.path()};
}

}  // namespace pellam
