#include "toolkit/form.h"

#include "toolkit/accessible_canvas.h"
#include "toolkit/controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>

namespace kallistor {

namespace {

// The program gives a field the focus to have its text typed again: all of it is
// selected, so that typing replaces it. The field's focus-in event selects it too,
// but not when the window is inactive at that moment (a message box has just closed
// and the window is not active again yet): the field then gets the focus with the
// window's activation, which selects nothing.
void focus_and_select(QWidget &control, Form::Frame frame)
{
    // The style frames the focus once the window has seen the keyboard move it.
    if (frame == Form::Frame::shown) {
        control.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        control.update();
    }
    control.setFocus(Qt::OtherFocusReason);
    if (auto *field = qobject_cast<QLineEdit *>(&control))
        field->selectAll();
}

// A mouse press whose focus change a field refused must not leave its button
// pressed: the release went to the message box that the refusal showed. The press
// is released off the button, which clicks nothing. Taking the focus from the
// button would not do: it lifts the button only in an active window, and leaves it
// to go down again when the mouse moves over it with a button held.
void cancel_presses(QWidget &form)
{
    const QPointF off(-1, -1);
    for (QAbstractButton *button : form.findChildren<QAbstractButton *>()) {
        if (!button->isDown())
            continue;
        QMouseEvent release(QEvent::MouseButtonRelease, off, button->mapToGlobal(off),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &release);
    }
}

} // namespace

Form::Form(QWidget *parent) : QWidget(parent)
{
    naming_timer_.setSingleShot(true);
    naming_timer_.setInterval(0);
    connect(&naming_timer_, &QTimer::timeout, this, &Form::name_controls_if_due);
}

Form::~Form() = default;

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange ||
        !palette().isBrushSet(QPalette::Active, QPalette::Window))
        return;
    QPalette fixed = palette();
    fix_text_colors(fixed);
    // Setting it raises this event once more, which then changes nothing.
    if (fixed != palette())
        setPalette(fixed);
}

void Form::set_naming(std::function<void()> name_controls)
{
    name_controls_ = std::move(name_controls);
    naming_due_ = true;
    name_controls_if_due();
}

void Form::captions_changed()
{
    naming_due_ = true;
    if (name_controls_)
        naming_timer_.start();
}

void Form::name_controls_if_due()
{
    if (!naming_due_ || !name_controls_)
        return;
    naming_due_ = false;
    naming_timer_.stop();
    name_controls_();
}

void Form::set_canvas_text(std::function<QString()> name, std::function<QString()> text)
{
    canvas_text_ = std::make_unique<CanvasText>(*this, std::move(name), std::move(text));
}

void Form::canvas_changed()
{
    if (canvas_text_)
        canvas_text_->changed();
}

Form::ExitScope::ExitScope(Form *form) : form_(form)
{
    if (form_)
        ++form_->exit_depth_;
}

// The queued call owns the slot object Qt allocates for it and deletes it once
// delivered, which the analyzer cannot see.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
Form::ExitScope::~ExitScope()
{
    if (!form_ || --form_->exit_depth_ > 0 || !form_->pending_focus_)
        return;
    // Queued: the focus change that raised the exit, and the mouse press that caused
    // it, are delivered first, even when a message box ran while the handler did.
    QMetaObject::invokeMethod(form_, &Form::take_focus_back, Qt::QueuedConnection);
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

Form *form_of(QWidget &widget)
{
    // The nearest form up the parents, not the window: on a small screen the form
    // is shown inside a scroll area, which is then the window.
    for (QWidget *w = &widget; w; w = w->parentWidget())
        if (auto *form = dynamic_cast<Form *>(w))
            return form;
    return nullptr;
}

bool Form::is_covered(const QWidget &control) const
{
    if (!isAncestorOf(&control))
        return false;
    const QWidget *shown = childAt(control.mapTo(this, control.rect().center()));
    return shown && shown != &control && !control.isAncestorOf(shown);
}

bool Form::is_stop(QWidget *widget) const
{
    if (widget == this || !isAncestorOf(widget))
        return false;
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
        !widget->isVisibleTo(this) || is_covered(*widget))
        return false;
    // A radio group is one stop: its selected button, or any button while none is.
    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        if (!radio->isChecked())
            if (QButtonGroup *group = radio->group(); group && group->checkedButton())
                return false;
    }
    return true;
}

QWidget *Form::next_stop(QWidget *from, bool forward) const
{
    QWidget *start = from ? from : const_cast<Form *>(this);
    QWidget *widget = start;
    do {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (is_stop(widget))
            return widget;
    } while (widget && widget != start);
    return nullptr;
}

void Form::select_next(bool forward)
{
    if (QWidget *target = next_stop(focusWidget(), forward))
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool Form::focusNextPrevChild(bool next)
{
    select_next(next);
    return true;
}

void Form::focus_control(QWidget &control, Frame frame)
{
    if (handling_exit()) {
        pending_focus_ = &control;
        pending_frame_ = frame;
    } else {
        focus_and_select(control, frame);
    }
}

QWidget *Form::move_focus_from_covered(QWidget &refuge)
{
    // A queued request decides where the focus ends.
    if (pending_focus_) {
        QWidget *const from = pending_focus_.data();
        if (!is_covered(*from))
            return nullptr;
        pending_focus_ = &refuge;
        return from;
    }
    QWidget *const from = focusWidget();
    if (!from || !isAncestorOf(from) || !from->isVisible() || !is_covered(*from))
        return nullptr;
    // The user did not leave the control: text typed into it stays as typed.
    restoring_focus_ = true;
    focus_and_select(refuge, Frame::as_before);
    restoring_focus_ = false;
    return from;
}

// The mnemonic of a covered control is as out of reach as the control itself.
bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut && watched->isWidgetType() &&
        is_covered(*static_cast<QWidget *>(watched)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Form::take_focus_back()
{
    const QPointer<QWidget> target(pending_focus_.data());
    const Frame frame = pending_frame_;
    pending_focus_ = nullptr;
    pending_frame_ = Frame::as_before;
    if (!target)
        return;
    cancel_presses(*this);
    if (!target)
        return;
    restoring_focus_ = true;
    focus_and_select(*target, frame);
    restoring_focus_ = false;
}

void Form::settle_focus(QWidget *was)
{
    QWidget *target = was && isAncestorOf(was) ? was : nullptr;
    if (auto *radio = qobject_cast<QRadioButton *>(target); radio && !radio->isChecked()) {
        if (QButtonGroup *group = radio->group(); group && group->checkedButton())
            target = group->checkedButton();
    }
    // A display field takes the focus by a click only, and keeps it.
    const bool can_keep = target && target->isEnabled() && target->isVisibleTo(this) &&
                          (target->focusPolicy() & Qt::ClickFocus) && !is_covered(*target);
    if (!can_keep)
        target = next_stop(nullptr, true);
    // What the program changed may include captions and the picture, behind the back
    // of the controls (undo sets texts and pixels as they were).
    captions_changed();
    canvas_changed();
    if (!target)
        return;
    // The user did not leave the control that had the focus: text typed into it (undo
    // may have brought it back) stays as typed.
    restoring_focus_ = true;
    target->setFocus(Qt::OtherFocusReason);
    restoring_focus_ = false;
}

void Form::set_tab_order(const std::vector<QWidget *> &controls)
{
    for (std::size_t k = 1; k < controls.size(); ++k)
        QWidget::setTabOrder(controls[k - 1], controls[k]);
    for (QWidget *control : controls)
        control->installEventFilter(this);
}

} // namespace kallistor
