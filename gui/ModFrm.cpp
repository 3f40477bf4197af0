#include "ModFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellam {

TModForm::TModForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("データモディファイ"));
    QFont font;
    font.setFamilies({"MS PGothic", "Noto Sans CJK JP"});
    font.setPixelSize(12);
    setFont(font);

    auto* Label1 = new QLabel(QStringLiteral("バイトアドレス（hex)"), this);
    Label1->setObjectName("Label1");
    AdrEdit = new QLineEdit(QStringLiteral("000000"), this);
    AdrEdit->setObjectName("AdrEdit");
    auto* Label2 = new QLabel(QStringLiteral("読み込みデータ（hex)"), this);
    Label2->setObjectName("Label2");
    ReadPanel = new QLabel(QStringLiteral("0000"), this);
    ReadPanel->setObjectName("ReadPanel");
    ReadPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ReadPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* Label6 = new QLabel(QStringLiteral("書き込みデータ（hex)"), this);
    Label6->setObjectName("Label6");
    WriteEdit = new QLineEdit(QStringLiteral("0000"), this);
    WriteEdit->setObjectName("WriteEdit");
    ReadBtn = new QPushButton(QStringLiteral("読み込み(&R)"), this);
    ReadBtn->setObjectName("ReadBtn");
    WriteBtn = new QPushButton(QStringLiteral("書き込み(&W)"), this);
    WriteBtn->setObjectName("WriteBtn");
    CloseBtn = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    CloseBtn->setObjectName("CloseBtn");
    // Only hidden: the fields keep their texts for the next opening.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadBtn);
    buttons->addWidget(WriteBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(AdrEdit),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(ReadPanel),
                             static_cast<QWidget*>(Label6), static_cast<QWidget*>(WriteEdit)}) {
        layout->addWidget(control);
    }
    layout->addSpacing(4);
    layout->addLayout(buttons);
}

}  // namespace pellam
