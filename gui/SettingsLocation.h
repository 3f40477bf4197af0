// Where the settings file lives. An installed program cannot write beside itself (and would share
// one file among all users), so it keeps pellam.ini in the user's configuration folder; a copy run
// from anywhere else keeps the file beside the executable.
#pragma once

#include <QString>

namespace pellam {

struct SettingsLocation {
    QString settingsPath;
    QString folder;  // where a FileName setting without a folder points
};

// `installBinFolder` is the binary folder of the configured install prefix (empty: never
// installed). For an installed program the user's folder is created, so the settings can be
// saved at exit.
SettingsLocation ChooseSettingsLocation(const QString& executablePath,
                                        const QString& installBinFolder,
                                        const QString& userConfigFolder);

}  // namespace pellam
