// The progress dialog of long chip operations. Shown without blocking; while it is up, each step
// lets pending events run, which is how its Cancel button reaches a running operation.
#pragma once

#include <QDialog>
#include <atomic>

class QProgressBar;
class QPushButton;

namespace pellam {

class TProgForm : public QDialog {
    Q_OBJECT

public:
    // Cancel sets cancelRequested; the running operation notices it at its next step.
    explicit TProgForm(std::atomic<bool>& cancelRequested, QWidget* parent = nullptr);

    void ProgressCaption(const QString& text);
    // Takes the range whatever the last one was, shows the dialog and lets pending events run.
    void ProgressBegin(int first, int last);
    // Moves the gauge and lets pending events run.
    void ProgressStep(int position);
    void ProgressEnd();

    // The gauge's percentage: position within first..last, held to the ends; 0 for an empty range.
    int percentDone() const;

public slots:
    // Escape presses Cancel.
    void reject() override;

protected:
    // The close box only hides the dialog: the operation runs on.
    void closeEvent(QCloseEvent* event) override;

private:
    void CancelBtnClick();
    void showPosition();

    std::atomic<bool>& cancelRequested_;
    QProgressBar* ProgressBar;
    QPushButton* CancelBtn;
    int first_ = 0;
    int last_ = 100;
    int position_ = 0;
};

}  // namespace pellam
