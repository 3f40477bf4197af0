// The modify dialog: reads or writes one byte (one word on the 16-bit chips) at an address typed
// by the user. Shown without blocking the main window.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellam {

class TModForm : public QDialog {
    Q_OBJECT

public:
    explicit TModForm(QWidget* parent = nullptr);

private:
    QLineEdit* AdrEdit;
    QLabel* ReadPanel;
    QLineEdit* WriteEdit;
    QPushButton* ReadBtn;
    QPushButton* WriteBtn;
    QPushButton* CloseBtn;
};

}  // namespace pellam
