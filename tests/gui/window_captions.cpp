/*
 * Walks the widgets and actions below the main window and gathers the texts they show into a
 * sorted map. CollectCaptions runs one Collector over the window itself, then over its descendant
 * widgets, then over its descendant actions, and skips what InsideQtWidget finds within Qt's
 * composite widgets. The Collector picks the texts by widget class and stores them under a key
 * that PathOf joins from the Name of the object and of its parents. The window is read and not
 * changed, and the caller gets a copy of the map.
 */
#include "window_captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include <string_view>

#include "MainFrm.h"

namespace pellam {
namespace {

std::string Name(const QObject& object) {
    if (!object.objectName().isEmpty()) {
        return object.objectName().toStdString();
    }
    // Counted among the siblings of its class, so that others added beside it change nothing.
    const char* className = object.metaObject()->className();
    // Unnamed siblings of exactly this class that come earlier are counted, so the third unnamed
    // QLabel of a parent becomes "QLabel#2". An object without a parent stays at 0.
    int position = 0;
    if (const QObject* parent = object.parent()) {
        for (const QObject* sibling : parent->children()) {
            if (sibling == &object) {
                break;
            }
            position += sibling->objectName().isEmpty() &&
                        std::string_view(sibling->metaObject()->className()) == className;
        }
    }
    return std::string(className) + "#" + std::to_string(position);
}

std::string PathOf(const QObject& object, const QObject& top) {
    std::string path = Name(object);
    // Stops below the top, so the key of a descendant starts at a direct child of the window and
    // does not repeat the window's own name.
    for (const QObject* parent = object.parent(); parent && parent != &top;
         parent = parent->parent()) {
        path = Name(*parent) + "/" + path;
    }
    return path;
}

// Looks at the ancestors and not at the object itself, so a file dialog or combo box still gives
// its own title, filters or items while the parts inside it are skipped.
bool InsideQtWidget(const QObject& object) {
    for (const QObject* parent = object.parent(); parent; parent = parent->parent()) {
        if (qobject_cast<const QFileDialog*>(parent) ||
            qobject_cast<const QDialogButtonBox*>(parent) ||
            qobject_cast<const QComboBox*>(parent)) {
            return true;
        }
    }
    return false;
}

class Collector {
public:
    explicit Collector(const QObject& top) : top_(top) {}

    void add(const QObject& object, const std::string& property, const QString& text) {
        // An empty text gets no entry. A later text under the same key replaces the earlier one: a
        // QMenu is also a window, so its menu title overwrites a window title.
        if (!text.isEmpty()) {
            captions[PathOf(object, top_) + " " + property] = text.toStdString();
        }
    }

    void addWidget(const QWidget& widget) {
        if (widget.isWindow()) {
            // As shown: a window without changes to mark shows no "[*]".
            QString title = widget.windowTitle();
            if (!widget.isWindowModified()) {
                title.remove(QStringLiteral("[*]"));
            }
            add(widget, "title", title);
        }
        add(widget, "hint", widget.toolTip());
        if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
            add(widget, "text", button->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
            add(widget, "text", label->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
            add(widget, "title", group->title());
        } else if (const auto* menu = qobject_cast<const QMenu*>(&widget)) {
            add(widget, "title", menu->title());
        } else if (const auto* list = qobject_cast<const QComboBox*>(&widget)) {
            for (int i = 0; i < list->count(); ++i) {
                add(widget, "item " + std::to_string(i), list->itemText(i));
            }
        } else if (const auto* files = qobject_cast<const QFileDialog*>(&widget)) {
            const QStringList filters = files->nameFilters();
            for (qsizetype i = 0; i < filters.size(); ++i) {
                add(widget, "filter " + std::to_string(i), filters[i]);
            }
        }
    }

    void addAction(const QAction& action) {
        add(action, "text", action.text());
        // Qt's own hint repeats the text without its accelerator and its ellipsis.
        QString repeated = QString(action.text()).remove(QLatin1Char('&'));
        // "&Open..." is reduced to "Open", so a hint "Open" is dropped while "Open a file" is kept
        // as a text of its own.
        if (repeated.endsWith(QLatin1String("..."))) {
            repeated.chop(3);
        }
        if (action.toolTip() != repeated) {
            add(action, "hint", action.toolTip());
        }
    }

    WindowCaptions captions;

private:
    const QObject& top_;
};

}  // namespace

WindowCaptions CollectCaptions(const TMainForm& window) {
    Collector collector(window);
    collector.addWidget(window);
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!InsideQtWidget(*widget)) {
            collector.addWidget(*widget);
        }
    }
    // Actions are not widgets, so the pass above does not meet them.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (!InsideQtWidget(*action)) {
            collector.addAction(*action);
        }
    }
    return collector.captions;
}

}  // namespace pellam
