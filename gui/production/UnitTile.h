// One programmer of the job on the production view: its name, its state in a colour and a word
// of its own (so no one depends on the colour), and the serial number it last wrote or, after a
// failure, why it failed (the number then in its tip). Three lines, so twenty fit the window.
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
    const QString& reason() const { return reason_; }
    const QString& serialText() const { return serial_; }

    void setState(State state, const QString& reason = {});
    void setProgress(int percent);
    void setSerial(qint64 serial);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    QString name_;
    State state_ = State::Waiting;
    int percent_ = 0;
    bool styled_ = false;
    State styledState_ = State::Waiting;  // the colours set, for a state change only
    QString reason_;
    QString serial_;
    QLabel* nameLabel_;
    QLabel* stateLabel_;
    QLabel* detailLabel_;
};

}  // namespace pellam
