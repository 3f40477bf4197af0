/*
 * Turns edits of an image buffer into steps on a QUndoStack. A command changes the buffer first;
 * record() then takes what differs from the recorder and pushes it as an ImageStepCommand. Undo
 * and redo both pass through restore(), which runs the stack's command and emits a status text.
 * Recorder and commands work on the same buffer, so a change not followed by record() ends up in
 * the next recorded step.
 */
#include "ImageHistory.h"

#include <QAbstractButton>
#include <QAction>
#include <QUndoCommand>

namespace pellam {
namespace {

QString StepName(ImageStep step) {
    switch (step) {
        case ImageStep::TypedCell:
            return ImageHistory::tr("セルの入力");
        case ImageStep::Clear:
            return ImageHistory::tr("バッファのクリア");
        case ImageStep::FileOpened:
            return ImageHistory::tr("ファイルを開く");
        case ImageStep::FileDropped:
            return ImageHistory::tr("ファイルのドロップ");
        case ImageStep::ChipRead:
            return ImageHistory::tr("デバイス読み出し（バッファのみ）");
        case ImageStep::RangeRead:
            return ImageHistory::tr("領域読み出し（バッファのみ）");
        case ImageStep::ModifyRead:
            return ImageHistory::tr("モディファイ読込（バッファのみ）");
        case ImageStep::ModifyWrite:
            return ImageHistory::tr("モディファイ書込（バッファのみ）");
        case ImageStep::Paste:
            return ImageHistory::tr("貼り付け");
        case ImageStep::Fill:
            return ImageHistory::tr("フィル");
    }
    return {};
}

// Steps of a device command: undoing them gives the image back, never the chip.
bool ChipTookPart(ImageStep step) {
    switch (step) {
        case ImageStep::ChipRead:
        case ImageStep::RangeRead:
        case ImageStep::ModifyRead:
        case ImageStep::ModifyWrite:
            return true;
        case ImageStep::TypedCell:
        case ImageStep::Clear:
        case ImageStep::FileOpened:
        case ImageStep::FileDropped:
        case ImageStep::Paste:
        case ImageStep::Fill:
            return false;
    }
    return false;
}

QString RestoredText(bool undone, ImageStep step) {
    QString text = (undone ? ImageHistory::tr("取り消し: %1") : ImageHistory::tr("やり直し: %1"))
                       .arg(StepName(step));
    if (ChipTookPart(step)) {
        text += ImageHistory::tr("　デバイスはそのまま");
    }
    return text;
}

}  // namespace

// Has to stay outside the unnamed namespace, because the friend declaration in ImageHistory names
// pellam::ImageStepCommand.
class ImageStepCommand : public QUndoCommand {
public:
    ImageStepCommand(ImageHistory& history, ImageStep step, BufferChange change)
        : QUndoCommand(StepName(step)),
          history_(history),
          step_(step),
          change_(std::move(change)) {}

    ImageStep step() const { return step_; }
    void undo() override { history_.recorder_.Exchange(change_, history_.buffer_); }
    // The change is in the image already when the step is pushed.
    void redo() override {
        // QUndoStack::push calls redo() at once; an exchange on that first call would take the new
        // change out of the image again.
        if (pushed_) {
            history_.recorder_.Exchange(change_, history_.buffer_);
        }
        pushed_ = true;
    }

private:
    ImageHistory& history_;
    const ImageStep step_;
    BufferChange change_;
    bool pushed_ = false;
};

ImageHistory::ImageHistory(DataBuffer& buffer, QObject* parent)
    : QObject(parent), buffer_(buffer), recorder_(buffer) {
    // Qt accepts a limit only while the stack is empty; beyond it the oldest steps are dropped.
    stack_.setUndoLimit(kHistorySteps);
}

void ImageHistory::startHere() {
    // A cleared stack counts as clean, and the new recorder starts from the buffer as it is now.
    stack_.clear();
    recorder_ = ChangeRecorder(buffer_);
}

void ImageHistory::record(ImageStep step) {
    if (std::optional<BufferChange> change = recorder_.Take(buffer_)) {
        // The stack owns the command, and pushing it deletes any steps that were undone and not
        // redone.
        stack_.push(new ImageStepCommand(*this, step, std::move(*change)));
    }
}

void ImageHistory::recordAfter(QAction* action, ImageStep step) {
    // Qt runs directly connected slots in the order of connection, so call this after the action's
    // own handler is connected.
    connect(action, &QAction::triggered, this, [this, step] { record(step); });
}

void ImageHistory::recordAfter(QAbstractButton* button, ImageStep step) {
    connect(button, &QAbstractButton::clicked, this, [this, step] { record(step); });
}

void ImageHistory::undo() {
    restore(true);
}

void ImageHistory::redo() {
    restore(false);
}

void ImageHistory::restore(bool undoing) {
    // With three steps and one undone, index() is 2: undo looks at command 1, redo at command 2.
    // Beyond either end command() returns null.
    const int index = undoing ? stack_.index() - 1 : stack_.index();
    const auto* command = dynamic_cast<const ImageStepCommand*>(stack_.command(index));
    if (!command) {
        return;  // nothing to undo or redo
    }
    const ImageStep step = command->step();
    undoing ? stack_.undo() : stack_.redo();
    emit restored(RestoredText(undoing, step));
}

}  // namespace pellam
