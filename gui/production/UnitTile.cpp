/*
 * Draws one programmer's tile as three centred lines on a coloured ground. The setters store their
 * values and ask for a repaint; paintEvent then gets the words from lines() and the colours from
 * LookOf, so both are worked out afresh at each drawing. setState also rebuilds the tip from the
 * serial number held at that moment, so a number meant for the tip has to be set first.
 */
#include "production/UnitTile.h"

#include <QPainter>

namespace pellam {
namespace {

constexpr int kMargin = 2;

struct Look {
    QColor background;
    QColor text;
};

Look LookOf(UnitTile::State state) {
    switch (state) {
        case UnitTile::State::Waiting:
            return {QColor(0xd8, 0xd8, 0xd8), Qt::black};
        case UnitTile::State::Working:
            return {QColor(0x9c, 0xc4, 0xff), Qt::black};
        case UnitTile::State::Passed:
            return {QColor(0x6f, 0xcf, 0x6f), Qt::black};
        case UnitTile::State::Failed:
            return {QColor(0xff, 0x6b, 0x6b), Qt::black};
        case UnitTile::State::NotAttached:
            return {QColor(0x50, 0x50, 0x50), Qt::white};
    }
    return {QColor(0xd8, 0xd8, 0xd8), Qt::black};
}

}  // namespace

UnitTile::UnitTile(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setToolTip(name);
}

QString UnitTile::stateWord() const {
    switch (state_) {
        case State::Waiting:
            return tr("待機");
        case State::Working:
            return tr("書込み中 %1%").arg(percent_);
        case State::Passed:
            return tr("合格");
        case State::Failed:
            return tr("不合格");
        case State::NotAttached:
            return tr("未接続");
    }
    return {};
}

QStringList UnitTile::lines() const {
    const QString detail = reason_.isEmpty() ? serial_ : reason_;
    return {name_, stateWord(), fontMetrics().elidedText(detail, Qt::ElideRight, lineWidth())};
}

int UnitTile::lineWidth() const {
    return width() - 2 * kMargin;
}

void UnitTile::setState(State state, const QString& reason) {
    state_ = state;
    // A unit that starts working again begins at 0 % and not at the figure it last reached.
    percent_ = 0;
    reason_ = reason;
    setToolTip(reason_.isEmpty()
                   ? name_
                   : name_ + QStringLiteral("\n") + reason_ + QStringLiteral("\n") + serial_);
    update();
}

void UnitTile::setProgress(int percent) {
    if (percent != percent_) {
        percent_ = percent;
        update();
    }
}

void UnitTile::setSerial(qint64 serial) {
    // A negative number means that the unit has none and clears the text; 0 is shown as a number.
    serial_ = serial < 0 ? QString() : tr("No. %1").arg(serial);
    update();
}

QSize UnitTile::sizeHint() const {
    return minimumSizeHint();
}

QSize UnitTile::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // With a line spacing of 15 pixels the least height is 3 * 15 + 2 * 2 = 49.
    return {metrics.horizontalAdvance(QStringLiteral("LINE-A00")) + 2 * kMargin,
            3 * metrics.lineSpacing() + 2 * kMargin};
}

void UnitTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Look look = LookOf(state_);
    painter.fillRect(rect(), look.background);
    painter.setPen(Qt::black);
    // A one-pixel outline is drawn a pixel beyond the rectangle's right and bottom edges, so
    // without the -1 those two sides would fall outside the tile.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(look.text);
    const QStringList texts = lines();
    const int lineHeight = fontMetrics().lineSpacing();
    const int top = (height() - 3 * lineHeight) / 2;
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < texts.size(); ++i) {
        painter.setFont(i == 1 ? bold : font());
        painter.drawText(QRect(kMargin, top + i * lineHeight, lineWidth(), lineHeight),
                         Qt::AlignCenter, texts[i]);
    }
}

}  // namespace pellam
