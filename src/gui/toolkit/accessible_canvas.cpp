/*
 * Makes a form's painted picture readable to screen readers as a text document, and gives buttons
 * a plain accessible form. Once the factories are installed, Qt gets a FormAccessible for a form,
 * which adds the document from CanvasText::accessible after the form's own children. CanvasText
 * caches the text: changed marks it stale, the next reader fetches it again, and a timer announces
 * the difference. Install the factories before Qt first asks for a form's or button's interface,
 * because Qt keeps the interface it was given.
 */
#include "toolkit/accessible_canvas.h"

#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kallistor {

namespace {

// The document: no widget of its own, a child of the host's interface.
class CanvasDocument final : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit CanvasDocument(const CanvasText &owner) : owner_(owner) {}

    [[nodiscard]] bool isValid() const override { return true; }
    // No QObject stands behind the document, so no factory can make it; CanvasText registers it by
    // hand and keeps its id.
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override
    {
        // Null as long as the top-level widget has no native window yet.
        return owner_.host().window()->windowHandle();
    }
    [[nodiscard]] QAccessibleInterface *focusChild() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override
    {
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        // The form's interface must in turn list this document as a child, or a screen reader
        // could walk the tree in one direction only.
        return QAccessible::queryAccessibleInterface(&owner_.host());
    }
    [[nodiscard]] QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface * /*child*/) const override
    {
        return -1;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // Only the name is given here; the content is read through the text interface below.
        return t == QAccessible::Name ? owner_.name() : QString();
    }
    void setText(QAccessible::Text /*t*/, const QString & /*text*/) override {}
    [[nodiscard]] QRect rect() const override
    {
        const QWidget &host = owner_.host();
        // The picture fills the whole host widget; accessibility rectangles are in screen
        // coordinates.
        return {host.mapToGlobal(QPoint(0, 0)), host.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Document; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.multiLine = true;
        s.invisible = !owner_.host().isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the result is a void pointer, and the text interface is the second
        // base, so a bare this could point at the wrong part of the object.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : nullptr;
    }

    // Nothing to select and no caret: the text is read, not edited.
    void selection(int /*index*/, int *start, int *end) const override { *start = *end = 0; }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*start*/, int /*end*/) override {}
    void removeSelection(int /*index*/) override {}
    void setSelection(int /*index*/, int /*start*/, int /*end*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QString text(int start, int end) const override
    {
        const QString all = owner_.text();
        // The start is held within the text and the end is never before the start. With 10
        // characters, 8 to 20 gives the last two, and 5 to 3 gives an empty string.
        const auto from = std::clamp<qsizetype>(start, 0, all.size());
        const auto to = std::clamp<qsizetype>(end, from, all.size());
        return all.mid(from, to - from);
    }
    [[nodiscard]] int characterCount() const override
    {
        return static_cast<int>(owner_.text().size());
    }
    [[nodiscard]] QRect characterRect(int /*offset*/) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*start*/, int /*end*/) override {}
    // Reports the whole text as a single run without attributes, so a reader gets past it in one
    // step.
    [[nodiscard]] QString attributes(int /*offset*/, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // The document reads everything from its owner, so it must not outlive it; the destructor of
    // CanvasText takes care of that.
    const CanvasText &owner_;
};

