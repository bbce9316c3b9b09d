/*
 * Builds a red "Delete" entry for a QMenu as a QWidgetAction whose default widget is a custom row.
 * The row lays out a red icon and a plain-text label. It paints a faint red rounded highlight only
 * while it is hovered or while the menu holds its action active, and it triggers the action on a
 * left-button release inside it. addDeleteEntry wires the action's triggered signal to close the
 * menu and appends the action after the entries already there.
 */
#include "core/widgets/menu_entries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include "core/theme/app_icons.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

namespace {

// A menu row drawn by the screens: QMenu colours every entry's text alike.
class RedMenuRow final : public QWidget {
public:
    RedMenuRow(QAction* action, const QString& text, QWidget* parent)
        : QWidget(parent), _action(action) {
        // Hover attribute and mouse tracking keep the row repainting as the pointer enters and
        // leaves, which paintEvent's underMouse check relies on to show and drop the highlight.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        auto* row = new QHBoxLayout(this);
        // Icon and text where the menu draws those of its own entries.
        row->setContentsMargins(4, 8, 20, 8);
        row->setSpacing(19);
        row->addWidget(iconLabel(QStringLiteral("delete"), ScreenColors::red(), 18, this));
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("menuEntryText"));
        // Plain text, so an entry text containing markup shows as written.
        label->setTextFormat(Qt::PlainText);
        setTextStyle(label, TextStyle::semibold, Tone::red);
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto* menu = qobject_cast<QMenu*>(parentWidget());
        // The highlight shows under the pointer or when the menu's active action is this one, as
        // during keyboard navigation. If the parent is not a QMenu, only hover counts.
        if (!underMouse() && !(menu && menu->activeAction() == _action)) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ScreenColors::withAlpha(ScreenColors::red(), 0.08));
        painter.drawRoundedRect(rect(), 6, 6);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must land inside the row: a press dragged out and released elsewhere
        // triggers nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            _action->trigger();
        }
    }

private:
    QAction* _action;
};

} // namespace

QAction* addDeleteEntry(QMenu* menu, const QString& objectName) {
    auto* action = new QWidgetAction(menu);
    action->setObjectName(objectName);
    action->setText(QStringLiteral("Delete"));
    action->setData(QStringLiteral("delete"));
    // The row is built with the action's own text, so the label reads "Delete".
    action->setDefaultWidget(new RedMenuRow(action, action->text(), menu));
    // Chosen from the row or by the keyboard, the menu closes as for any entry.
    QObject::connect(action, &QAction::triggered, menu, &QMenu::close);
    // Appended after the existing actions, so the entry is last only when this is called after the
    // others are added.
    menu->addAction(action);
    return action;
}
