/*
 * Turns what the user does in the window into named steps that can be undone and redone, by
 * comparing snapshots of the whole window. record_handlers_as_steps wraps the control handlers so
 * that they run through user_action, which takes a snapshot afterwards and, if it differs from
 * current_, puts the previous one into history_. Undo and redo fetch a kept snapshot, write it
 * back to calculator, controls and canvas, and make it current_. Between steps current_ has to
 * match what the window shows, so start_new_history takes it afresh, as at the end of a take-over
 * from another window.
 */
#include "window/form1.h"

#include "files/circuit_file.h"
#include "language/language.h"
#include "painting/potential_table.h"
#include "toolkit/controls.h"
#include "window/quiet_handlers.h"
#include "window_model/undo_steps.h"

#include <QHash>
#include <QImage>
#include <QRadioButton>

#include <string>
#include <utility>

namespace kallistor {

namespace {

// The canvas shows the same pixels and goes on in the same drawing state (the
// drawings themselves may differ: a picture painted again keeps some of what it
// painted over).
bool same_picture(const WindowState &a, const WindowState &b)
{
    // The pixels are compared by their digest, one number each, however large the canvas is.
    return a.canvas_pixels == b.canvas_pixels && a.canvas.pen_color == b.canvas.pen_color &&
           a.canvas.pen_width == b.canvas.pen_width &&
           a.canvas.brush_color == b.canvas.brush_color &&
           a.canvas.brush_style == b.canvas.brush_style &&
           a.canvas.font_name == b.canvas.font_name;
}

// Decides whether an action left anything to undo. The loop pairs the controls by position, so the
// size test has to come before it; both lists come from state(), which walks controls_ in its own
// order.
bool same_step(const WindowState &a, const WindowState &b)
{
    if (a.circuit_text != b.circuit_text || a.results_shown != b.results_shown ||
        a.node_tags_shown != b.node_tags_shown || !same_picture(a, b) ||
        a.calculator.show_potentials() != b.calculator.show_potentials() ||
        a.controls.size() != b.controls.size())
        return false;
    for (std::size_t k = 0; k < a.controls.size(); ++k)
        if (!a.controls[k].same_step_as(b.controls[k]))
            return false;
    return true;
}

} // namespace

WindowState TForm1::state() const
{
    // The drawing the last step did not change is shared with its state.
    WindowState s{calculator_,
                  {},
                  results_shown_,
                  node_tags_shown_,
                  drawing_.list(&current_.canvas),
                  current_.canvas_pixels,
                  write_circuit(calculator_)};
    // With an unchanged generation the digest copied from current_ still holds. Only a new drawing
    // costs a pass over all the bytes of the image.
    if (s.canvas.generation != current_.canvas.generation) {
        const QImage &pixels = canvas_.image();
        s.canvas_pixels =
            qHashBits(pixels.constBits(), static_cast<std::size_t>(pixels.sizeInBytes()));
    }
    s.controls.reserve(controls_.size());
    for (const auto &[name, widget] : controls_)
        s.controls.push_back(control_state(name, *widget));
    return s;
}

// Reads a widget into a plain value. Only the members that suit its kind are filled, the others
// keep their defaults, and apply_control_state branches over the same kinds when it writes the
// value back.
ControlState TForm1::control_state(const std::string &name, const QWidget &widget)
{
    ControlState c;
    c.name = name;
    // isHidden() gives the control's own flag. isVisible() would also be false for a shown control
    // inside a hidden panel, and restoring that would hide the control itself.
    c.hidden = widget.isHidden();
    c.enabled = !widget.testAttribute(Qt::WA_Disabled);
    const QRect place = widget.geometry();
    c.geometry = {place.x(), place.y(), place.width(), place.height()};
    c.color = color_of(widget);
    if (const auto *field = dynamic_cast<const Edit *>(&widget)) {
        c.text = field->QLineEdit::text().toStdString();
        c.modified = field->isModified();
        c.cursor = field->cursorPosition();
    } else if (const auto *label = dynamic_cast<const Label *>(&widget)) {
        c.text = label->QLabel::text().toStdString();
    } else if (const auto *group = dynamic_cast<const RadioGroup *>(&widget)) {
        c.item = group->item_index();
    } else if (const auto *box = dynamic_cast<const CheckBox *>(&widget)) {
        c.checked = box->checked();
    } else if (const auto *list = dynamic_cast<const ListBox *>(&widget)) {
        c.lines.reserve(static_cast<std::size_t>(list->line_count()));
        for (int k = 0; k < list->line_count(); ++k)
            c.lines.push_back(list->line(k));
    }
    return c;
}

// Writes a kept value back and mostly touches only what differs, which spares needless repaints
// and signals. A name without a widget here is skipped. Callers hold a QuietHandlers meanwhile,
// since setting texts, items and checks is not a user's action.
void TForm1::apply_control_state(const ControlState &c)
{
    const auto found = controls_.find(c.name);
    QWidget *const target = found == controls_.end() ? nullptr : found->second;
    if (!target)
        return;
    QWidget &widget = *target;
    if (auto *field = dynamic_cast<Edit *>(target)) {
        const QString text = QString::fromStdString(c.text);
        if (field->QLineEdit::text() != text)
            field->setText(text);
        // These two follow the text because QLineEdit::setText() resets the modified flag and
        // moves the cursor to the end.
        field->setModified(c.modified);
        field->setCursorPosition(c.cursor);
    } else if (auto *label = dynamic_cast<Label *>(target)) {
        const QString text = QString::fromStdString(c.text);
        if (label->QLabel::text() != text)
            label->setText(text);
    } else if (auto *group = dynamic_cast<RadioGroup *>(target)) {
        group->set_item_index(c.item);
    } else if (auto *box = dynamic_cast<CheckBox *>(target)) {
        box->set_checked(c.checked);
    } else if (auto *list = dynamic_cast<ListBox *>(target)) {
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(list->line_count()));
        for (int k = 0; k < list->line_count(); ++k)
            lines.push_back(list->line(k));
        // A table that differs in a single line is filled again from the start; an equal one is
        // left alone.
        if (lines != c.lines) {
            list->clear_lines();
            for (const std::string &line : c.lines)
                list->add_line(line);
        }
    }
    if (color_of(widget) != c.color)
        set_color(widget, c.color);
    const QRect place(c.geometry.left, c.geometry.top, c.geometry.width, c.geometry.height);
    if (widget.geometry() != place)
        widget.setGeometry(place);
    // Equality means a mismatch here, as the attribute says "disabled" and the member "enabled":
    // true and true is a disabled widget that should be enabled.
    if (widget.testAttribute(Qt::WA_Disabled) == c.enabled)
        widget.setEnabled(c.enabled);
    if (widget.isHidden() != c.hidden)
        widget.setVisible(!c.hidden);
}

