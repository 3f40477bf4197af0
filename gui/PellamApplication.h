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

    // The program's captions, dialog texts and messages in `language`: Japanese are the source
    // texts, English comes from the translation built into the program. Qt's own texts (file
    // dialogs, edit menus, standard buttons) and the default locale of numbers and dates follow,
    // whatever the system's locale. Called before the window is created; a later call replaces
    // the earlier choice. False when the translation could not be loaded (the program's texts
    // then stay Japanese, and so does the language).
    static bool UseLanguage(Language language);
    // The language chosen last (Japanese until a choice is made).
    static Language CurrentLanguage();
};

}  // namespace pellam
