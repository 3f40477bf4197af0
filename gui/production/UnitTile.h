// One programmer of the job on the production view: its name, its state in a colour and a word
// of its own (so no one depends on the colour), the serial number it last wrote and why it failed.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace pellam {

class UnitTile final : public QFrame {
    Q_OBJECT

public:
    enum class State { Waiting, Working, Passed, Failed, NotAttached };

    UnitTile(const QString& name, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    State state() const { return state_; }
    QString stateWord() const;
    QString reason() const;
    QString serialText() const;

    void setState(State state, const QString& reason = {});
    void setProgress(int percent);
    void setSerial(qint64 serial);

private:
    void restyle();

    QString name_;
    State state_ = State::Waiting;
    int percent_ = 0;
    QLabel* nameLabel_;
    QLabel* stateLabel_;
    QLabel* serialLabel_;
    QLabel* reasonLabel_;
};

}  // namespace pellam
