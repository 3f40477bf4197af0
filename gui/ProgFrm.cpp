/*
 * Shows how far a long operation has come and lets the user cancel it. The operation runs on the
 * caller's side: it calls ProgressBegin, then ProgressStep as it advances, then ProgressEnd, and
 * the events handled inside the first two are what let a click on Cancel arrive. Cancelling sets
 * the caller's flag and hides the dialog; stopping the work is left to whoever reads the flag.
 */
#include "ProgFrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "FormFont.h"

namespace pellam {

TProgForm::TProgForm(std::atomic<bool>& cancelRequested, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      cancelRequested_(cancelRequested) {
    setWindowTitle(tr("処理状況"));
    setFont(FormFont());

    auto* Label6 = new QLabel(tr("進捗"), this);
    Label6->setObjectName("Label6");
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressBar->setTextVisible(true);
    ProgressBar->setFixedSize(209, 20);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                tr("キャンセル(&C)"), this);
    CancelBtn->setObjectName("CancelBtn");
    // Push buttons in a QDialog are auto-default, so without this Enter would press Cancel.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &TProgForm::CancelBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(Label6, 0, Qt::AlignRight);
    layout->addWidget(ProgressBar, 0, Qt::AlignHCenter);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showPosition();
}

void TProgForm::ProgressCaption(const QString& text) {
    setWindowTitle(text);
}

void TProgForm::ProgressBegin(int first, int last) {
    first_ = first;
    last_ = last;
    position_ = first;
    showPosition();
    show();
    raise();
    QCoreApplication::processEvents();
}

void TProgForm::ProgressStep(int position) {
    position_ = position;
    showPosition();
    QCoreApplication::processEvents();
}

void TProgForm::ProgressEnd() {
    hide();
}

int TProgForm::percentDone() const {
    // Also keeps the total above zero for the division below.
    if (last_ <= first_) {
        return 0;
    }
    // 64 bits: a range may span the whole of int.
    const long long done = static_cast<long long>(position_) - first_;
    const long long total = static_cast<long long>(last_) - first_;
    // With 100..300 and position 150 this is 50 * 100 / 200 = 25; position 350 gives 125 and is
    // held to 100.
    return static_cast<int>(std::clamp(done * 100 / total, 0LL, 100LL));
}

void TProgForm::showPosition() {
    ProgressBar->setValue(percentDone());
}

void TProgForm::reject() {
    CancelBtn->click();
}

// QDialog's own handler would call reject() and so cancel the operation; hiding here leaves the
// flag alone.
void TProgForm::closeEvent(QCloseEvent* event) {
    hide();
    event->accept();
}

void TProgForm::CancelBtnClick() {
    cancelRequested_ = true;
    hide();
}

}  // namespace pellam
