#include "grid/HexGridDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace pellam {
namespace {

// How far a frameless line edit draws its text from its left edge.
constexpr int kLineEditTextIndent = 2;

}  // namespace

HexGridDelegate::HexGridDelegate(KeyHandler keyHandler, ClickHandler clickHandler, QObject* parent)
    : QStyledItemDelegate(parent),
      keyHandler_(std::move(keyHandler)),
      clickHandler_(std::move(clickHandler)) {}

QWidget* HexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The view draws a cell's text a focus frame's margin and a pixel in: the editor's text
    // starts there too, so a digit does not jump when typing begins.
    const QStyle* style = option.widget ? option.widget->style() : editor->style();
    const int cellTextIndent =
        style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    editor->setTextMargins(std::max(0, cellTextIndent - kLineEditTextIndent), 0, 0, 0);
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
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        clickHandler_();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace pellam
