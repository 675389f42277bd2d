#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kallistor {

class CanvasText;

// A top-level window with the focus rules the handlers rely on:
// - Tab, Shift+Tab and select_next walk the controls in the tab order given by
//   set_tab_order, skipping hidden, disabled and covered ones; of a radio group only
//   the selected button is a stop.
// - A control another control covers (see is_covered) takes no key: neither Tab nor
//   its mnemonic reaches it, so no key acts on a control the user cannot see.
// - focus_control never moves the focus while an edit field's exit event is being
//   handled: the request is queued and carried out right after, and the field that
//   holds the focus in between is not committed by it (it never really got entered).
//   A field given the focus by the program has its whole text selected.
// - A form whose own background colour is fixed has its text colour fixed to match
//   (see set_color), whatever the desktop's palette.
// - Assistive technology names some controls after the captions near them: the
//   naming routine runs once after captions changed (queued, so that a handler
//   setting several captions names once), and before an edit field takes the focus,
//   so that the name read out on entering it is never stale.
class Form : public QWidget {
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // Moves the focus to the next (or previous) control in the tab order.
    void select_next(bool forward = true);
    // How a focus the program moves shows: as the keyboard's focus did so far (framed
    // once the keyboard has moved it), or framed whatever moved it last, so that the
    // user sees where the next key goes after a click moved the focus on.
    enum class Frame { as_before, shown };
    // Gives `control` the input focus (queued while an exit event is handled) and
    // selects the whole text of a field.
    void focus_control(QWidget &control, Frame frame = Frame::as_before);
    // Whether `control` lies under another control of the form: the point at its
    // centre shows something else than the control (or its own parts).
    [[nodiscard]] bool is_covered(const QWidget &control) const;
    // When the focus, or a focus request still queued, is on a control that is
    // covered now, `refuge` takes it instead, without an exit event of the control
    // left; returns the control it was on (none: nothing moved).
    QWidget *move_focus_from_covered(QWidget &refuge);
    // After the program changed the window from outside the keyboard (a file opened,
    // undo): the focus goes back to `was` where it can still be, to the selected item
    // where `was` is an item of a radio group whose selection moved away from it, and
    // to the first control otherwise (a covered control counts as not on show). So a
    // Space or an arrow key afterwards acts on what the user sees focused, never on an
    // item that is no longer selected. The control left raises no exit event.
    void settle_focus(QWidget *was);
    // The tab order of every focusable control, in the order given.
    void set_tab_order(const std::vector<QWidget *> &controls);

    // The routine that gives the controls their accessible names; runs now.
    void set_naming(std::function<void()> name_controls);
    // Captions changed: the names are renewed once the current event is through.
    void captions_changed();
    // Renews the names now if captions changed since they were last given.
    void name_controls_if_due();

    // What a screen reader reads from the picture the form paints: a read-only
    // document among the form's accessible children (see CanvasText). The text is
    // asked for when it is read, and again after canvas_changed.
    void set_canvas_text(std::function<QString()> name, std::function<QString()> text);
    [[nodiscard]] CanvasText *canvas_text() const { return canvas_text_.get(); }
    // The picture (or what the text is made of) changed.
    void canvas_changed();

    // True while an exit handler runs (possibly inside a modal dialog it opened).
    [[nodiscard]] bool handling_exit() const { return exit_depth_ > 0; }
    // True while a queued focus request (or settle_focus, move_focus_from_covered)
    // moves the focus; the control losing it then raises no exit event.
    [[nodiscard]] bool restoring_focus() const { return restoring_focus_; }

    // Marks the extent of one exit handler.
    class ExitScope {
    public:
        explicit ExitScope(Form *form);
        ExitScope(const ExitScope &) = delete;
        ExitScope &operator=(const ExitScope &) = delete;
        ~ExitScope();

    private:
        Form *form_;
    };

protected:
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QWidget *next_stop(QWidget *from, bool forward) const;
    [[nodiscard]] bool is_stop(QWidget *widget) const;
    void take_focus_back();

    int exit_depth_ = 0;
    bool restoring_focus_ = false;
    // Asked for by an exit handler; carried out once the outermost one has returned.
    QPointer<QWidget> pending_focus_;
    Frame pending_frame_ = Frame::as_before;

    std::function<void()> name_controls_;
    bool naming_due_ = false;
    QTimer naming_timer_;
    std::unique_ptr<CanvasText> canvas_text_;
};

// The Form that `widget` lives in, or nullptr.
Form *form_of(QWidget &widget);

} // namespace kallistor
