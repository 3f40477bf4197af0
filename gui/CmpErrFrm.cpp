/*
 * Puts one differing byte before the user and turns the answer into a bool. ConfirmMismatch stores
 * the address and both bytes, rewrites the message and blocks in exec() until a button or the
 * close box ends the dialog. The message is always built from the stored fields, so it can be
 * rebuilt whenever the window becomes active.
 */
#include "CmpErrFrm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "FormFont.h"

namespace pellam {

TCmpErrForm::TCmpErrForm(MessageTexts texts, QWidget* parent)
    // On top like the progress dialog it comes up over: otherwise that one, always on top,
    // could hide the question the whole compare waits for.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      texts_(texts) {
    setWindowTitle(tr("データ比較エラー"));
    setFont(FormFont());

    // The label's text is only a placeholder until FormActivate() writes the first message.
    ErrMes = new QLabel(QStringLiteral("ErrMes"), this);
    ErrMes->setObjectName("ErrMes");
    auto* Label1 = new QLabel(tr("※アドレスは、バイトアドレスです"), this);
    Label1->setObjectName("Label1");
    auto* BitBtn1 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("継続(&C)"), this);
    BitBtn1->setObjectName("BitBtn1");
    // Enter therefore continues the compare; Escape rejects, as in any QDialog, and so stops it.
    BitBtn1->setDefault(true);
    auto* BitBtn2 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("中止(&A)"), this);
    BitBtn2->setObjectName("BitBtn2");
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(ErrMes);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    // The dialog stays at its size hint, so it grows or shrinks with the message and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCmpErrForm::SetMismatch(int address, int bufferByte, int chipByte) {
    address_ = address;
    bufferByte_ = bufferByte;
    chipByte_ = chipByte;
    FormActivate();
}

bool TCmpErrForm::ConfirmMismatch(int address, int bufferByte, int chipByte) {
    SetMismatch(address, bufferByte, chipByte);
    // Only the continue button yields Accepted; every other way out counts as stop.
    return exec() == QDialog::Accepted;
}

bool TCmpErrForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return QDialog::event(event);
}

void TCmpErrForm::FormActivate() {
    ErrMes->setText(QString::fromStdString(texts_.MismatchText(address_, bufferByte_, chipByte_)));
}

}  // namespace pellam
