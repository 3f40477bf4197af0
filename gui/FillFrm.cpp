/*
 * Collects a start, a length and a byte value as hex text, and closes on OK only if the installed
 * check agrees. Validators limit which characters can be typed, while the range itself is judged
 * by the check, called from done(). A caller offers a range, runs the dialog and then reads the
 * fields.
 */
#include "FillFrm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "dialogs/address_range.h"

namespace pellam {

TFillForm::TFillForm(QWidget* parent) : QDialog(parent) {
    setObjectName("FillForm");
    setWindowTitle(tr("フィル"));
    // An address is never cut to a width: one beyond the chip is refused when OK is pressed.
    const auto hexField = [this](const char* name, const QString& digits) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        // The "+" pattern needs one digit but still lets the field be emptied, so the check has to
        // handle empty text. The field owns its validator.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]") + digits), field));
        return field;
    };
    StartAdr = hexField("StartAdr", QStringLiteral("+"));
    AdrLength = hexField("AdrLength", QStringLiteral("+"));
    FillValue = hexField("FillValue", QStringLiteral("{1,2}"));
    FillValue->setText(QStringLiteral("FF"));
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A value field without a digit holds nothing to fill with.
    connect(FillValue, &QLineEdit::textChanged, this, [this] {
        // "F" and "FF" both enable OK; an empty field disables it.
        Buttons->button(QDialogButtonBox::Ok)->setEnabled(FillValue->hasAcceptableInput());
    });

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("開始アドレス(hex)"), StartAdr);
    layout->addRow(tr("長さ(hex)"), AdrLength);
    layout->addRow(tr("データ(hex)"), FillValue);
    layout->addRow(Buttons);
}

void TFillForm::setCheck(std::function<bool()> check) {
    check_ = std::move(check);
}

void TFillForm::done(int result) {
    // Accepting and rejecting both arrive here. Only accepting asks the check, so Cancel always
    // closes the dialog.
    if (result == Accepted && check_ && !check_()) {
        return;
    }
    QDialog::done(result);
}

void TFillForm::offerRange(int start, int length, int chipSize) {
    StartAdr->setText(QString::fromStdString(AddressFormat(start, chipSize)));
    AdrLength->setText(QString::fromStdString(AddressFormat(length, chipSize)));
    StartAdr->setFocus();
    StartAdr->selectAll();
}

}  // namespace pellam
