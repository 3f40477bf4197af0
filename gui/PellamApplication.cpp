#include "PellamApplication.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

namespace pellam {

PellamApplication::PellamApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The short name names the user's settings folder (~/.config/pellam); people see the title.
    setApplicationName(QStringLiteral("pellam"));
    setApplicationDisplayName(QStringLiteral("Pellam USB"));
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
    const QString text = error ? QString::fromLocal8Bit(error->what())
                               : QStringLiteral("An unexpected error occurred.");
    QMessageBox::critical(nullptr, QStringLiteral("Pellam USB"), text);
}

void PellamApplication::UseQtLanguage(QLocale::Language language) {
    static std::unique_ptr<QTranslator> translator;
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    auto loaded = std::make_unique<QTranslator>();
    if (loaded->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded.get());
        translator = std::move(loaded);
    }
}

}  // namespace pellam
