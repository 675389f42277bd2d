#pragma once

#include "calculator.h"
#include "painting/diagram.h"
#include "toolkit/form.h"
#include "toolkit/qt_canvas.h"
#include "window_model/undo_history.h"
#include "window/window_state.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// Where a consumer's entry panels and its equivalence panel sit before its first
// conversion, and where the equivalence panel moves on conversion (the place of the
// choice panel, which it replaces), client pixels.
inline constexpr int entry_panel_top = 323;
inline constexpr int choice_panel_top = 188;

class Button;
class CheckBox;
class Edit;
class Label;
class ListBox;
class Panel;
class RadioGroup;

// The main window: a fixed client area of 1304 x 722 pixels whose controls carry
// their names as objectName, a persistent canvas below them for the diagram and the
// report, and the one Calculator of the program, through which every handler
// changes the circuit. Creating it runs FormCreate, which shows the start-up
// message before the window appears, unless `greet` is false (a file about to be
// opened replaces the start-up consumers the message speaks of).
class TForm1 final : public Form {
public:
    explicit TForm1(QWidget *parent = nullptr, bool greet = true);

    [[nodiscard]] Calculator &calculator() { return calculator_; }
    [[nodiscard]] const Circuit &circuit() const { return calculator_.circuit(); }
    [[nodiscard]] const Solution &solution() const { return calculator_.solution(); }
    [[nodiscard]] const EntrySessions &sessions() const { return calculator_.sessions(); }
    // The window canvas, which keeps what is painted on it as a display list.
    [[nodiscard]] Canvas &canvas() { return drawing_; }
    [[nodiscard]] const QtCanvas &qt_canvas() const { return canvas_; }
    [[nodiscard]] QtCanvas &qt_canvas() { return canvas_; }

    // Controls by name; asking for a name the layout does not have is a programming
    // error and ends the program.
    [[nodiscard]] QWidget &control(std::string_view name) const;
    [[nodiscard]] Edit &edit(std::string_view name) const;
    [[nodiscard]] Label &label(std::string_view name) const;
    [[nodiscard]] Panel &panel(std::string_view name) const;
    [[nodiscard]] RadioGroup &radio_group(std::string_view name) const;
    [[nodiscard]] CheckBox &check_box(std::string_view name) const;
    [[nodiscard]] Button &button(std::string_view name) const;
    [[nodiscard]] ListBox &list_box(std::string_view name) const;

    // Window events.
    void FormCreate();
    // The start-up message: both consumers are three 1 kOhm resistors in star.
    static void greet();
    void neu_zeichnen();

    // The three handlers every edit field shares.
    void E_Click_focus(Edit &sender);
    void E_b3_11Exit(Edit &sender);
    void E_b3_11KeyPress(Edit &sender, char32_t &key);

    // Click handlers of radio groups, check boxes and buttons.
    void RG_betr_winkClick();
    void Button6Click();
    void B_potwegClick();
    void RG_uamplClick();
    void RG_34();
    void RG_ltg_impClick();
    void ltg_auf();
    void RG_struktur_aClick();
    void RG_struktur_bClick();
    void RG_Wahl_AClick();
    void RG_Wahl_BClick();
    void B_eing_aClick();
    void B_eing_bClick();
    void B_umr_aClick();
    void B_umr_bClick();
    void B_a_neuClick();
    void B_b_neuClick();

    // Routines the handlers share.
    // Recalculates and shows the results; each plausibility message goes into a
    // message box, its field focused, unless `boxes` says quiet (a moving slider
    // cannot stop for a box: the report shows the refusal all the same). Returns the
    // messages.
    enum class MessageBoxes { shown, quiet };
    std::vector<PlausibilityMessage> recalculate(MessageBoxes boxes);
    void recalculate() { recalculate(MessageBoxes::shown); }
    void draw_circuit();
    void clear_results();
    void draw_node_tags();
    void set_up_source_fields();
    void set_up_line_fields();
    void update_neutral_box();
    // The line under each consumer's panels that says what to do next, as its state is.
    void update_hints();
    // A field refusing its text takes the focus back after the event that moved it
    // away (the request is queued); when that event hid the field, the focus would end
    // in a control not on show, where every key goes unseen. Queued behind that
    // request, this moves the focus on to a control on show (and not covered). Every
    // handler that hides edit fields calls it.
    void keep_focus_on_show();
    // While the node-potential table is on show, a focus (or a focus request) on a
    // control it covers goes to the table's lines; the table gives it back when it
    // goes (B_potwegClick).
    void keep_focus_off_the_table();
    // Gives the consumers' panels on show the texts their handlers gave them, in the
    // language in use.
    void relabel_consumers();

