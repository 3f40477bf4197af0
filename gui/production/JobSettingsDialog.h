// The production settings a job keeps besides the chip, image and voltage: serial numbers,
// changed-only writes and the log. Asked for when the window saves a job.
#pragma once

#include <QDialog>

#include "production/program_request.h"
#include "ui/messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace pellam {

class JobSettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // `job` gives the values shown first; `chipRow` the chip the serial field must fit.
    JobSettingsDialog(const ProgramRequest& job, int chipRow, const MessageTexts& texts,
                      QWidget* parent = nullptr);

    // The values shown put into `job`; file names taken relative to `folder`.
    void apply(ProgramRequest& job, const std::string& folder) const;

    void accept() override;

private:
    int chipRow_;
    const MessageTexts texts_;
    QLineEdit *serial_, *serialAt_, *serialFormat_, *serialStep_, *serialFile_, *log_;
    QComboBox* onFailure_;
    QCheckBox* changedOnly_;
    QLabel* problem_;
};

}  // namespace pellam
