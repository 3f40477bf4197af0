// The compare-error dialog: shows one differing byte and asks whether the compare goes on.
#pragma once

#include <QDialog>

#include "ui/messages.h"

class QLabel;

namespace pellam {

class TCmpErrForm : public QDialog {
    Q_OBJECT

public:
    explicit TCmpErrForm(MessageTexts texts, QWidget* parent = nullptr);

    // Holds the difference and shows it.
    void SetMismatch(int address, int bufferByte, int chipByte);
    // Shows the difference modally: true for "継続(&C)", false for "中止(&A)" or the close box.
    bool ConfirmMismatch(int address, int bufferByte, int chipByte);

protected:
    bool event(QEvent* event) override;

private:
    void FormActivate();

    MessageTexts texts_;
    QLabel* ErrMes;
    int address_ = 0;
    int bufferByte_ = 0;
    int chipByte_ = 0;
};

}  // namespace pellam
