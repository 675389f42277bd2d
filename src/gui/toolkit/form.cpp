#include "toolkit/form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>

namespace kallistor {

Form::Form(QWidget *parent) : QWidget(parent) {}

Form::ExitScope::ExitScope(Form *form) : form_(form)
{
    if (form_)
        ++form_->exit_depth_;
}

Form::ExitScope::~ExitScope()
{
    if (form_)
        --form_->exit_depth_;
}

Form *form_of(QWidget &widget)
{
    return dynamic_cast<Form *>(widget.window());
}

bool Form::is_stop(QWidget *widget) const
{
    if (widget == this || !isAncestorOf(widget))
        return false;
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
        !widget->isVisibleTo(this))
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

void Form::focus_control(QWidget &control)
{
    if (!handling_exit()) {
        control.setFocus(Qt::OtherFocusReason);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(&control)] {
            if (!target)
                return;
            restoring_focus_ = true;
            target->setFocus(Qt::OtherFocusReason);
            restoring_focus_ = false;
        },
        Qt::QueuedConnection);
}

void Form::set_tab_order(const std::vector<QWidget *> &controls)
{
    for (std::size_t k = 1; k < controls.size(); ++k)
        QWidget::setTabOrder(controls[k - 1], controls[k]);
}

} // namespace kallistor
