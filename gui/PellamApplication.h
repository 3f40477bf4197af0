// The program's application object. An exception that escapes an event handler is shown in a
// message box and the program goes on, instead of ending it without a word.
#pragma once

#include <QApplication>
#include <QLocale>
#include <exception>

#include "app/settings.h"

namespace pellam {

class PellamApplication : public QApplication {
public:
    PellamApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The box an escaped exception is shown in; also used for one that ends the start-up.
    static void ShowException(const std::exception* error);

    // The program's captions and dialog texts in `language`: Japanese are the source texts,
    // English comes from the translation built into the program. Called before the window is
    // created; its File menu then decides the language of the messages and of Qt's own texts.
    // False when the translation could not be loaded (the texts then stay Japanese).
    static bool UseLanguage(Language language);

    // Qt's own texts (file dialogs, edit menus, standard buttons) in `language`, which is the
    // language of the program's texts; a later call replaces the earlier choice. Without Qt's
    // translation for it they stay English.
    static void UseQtLanguage(QLocale::Language language);
};

}  // namespace pellam
