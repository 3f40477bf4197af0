/*
 * Lets the user edit a job's serial number, changed-only and log settings. The constructor copies
 * the request's values into the fields and keeps no reference to it. OK leads to accept, which
 * passes the fields through apply into a scratch request and closes the dialog only if the serial
 * options hold. The caller then calls apply itself, with the job's real folder, to take the values
 * over.
 */
#include "production/JobSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "catalogue/catalogue.h"
#include "data/file_names.h"
#include "production/production_job.h"
#include "production/serial_numbers.h"

namespace pellam {
namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Blank text, or nothing but spaces, counts as not given and yields nullopt rather than an empty
// string.
std::optional<std::string> Given(const QLineEdit* field) {
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
}

// A name typed without a folder lies beside the job, as the job reads it; a full path stays as it
// is, so a job saved elsewhere keeps the files it had.
std::string Resolved(const QLineEdit* field, const std::string& folder) {
    const std::optional<std::string> name = Given(field);
    // An empty field stays an empty name; resolving it would turn it into a path in the folder.
    return name ? JobFileName(Utf8Path(folder), *name) : std::string();
}

QLineEdit* Field(QWidget* parent, const char* objectName, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(objectName));
    return field;
}

}  // namespace

JobSettingsDialog::JobSettingsDialog(const ProgramRequest& job, int chipRow,
                                     const MessageTexts& texts, QWidget* parent)
    : QDialog(parent), chipRow_(chipRow), texts_(texts) {
    setObjectName("JobSettingsDialog");
    setWindowTitle(tr("ジョブの生産設定"));
    auto* form = new QFormLayout(this);
    serial_ = Field(this, "Serial", Text(job.serial.start.value_or("")));
    serialAt_ = Field(this, "SerialAt", Text(job.serial.at.value_or("")));
    serialFormat_ = Field(this, "SerialFormat", Text(job.serial.format));
    serialStep_ = Field(this, "SerialStep", Text(job.serial.step));
    serialFile_ = Field(this, "SerialFile", Text(job.serial.file));
    onFailure_ = new QComboBox(this);
    onFailure_->setObjectName("SerialOnFailure");
    // The order matters: apply reads the choice back by index, 0 for Discard and 1 for Reuse.
    onFailure_->addItems({tr("捨てる"), tr("次のユニットに再使用")});
    onFailure_->setCurrentIndex(job.serialOnFailure == SerialOnFailure::Reuse ? 1 : 0);
    changedOnly_ = new QCheckBox(tr("変更のあるページだけ書き込む"), this);
    changedOnly_->setObjectName("ChangedOnly");
    changedOnly_->setChecked(job.changedOnly);
    log_ = Field(this, "Log", Text(job.log));
    form->addRow(tr("最初のシリアル番号"), serial_);
    form->addRow(tr("番号の番地（16進）"), serialAt_);
    form->addRow(tr("番号の形式"), serialFormat_);
    form->addRow(tr("増分"), serialStep_);
    form->addRow(tr("番号ファイル"), serialFile_);
    form->addRow(tr("不合格の番号"), onFailure_);
    form->addRow(changedOnly_);
    form->addRow(tr("ログファイル"), log_);
    problem_ = new QLabel(this);
    problem_->setObjectName("Problem");
    problem_->setWordWrap(true);
    form->addRow(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &JobSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &JobSettingsDialog::reject);
    form->addRow(buttons);
}

void JobSettingsDialog::apply(ProgramRequest& job, const std::string& folder) const {
    job.serial.start = Given(serial_);
    job.serial.at = Given(serialAt_);
    // A cleared format or step falls back to a default, while start and address stay unset. With "
    // 100 " as the start and the format left blank, the request gets "100" and "le32".
    job.serial.format = Given(serialFormat_).value_or("le32");
    job.serial.step = Given(serialStep_).value_or("1");
    job.serial.file = Resolved(serialFile_, folder);
    job.serialOnFailure =
        onFailure_->currentIndex() == 1 ? SerialOnFailure::Reuse : SerialOnFailure::Discard;
    job.changedOnly = changedOnly_->isChecked();
    job.log = Resolved(log_, folder);
}

// Serial settings a round would refuse are refused here, before any file is written.
void JobSettingsDialog::accept() {
    ProgramRequest job;
    // The empty folder will do because this request is dropped when the function returns.
    apply(job, {});
    // The serial field is checked against the whole chip, from 0 to its size.
    const Result<std::optional<SerialPlan>> plan =
        CheckSerialOptions(job.serial, 0, ChipAt(chipRow_).size, texts_);
    // Returning without the base call keeps the dialog open, with all that was typed and the
    // reason shown below it.
    if (!plan) {
        problem_->setText(Text(plan.error().reason));
        return;
    }
    QDialog::accept();
}

}  // namespace pellam