void TForm1::restore(const WindowState &s)
{
    // Noted before anything changes, because hiding or disabling the focused widget makes Qt move
    // the focus on.
    QWidget *const focus_before = focusWidget();
    // While this is set user_action drops what reaches it, so that writing the state back cannot
    // become a step of its own.
    restoring_ = true;
    calculator_ = s.calculator;
    {
        const QuietHandlers quiet(controls_);
        for (const ControlState &control : s.controls)
            apply_control_state(control);
    }
    results_shown_ = s.results_shown;
    node_tags_shown_ = s.node_tags_shown;
    // The kept drawing starts from an empty canvas, so that nothing of the picture on show until
    // now stays beneath it.
    canvas_.clear();
    drawing_.restore(s.canvas);
    restoring_ = false;
    if (on_results_changed)
        on_results_changed();
    settle_focus(focus_before);
}

// Fills this window with the state of another one, matching the controls by name. Returns this
// window's counterpart of the widget that had the focus there, or null if there is none; setting
// the focus is left to the caller.
QWidget *TForm1::take_over(const TForm1 &previous)
{
    calculator_ = previous.calculator_;
    QWidget *focus = nullptr;
    QWidget *const focus_before = previous.focusWidget();
    {
        const QuietHandlers quiet(controls_);
        for (const auto &[name, widget] : previous.controls_) {
            const auto found = controls_.find(name);
            if (found == controls_.end())
                continue;
            QWidget *const own = found->second;
            if (!own || !widget)
                continue;
            ControlState c = control_state(name, *widget);
            // Captions and table lines are made afresh below, in the language in use;
            // a label is as wide as its caption.
            if (const auto *label = dynamic_cast<const Label *>(own)) {
                c.text = label->QLabel::text().toStdString();
                c.geometry.width = label->width();
                c.geometry.height = label->height();
            }
            // A list keeps its own lines at first; the potential table is filled again further
            // down if its panel is shown.
            if (dynamic_cast<const ListBox *>(own))
                c.lines = control_state(name, *own).lines;
            apply_control_state(c);
            if (widget == focus_before)
                focus = own;
            const auto *group = dynamic_cast<const RadioGroup *>(widget);
            auto *own_group = dynamic_cast<RadioGroup *>(own);
            // In a radio group the focus sits on a button, not on the group, so the counterpart is
            // found by the button's index. Both groups are taken to have the same buttons in the
            // same order.
            if (group && own_group) {
                for (int k = 0; k < group->count(); ++k)
                    if (&group->button(k) == focus_before)
                        focus = &own_group->button(k);
            }
        }
    }
    results_shown_ = previous.results_shown_;
    node_tags_shown_ = previous.node_tags_shown_;
    relabel_consumers();
    // The panel's own flag counts, as isVisible() would be false as long as this window is not on
    // the screen.
    if (!panel("P_pot").isHidden()) {
        ListBox &table = list_box("LB_pot");
        table.clear_lines();
        for (const std::string &line : potential_table_lines(solution()))
            table.add_line(line);
    }
    paint_picture(drawing_);
    // Comes last because it takes the finished window as the starting point; the steps of the
    // previous window are not carried over.
    start_new_history();
    return focus;
}