    // Shows `loaded` (a whole circuit read from a file, or the start-up circuit) in
    // place of the window's circuit: every control is set as the circuit says, without
    // running a handler, a converted consumer in its equivalence panel, one never
    // converted with its choice of input kind; then the results are worked out when
    // both consumers are entered. The node-potential table goes away.
    void load(Calculator loaded);
    // Shows what `previous` (a window made in another language) shows, in the language
    // in use: its circuit, entries and solution, every control as it stands (typed text
    // not yet committed included), its results and tables, with the texts of this
    // language and a new undo history. Returns the control that stands for the one
    // holding the focus in `previous` (null: none).
    QWidget *take_over(const TForm1 &previous);
    // Shows `point`, the window's circuit with one number changed by the parameter
    // study, as the user step "Parameterstudie": every control as the circuit says
    // (the panel of the changed number shows it, where it is on show), each
    // consumer's panels as they were, the results worked out in the same
    // event, so no half-painted report is ever on screen, and the undo history kept.
    // No message box: a consumer the plausibility check refuses shows its refusal in
    // the report; the messages are returned for the study's own note. With
    // `joins_last` the step joins the one the previous call made, as long as nothing
    // else changed the window since: a whole drag of the slider is undone at once.
    std::vector<PlausibilityMessage> show_study_point(Calculator point, bool joins_last);
    // Called after every recalculation and every wipe of the results, so views of the
    // results (the phasor diagram) follow the report.
    std::function<void()> on_results_changed;
    // Whether the report of a recalculation is on show (not wiped since).
    [[nodiscard]] bool results_shown() const { return results_shown_; }
    // Paints the picture the canvas shows afresh on `canvas`: diagram, node tags and,
    // while on show, the report.
    void paint_picture(Canvas &canvas) const;
    // Renders the whole client area, controls included, through `painter` (whose
    // transformation maps client pixels): the picture is painted afresh as vector
    // drawing, not copied from the screen's image, so PDF pages and larger images stay
    // sharp.
    void render_client(QPainter &painter);

    // Undo and redo. Every handler of a control runs as one user step: when the
    // window differs afterwards (the circuit, a control, what the canvas shows; typed
    // text not yet committed does not count), the state before it is kept, named
    // after the action. Undo and redo show a kept state again as it was, without
    // running a handler or recalculating.
    [[nodiscard]] WindowState state() const;
    void restore(const WindowState &state);
    // Runs `action` as the user step `name` (inside another step it is part of that
    // one). While a state is being restored nothing runs.
    void user_action(std::string_view name, const std::function<void()> &action);
    bool undo();
    bool redo();
    [[nodiscard]] const UndoHistory<WindowState> &history() const { return history_; }
    // Forgets every step: the window as it is now is where undo ends.
    void start_new_history();
    // Called whenever what undo or redo would do changes.
    std::function<void()> on_history_changed;

    // The opened conductors as the four check boxes say.
    [[nodiscard]] OpenedConductors opened_conductors() const;

    // Observation point for the randomized-use test: how many recalculations and
    // wipes of the results area have run, and an optional stand-in for the
    // calculator's recalculation inside recalculate(). A stand-in must run
    // Calculator::recalculate with the canvas it is handed (the window canvas).
    struct Observation {
        std::function<RecalculationResult(Calculator &, Canvas &)> run_pipeline;
        int recalculations = 0;
        int results_wipes = 0;
    };
    Observation observation;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Creates every control from the layout tables, binds its handlers and sets the
    // tab order.
    void build_layout();
    // Makes every control's handler a user step (see user_action).
    void record_handlers_as_steps();
    [[nodiscard]] static ControlState control_state(const std::string &name, const QWidget &widget);
    void apply_control_state(const ControlState &control);
    // Shows a state undo or redo handed back (none: nothing to undo or redo) and
    // makes it the current one.
    bool show_kept_state(std::optional<WindowState> kept);
    void notify_history();
    void apply_diagram_controls(const DiagramCaptions &captions);
    // Sets every control as the calculator's circuit says, without running a handler:
    // each consumer's panels as after opening the circuit's file, or as they are.
    enum class Panels { as_loaded, kept };
    void show_circuit_in_controls(Panels panels);
    void show_loaded_supply();
    void show_loaded_consumer(ConsumerId id);
    void show_point_consumer(ConsumerId id);
    template <class Control>
    [[nodiscard]] Control &typed_control(std::string_view name, const char *kind) const;

    Calculator calculator_;
    QtCanvas canvas_;
    // Everything is painted on canvas_ through drawing_, which keeps it as a display
    // list for the undo history.
    DisplayListCanvas drawing_{canvas_};
    std::map<std::string, QWidget *, std::less<>> controls_;
    // Started by keep_focus_on_show: looks at the focus once the events of the
    // current action are through.
    QTimer hidden_focus_check_;
    // The control the node-potential table took the focus from when it came up over
    // it; the focus goes back there when the table goes.
    QPointer<QWidget> focus_under_table_;
    bool results_shown_ = false;
    // The node tags are on the canvas: a recalculation paints them, a redraw of the
    // diagram paints over them.
    bool node_tags_shown_ = false;
    bool rendering_client_ = false;
    bool greet_ = true;

    // A hundred steps back. A step keeps what it changed: a few ten kilobytes, up to
    // some 350 kB when it repaints the whole report.
    UndoHistory<WindowState> history_{100};
    // The window after the last step, which undo goes back from.
    WindowState current_;
    int action_depth_ = 0;
    bool restoring_ = false;
    // The window as the last study point left it, to tell whether a further point
    // may join that step: the canvas's drawing and the circuit file.
    std::uint64_t study_generation_ = 0;
    std::string study_circuit_;
};

} // namespace kallistor
