// The program's application object. An exception that escapes an event handler is shown in a
// message box and the program goes on, instead of ending it without a word.
#pragma once

#include <QApplication>
#include <exception>

namespace pellam {

class PellamApplication : public QApplication {
public:
    PellamApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The box an escaped exception is shown in; also used for one that ends the start-up.
    static void ShowException(const std::exception* error);
};

}  // namespace pellam
