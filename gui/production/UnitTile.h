// One programmer of the job on the production view: its name, its state in a colour and a word
// of its own (so no one depends on the colour), and the serial number it last wrote or, after a
// failure, why it failed (the number then in its tip). Three lines, so twenty fit the window;
// drawn by the tile itself, so a change repaints the tile alone and lays nothing out again.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace pellam {

class UnitTile final : public QWidget {
    Q_OBJECT

public:
    enum class State { Waiting, Working, Passed, Failed, NotAttached };

    explicit UnitTile(const QString& name, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    State state() const { return state_; }
    QString stateWord() const;
    const QString& reason() const { return reason_; }
    const QString& serialText() const { return serial_; }
    // The lines as drawn: the name, the state's word, the number or the reason (elided).
    QStringList lines() const;
    // The room a line has.
    int lineWidth() const;

    void setState(State state, const QString& reason = {});
    void setProgress(int percent);
    void setSerial(qint64 serial);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    State state_ = State::Waiting;
    int percent_ = 0;
    QString reason_;
    QString serial_;
};

}  // namespace pellam
