#include "grid/HexGridDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace pellam {

HexGridDelegate::HexGridDelegate(KeyHandler keyHandler, QObject* parent)
    : QStyledItemDelegate(parent), keyHandler_(std::move(keyHandler)) {}

QWidget* HexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    return editor;
}

void HexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::setEditorData(editor, index);
    // The first key typed replaces the whole value.
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
        lineEdit->selectAll();
    }
}

bool HexGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* lineEdit = qobject_cast<QLineEdit*>(object);
        if (lineEdit && keyHandler_(*lineEdit, *static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace pellam
