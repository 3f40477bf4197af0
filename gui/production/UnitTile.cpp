#include "production/UnitTile.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace pellam {
namespace {

struct Look {
    const char* background;
    const char* text;
};

Look LookOf(UnitTile::State state) {
    switch (state) {
        case UnitTile::State::Waiting:
            return {"#d8d8d8", "#000000"};
        case UnitTile::State::Working:
            return {"#9cc4ff", "#000000"};
        case UnitTile::State::Passed:
            return {"#6fcf6f", "#000000"};
        case UnitTile::State::Failed:
            return {"#ff6b6b", "#000000"};
        case UnitTile::State::NotAttached:
            return {"#505050", "#ffffff"};
    }
    return {"#d8d8d8", "#000000"};
}

QLabel* Line(QWidget* parent, bool bold) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(0);
    return label;
}

}  // namespace

UnitTile::UnitTile(const QString& name, QWidget* parent) : QFrame(parent), name_(name) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    nameLabel_ = Line(this, false);
    stateLabel_ = Line(this, true);
    detailLabel_ = Line(this, false);
    for (QLabel* label : {nameLabel_, stateLabel_, detailLabel_}) {
        layout->addWidget(label);
    }
    nameLabel_->setText(name);
    nameLabel_->setToolTip(name);
    restyle();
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

void UnitTile::setState(State state, const QString& reason) {
    state_ = state;
    percent_ = 0;
    reason_ = reason;
    restyle();
}

void UnitTile::setProgress(int percent) {
    percent_ = percent;
    restyle();
}

void UnitTile::setSerial(qint64 serial) {
    serial_ = serial < 0 ? QString() : tr("No. %1").arg(serial);
    restyle();
}

void UnitTile::restyle() {
    if (!styled_ || styledState_ != state_) {
        styled_ = true;
        styledState_ = state_;
        const Look look = LookOf(state_);
        QPalette colours = palette();  // a palette, not a style sheet: no re-polish per change
        colours.setColor(QPalette::Window, QColor(QLatin1String(look.background)));
        colours.setColor(QPalette::WindowText, QColor(QLatin1String(look.text)));
        setPalette(colours);
    }
    stateLabel_->setText(stateWord());
    const QString detail = reason_.isEmpty() ? serial_ : reason_;
    detailLabel_->setText(
        detailLabel_->fontMetrics().elidedText(detail, Qt::ElideRight, detailLabel_->width()));
    detailLabel_->setToolTip(reason_.isEmpty() ? QString()
                                               : reason_ + QStringLiteral("\n") + serial_);
}

void UnitTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    restyle();  // the detail elided to the new width
}

}  // namespace pellam
