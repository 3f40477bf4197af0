// The in-place editor of a byte cell: a line edit that opens with the cell's text selected and
// hands every key and every click to the grid before the editor sees it.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace pellam {

class HexGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Returns true when it has dealt with the key, which then never reaches the editor.
    using KeyHandler = std::function<bool(QLineEdit& editor, QKeyEvent& event)>;
    // A mouse button pressed on the editor; it never reaches the editor.
    using ClickHandler = std::function<void()>;

    HexGridDelegate(KeyHandler keyHandler, ClickHandler clickHandler, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    KeyHandler keyHandler_;
    ClickHandler clickHandler_;
};

}  // namespace pellam
