/*
 * Gives screen readers their view of two widgets. Qt asks Factory about a widget: a viewer with
 * keyboard items gets a list object, a clickable label gets a link, and for the rest nullptr
 * leaves the choice to Qt. The list makes its children on request and registers them with Qt,
 * while the viewer keeps their ids in itemInterfaces_ and deletes them when its items are found
 * again or it is destroyed. Children hold only an index, so they read names, places and states
 * from the viewer at each call.
 */
#include "widgets/AccessibleControls.h"

#include "widgets/ClickableLabel.h"
#include "widgets/HtmlViewer.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QWindow>

// The viewer as a list of its items. Its scroll bars are left out: the
// arrows scroll to the item they reach.
class HtmlViewerAccessible : public QAccessibleWidget {
public:
    explicit HtmlViewerAccessible(HtmlViewer* viewer)
        : QAccessibleWidget(viewer, QAccessible::List) {}

    HtmlViewer* viewer() const { return static_cast<HtmlViewer*>(object()); }

    int childCount() const override { return int(viewer()->items().size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    // With no items currentItem() is -1, and child() turns that into nullptr.
    QAccessibleInterface* focusChild() const override {
        return viewer()->hasFocus() ? child(viewer()->currentItem()) : nullptr;
    }
    // The point arrives in screen coordinates and the items lie in the viewport's, so it is mapped
    // first; where two rectangles overlap, the lower index wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = viewer()->viewport()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (viewer()->itemRect(i).contains(at))
                return child(i);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        // Without a name of its own the viewer is called by its window.
        if (t == QAccessible::Name && value.isEmpty())
            value = viewer()->window()->windowTitle().trimmed();
        return value;
    }
};

class HtmlViewerItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    HtmlViewerItemAccessible(HtmlViewer* viewer, int index) : viewer_(viewer), index_(index) {}

    bool isValid() const override { return !viewer_.isNull() && index_ < viewer_->items().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return viewer_ ? viewer_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(viewer_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return viewer_->itemName(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect place = viewer_->itemRect(index_);
        return QRect(viewer_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.selectable = true;
        const bool current = viewer_->currentItem() == index_;
        state.selected = current;
        state.focused = current && viewer_->hasFocus();
        const QRect place = viewer_->itemRect(index_);
        state.invisible = !viewer_->isVisible();
        // An item partly in view is not offscreen: in a viewport 300 high, one spanning 290 to 310
        // still intersects it, one starting at 350 does not.
        state.offscreen = !viewer_->viewport()->rect().intersects(place);
        return state;
    }
    // The result is a void pointer, so the cast to the second base must happen here; returning
    // plain this would give the address of the wrong base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        if (name == pressAction()) {
            // This can load another page, and findItems() then deletes this very object, so
            // nothing of it may be used after the call.
            viewer_->activateItem(index_);
        } else if (name == setFocusAction()) {
            // Focus comes first because setCurrentItem() tells the screen reader of the item only
            // while the viewer has focus.
            viewer_->setFocus(Qt::OtherFocusReason);
            viewer_->setCurrentItem(index_);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction())
            return {QStringLiteral("Return")};
        return {};
    }

private:
    QPointer<HtmlViewer> viewer_;
    int index_;
};

QAccessibleInterface* HtmlViewerAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    HtmlViewer* v = viewer();
    // The map is keyed by index, which is right only while the items stay the same; the viewer
    // empties it before it finds new ones.
    auto found = v->itemInterfaces_.constFind(index);
    if (found != v->itemInterfaces_.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* item = new HtmlViewerItemAccessible(v, index);
    // Registering hands the object to Qt, which frees it through the id; it must not be deleted
    // directly.
    v->itemInterfaces_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

// Searches just the children already made, as every item object comes from child(); a foreign
// interface gives -1.
int HtmlViewerAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const HtmlViewer* v = viewer();
    for (auto it = v->itemInterfaces_.cbegin(); it != v->itemInterfaces_.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    return -1;
}

namespace {

// A label that does something when clicked reads as a link that can be pressed.
class ClickableLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickableLabelAccessible(ClickableLabel* label)
        : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        // A picture that is a link is named by its hint.
        auto* label = static_cast<ClickableLabel*>(object());
        if (t == QAccessible::Name && value.isEmpty())
            value = label->text().isEmpty() ? label->toolTip() : label->text();
        return value;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            emit static_cast<ClickableLabel*>(object())->clicked();
        else
            QAccessibleWidget::doAction(name);
    }
};

// The choice is made once, when the object is created, so a viewer whose keyboard items are set
// later must have its object renewed.
QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
    if (auto* viewer = qobject_cast<HtmlViewer*>(object);
        viewer != nullptr && viewer->keyboardItems() != ViewerItemKind::None)
        return new HtmlViewerAccessible(viewer);
    if (auto* label = qobject_cast<ClickableLabel*>(object))
        return new ClickableLabelAccessible(label);
    return nullptr;
}

}  // namespace

// Each viewer and label calls this from its constructor; the static's initialiser runs on the
// first call only.
void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void RenewAccessibleObject(QWidget* widget) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// The name is set before the alert, so a reader that answers the alert by asking for the name gets
// the new message. It is set even with no reader active, and one started later finds it.
void Announce(QWidget* source, const QString& message) {
    // A label's text is its name already, and follows it; anything else
    // takes the message as its name (raising NameChanged).
    if (qobject_cast<QLabel*>(source) == nullptr)
        source->setAccessibleName(message);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
