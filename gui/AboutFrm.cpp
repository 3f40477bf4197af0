/*
 * Builds a fixed-size version dialog entirely in its constructor, with a picture painted in code
 * instead of loaded from a resource. The widgets are children of the dialog and the nested layouts
 * end up under its main layout, so Qt frees them all with the dialog. Only the version label is
 * kept as a member.
 */
#include "AboutFrm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pellam {
namespace {

// A chip in a socket: the box's picture.
QPixmap ChipPicture() {
    QPixmap picture(51, 46);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    // Four pins on each long side, 8 pixels apart: x is 13, 21, 29 and 37.
    for (int pin = 0; pin < 4; ++pin) {
        const int x = 13 + pin * 8;
        painter.drawLine(x, 2, x, 10);
        painter.drawLine(x, 36, x, 44);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x38));
    // Drawn after the pins because it covers their inner ends: the body spans y 9 to 37, while the
    // upper pins reach down to 10 and the lower ones start at 36.
    painter.drawRoundedRect(QRectF(6, 9, 39, 28), 3, 3);
    painter.setBrush(QColor(0xB0, 0xB0, 0xB8));
    // The dot in the upper left corner marks the chip's orientation.
    painter.drawEllipse(QPointF(12, 15), 2.5, 2.5);
    return picture;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("バージョン情報"));
    QFont font(QStringLiteral("Arial"));
    // A size in pixels keeps the text in step with the pixel sizes used for the picture and the
    // dialog. The bold copy is taken afterwards so that it has the same size.
    font.setPixelSize(16);
    setFont(font);
    QFont bold = font;
    bold.setBold(true);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ChipPicture());
    Image1->setFixedSize(51, 46);
    auto* Label1 = new QLabel(tr("Pellam for USB"), this);
    Label1->setObjectName("Label1");
    Label1->setFont(bold);
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Panel1->setFixedWidth(331);
    auto* Label2 = new QLabel(tr("Version "), this);
    Label2->setObjectName("Label2");
    Label2->setFont(bold);
    // QStringLiteral works at compile time, so PELLAM_VERSION must expand to a string literal, not
    // to a variable.
    VerStr = new QLabel(QStringLiteral(PELLAM_VERSION), this);
    VerStr->setObjectName("VerStr");
    VerStr->setFont(bold);
    auto* licence = new QLabel(tr("GNU GPL 3.0 以降のフリーソフトウェアです。無保証です。"), this);
    licence->setObjectName("Licence");
    licence->setWordWrap(true);
    auto* BitBtn1 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    // Enter presses the default button, which closes the dialog through accept.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* version = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the version to the right
    // edge.
    version->addStretch();
    version->addWidget(Label2);
    version->addWidget(VerStr);
    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Panel1);
    text->addLayout(version);
    text->addWidget(licence);
    // Takes the spare height, so the lines above stay together at the top.
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(top);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    setFixedSize(360, 190);
}

}  // namespace pellam
