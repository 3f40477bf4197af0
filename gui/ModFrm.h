// The modify dialog: reads or writes one byte (one word on the 16-bit chips) at an address typed
// by the user. Shown without blocking the main window.
#pragma once

#include <QDialog>

#include "dialogs/modify.h"

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pellam {

class TModForm : public QDialog {
    Q_OBJECT

public:
    explicit TModForm(ModifyTarget target, QWidget* parent = nullptr);

    // The address field's width and value for the selected chip type.
    void ApplyChipType();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFields(QVBoxLayout& layout);
    QHBoxLayout* buildButtons();
    void FormCreate();
    void FormActivate();
    bool AdrEditKeyPress(QKeyEvent& event);
    bool WriteEditKeyPress(QKeyEvent& event);
    void ReadBtnClick();
    void WriteBtnClick();
    void CloseBtnClick();
    int chipRow() const { return target_.selection.ChipRow(); }

    const ModifyTarget target_;
    // Set when a modal window of the program (a message box) took the activation from this one;
    // coming back from it is no return from another window, and the fields keep their values.
    bool leftForModal_ = false;

    QLineEdit* AdrEdit;
    QLabel* ReadPanel;
    QLineEdit* WriteEdit;
    QPushButton* ReadBtn;
    QPushButton* WriteBtn;
    QPushButton* CloseBtn;
};

}  // namespace pellam
