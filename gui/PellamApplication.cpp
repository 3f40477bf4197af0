#include "PellamApplication.h"

#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace pellam {

PellamApplication::PellamApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The short name names the user's settings folder (~/.config/pellam); people see the title.
    setApplicationName(QStringLiteral("pellam"));
    setApplicationDisplayName(QStringLiteral("Pellam USB"));
    // Every window's title bar and the task bar; drawn from the program's SVG at build time.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 256}) {
        icon.addFile(QStringLiteral(":/icons/pellam-%1.png").arg(size), QSize(size, size));
    }
    setWindowIcon(icon);
}

bool PellamApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(&error);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void PellamApplication::ShowException(const std::exception* error) {
    QString text =
        QCoreApplication::translate("PellamApplication", "予期しないエラーが起きました。");
    if (error) {
        text += QLatin1Char('\n') + QString::fromLocal8Bit(error->what());
    }
    QMessageBox::critical(nullptr, QStringLiteral("Pellam USB"), text);
}

namespace {

// Puts `next` (or nothing) in the place of the translator held in `slot`.
void ReplaceTranslator(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> next) {
    if (slot) {
        QCoreApplication::removeTranslator(slot.get());
    }
    slot = std::move(next);
    if (slot) {
        QCoreApplication::installTranslator(slot.get());
    }
}

Language chosenLanguage = Language::Japanese;

// Without Qt's translation for the language its texts stay English.
void UseQtLanguage(const QLocale& locale) {
    static std::unique_ptr<QTranslator> translator;
    auto loaded = std::make_unique<QTranslator>();
    // Built into the Windows program, which has no system folder of Qt's translations.
    const QString builtIn = QStringLiteral(":/i18n");
    const QString folder = QFile::exists(builtIn + QStringLiteral("/qtbase_ja.qm"))
                               ? builtIn
                               : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool found = loaded->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    ReplaceTranslator(translator, found ? std::move(loaded) : nullptr);
}

// The program's own texts; nothing to load for Japanese, their source language.
bool UseProgramLanguage(Language language) {
    static std::unique_ptr<QTranslator> translator;
    if (language == Language::Japanese) {
        ReplaceTranslator(translator, nullptr);
        return true;
    }
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral(":/i18n/pellam_en.qm"))) {
        ReplaceTranslator(translator, nullptr);
        return false;
    }
    ReplaceTranslator(translator, std::move(loaded));
    return true;
}

}  // namespace

bool PellamApplication::UseLanguage(Language language) {
    const bool loaded = UseProgramLanguage(language);
    chosenLanguage = loaded ? language : Language::Japanese;
    const QLocale locale = chosenLanguage == Language::Japanese
                               ? QLocale(QLocale::Japanese, QLocale::Japan)
                               : QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(locale);
    UseQtLanguage(locale);
    return loaded;
}

Language PellamApplication::CurrentLanguage() {
    return chosenLanguage;
}

}  // namespace pellam