// A form's interface: its widgets' children, then the document of its picture.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(Form *form) : QAccessibleWidget(form, QAccessible::Client) {}

    [[nodiscard]] QAccessible::Role role() const override
    {
        // A form may be a window of its own or sit inside another widget, so the role is decided
        // at each call.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
    [[nodiscard]] int childCount() const override
    {
        return QAccessibleWidget::childCount() + (document() ? 1 : 0);
    }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        QAccessibleInterface *doc = document();
        // The document comes after the last widget, which leaves the widgets' indexes as they are:
        // with five of them it has index 5.
        if (doc && index == QAccessibleWidget::childCount())
            return doc;
        return QAccessibleWidget::child(index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The null check is needed because a form without a picture text has a null document, and
        // a null child would match it.
        if (child && child == document())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override
    {
        // Controls lie on top of the picture, so they are asked first; the document answers for
        // the rest of the area.
        if (QAccessibleInterface *control = QAccessibleWidget::childAt(x, y))
            return control;
        QAccessibleInterface *doc = document();
        return doc && doc->rect().contains(x, y) ? doc : nullptr;
    }

private:
    [[nodiscard]] QAccessibleInterface *document() const
    {
        // The constructor accepts only a Form, so the static cast holds.
        const auto *form = static_cast<const Form *>(widget());
        return form->canvas_text() ? form->canvas_text()->accessible() : nullptr;
    }
};

QAccessibleInterface *form_interface(const QString & /*class_name*/, QObject *object)
{
    auto *form = dynamic_cast<Form *>(object);
    // Null tells Qt that this factory does not handle the object, and it goes on looking for
    // another interface.
    return form ? new FormAccessible(form) : nullptr;
}

// A button whose caption is painted by a label inside it: the caption is the button's
// name, and the label is not offered as a child of its own, so a screen reader reads
// the caption once. Pressing it is an action, as for any push button.
class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(Button *button) : QAccessibleWidget(button, QAccessible::Button) {}

    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface * /*child*/) const override
    {
        return -1;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override
    {
        return nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled button offers no press action.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        // Asked again here, since the button may have been disabled after a reader fetched the
        // action names.
        if (action == pressAction() && widget()->isEnabled())
            static_cast<Button *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *button_interface(const QString & /*class_name*/, QObject *object)
{
    auto *button = dynamic_cast<Button *>(object);
    return button ? new ButtonAccessible(button) : nullptr;
}

} // namespace

// The host is held by reference and the callbacks run later, whenever the text or name is read, so
// whatever they use must still exist then.
CanvasText::CanvasText(QWidget &host, std::function<QString()> name,
                       std::function<QString()> text)
    : host_(host), name_(std::move(name)), source_(std::move(text))
{
    announce_timer_.setSingleShot(true);
    // An interval of zero fires once control is back in the event loop, so many changes in one
    // handler lead to a single announcement.
    announce_timer_.setInterval(0);
    // With the timer as context, the connection ends with it, so the captured this is not used
    // after the object is gone.
    QObject::connect(&announce_timer_, &QTimer::timeout, &announce_timer_, [this] { announce(); });
}

CanvasText::~CanvasText()
{
    // An id of 0 means that no document was ever registered.
    if (id_ != 0)
        QAccessible::deleteAccessibleInterface(id_);
}

QString CanvasText::text() const
{
    if (stale_) {
        // Calling an empty std::function would throw, so a missing source counts as empty text.
        text_ = source_ ? source_() : QString();
        stale_ = false;
    }
    return text_;
}

void CanvasText::changed()
{
    // Set even while the timer is running, so the pending announcement reads the latest text.
    stale_ = true;
    // Without a listener nothing is announced, and the text waits until it is read.
    if (QAccessible::isActive() && !announce_timer_.isActive())
        announce_timer_.start();
}

// Qt's registry owns the interface from here on; the destructor deletes it by its id.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
QAccessibleInterface *CanvasText::accessible() const
{
    // Made on first demand and then found by its id. Returning the same object each time is what
    // lets FormAccessible compare pointers in indexOfChild.
    if (id_ == 0)
        id_ = QAccessible::registerAccessibleInterface(new CanvasDocument(*this));
    return QAccessible::accessibleInterface(id_);
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

void CanvasText::announce()
{
    const QString now = text();
    // Painting the same text again is not announced.
    if (now == announced_)
        return;
    // The event replaces the whole old text from position 0 with the new one.
    QAccessibleTextUpdateEvent event(accessible(), 0, announced_, now);
    announced_ = now;
    QAccessible::updateAccessibility(&event);
}

void install_accessible_factories()
{
    QAccessible::installFactory(&form_interface);
    QAccessible::installFactory(&button_interface);
}

} // namespace kallistor
