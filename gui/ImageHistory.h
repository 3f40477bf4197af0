// Undo and redo of every change to the image. A command that may change the image is followed by
// record(), which compares the image with the one last recorded and keeps what differs as one
// step named for the command; the chip itself is never undone.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include "data/data_buffer.h"
#include "data/edit_history.h"

class QAbstractButton;
class QAction;

namespace pellam {

enum class ImageStep {
    TypedCell,
    Clear,
    FileOpened,
    FileDropped,
    ChipRead,
    RangeRead,
    ModifyRead,
    ModifyWrite,
    Paste,
    Fill,
};

class ImageHistory : public QObject {
    Q_OBJECT

public:
    ImageHistory(DataBuffer& buffer, QObject* parent);

    QUndoStack& stack() { return stack_; }
    // The image as it stands is where the history begins (after the start-up file).
    void startHere();

    // What changed since the last record becomes one step; nothing when nothing changed.
    void record(ImageStep step);
    // Records after every trigger of the control, once the handlers connected before have run.
    void recordAfter(QAction* action, ImageStep step);
    void recordAfter(QAbstractButton* button, ImageStep step);

    void undo();
    void redo();

signals:
    // An undo or redo changed the image; the text says which step and what it did not undo.
    void restored(const QString& statusText);

private:
    friend class ImageStepCommand;
    void restore(bool undoing);

    DataBuffer& buffer_;
    ChangeRecorder recorder_;
    QUndoStack stack_;
};

}  // namespace pellam