void TForm1::user_action(std::string_view name, const std::function<void()> &action)
{
    if (restoring_)
        return;
    // An action set off by another one belongs to it: at depth 1 it just runs, and the outer call
    // records both as a single step.
    if (action_depth_ > 0) {
        action();
        return;
    }
    ++action_depth_;
    action();
    --action_depth_;
    // A refused text may have asked for the focus in a field the table covers.
    keep_focus_off_the_table();
    WindowState after = state();
    if (same_step(after, current_))
        return;
    // The history gets the state before the action, so undoing the step leads back there, while
    // the new state becomes current_.
    history_.record(std::string(name), std::exchange(current_, std::move(after)));
    notify_history();
}

bool TForm1::undo()
{
    return show_kept_state(history_.undo(current_));
}

bool TForm1::redo()
{
    return show_kept_state(history_.redo(current_));
}

// An empty value means there was no step in that direction: nothing changes and nobody is
// notified. Otherwise the state is restored first, since moving it into current_ leaves *kept
// unusable.
bool TForm1::show_kept_state(std::optional<WindowState> kept)
{
    if (!kept)
        return false;
    restore(*kept);
    current_ = std::move(*kept);
    notify_history();
    return true;
}

void TForm1::start_new_history()
{
    history_.clear();
    current_ = state();
    notify_history();
}

void TForm1::notify_history()
{
    if (on_history_changed)
        on_history_changed();
}

// Has to run after the handlers are assigned, because it wraps those it finds; one assigned later
// would bypass the history.
void TForm1::record_handlers_as_steps()
{
    for (const auto &[name, widget] : controls_) {
        const std::string step = undo_step_name(name);
        // An empty handler stays empty. The inner lambda copies the step name, as it outlives this
        // pass of the loop.
        auto as_step = [this, &step](std::function<void()> &handler) {
            if (handler)
                handler = [this, step, inner = std::move(handler)] { user_action(step, inner); };
        };
        if (auto *group = dynamic_cast<RadioGroup *>(widget)) {
            as_step(group->on_click);
        } else if (auto *box = dynamic_cast<CheckBox *>(widget)) {
            as_step(box->on_click);
        } else if (auto *button = dynamic_cast<Button *>(widget)) {
            as_step(button->on_click);
        } else if (auto *field = dynamic_cast<Edit *>(widget)) {
            // user_action takes a function without parameters, so the sender is bound by
            // reference; that holds because the action runs before user_action returns.
            field->on_exit = [this, step, inner = std::move(field->on_exit)](Edit &sender) {
                user_action(step, [&] { inner(sender); });
            };
            // Only Enter commits; every other key just types.
            field->on_key_press = [this, step, inner = std::move(field->on_key_press)](
                                      Edit &sender, char32_t &key) {
                if (key != U'\r') {
                    inner(sender, key);
                    return;
                }
                user_action(step, [&] { inner(sender, key); });
            };
        }
    }
}

} // namespace kallistor
