// The version box.
#pragma once

#include <QDialog>

class QLabel;

namespace pellam {

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // The version shown after "Version "; "2.00" as designed.
    QLabel* VerStr;
};

}  // namespace pellam
