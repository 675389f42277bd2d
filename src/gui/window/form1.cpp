/*
 * Builds the main window, shows circuits handed to it and paints the diagram and report. The
 * window holds one calculator, and its controls are reached by name through a map that must be
 * filled before set-up looks anything up. Replacing the circuit follows a fixed path: swap the
 * calculator, set the controls with their handlers silenced, then recalculate or wipe the results,
 * and finally settle the focus. Drawing goes to a retained canvas, from which ordinary paint
 * events copy; rendering for output paints the picture afresh instead. The state after the last
 * step is kept as the baseline for undo.
 */
#include "window/form1.h"

#include "window/accessible_names.h"
#include "window/quiet_handlers.h"

#include "language/language.h"
#include "painting/diagram.h"
#include "painting/window_picture.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/message.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <utility>
#include <vector>

namespace kallistor {

namespace {

constexpr Color aqua{0, 255, 255};

// Where both consumers' entry and equivalence panels appear, client pixels.
constexpr int consumer_a_left = 650;
// Leaves 280 pixels up to the right edge of the 1304-pixel client area.
constexpr int consumer_b_left = 1024;

QFont window_font()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // A pixel size, unlike a point size, does not grow with the screen's dots per inch, so the
    // text keeps fitting the fixed pixel layout.
    font.setPixelSize(11);
    return font;
}

} // namespace

// The order of the body matters: FormCreate looks controls up by name, so the layout comes first.
// Handlers become undo steps only after the set-up, which therefore records none, and the state is
// taken last, so the first user step is compared with the finished window.
TForm1::TForm1(QWidget *parent, bool greet)
    : Form(parent), canvas_(window_width, window_height, devicePixelRatioF()), greet_(greet)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(window_font());
    setFixedSize(window_width, window_height);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    canvas_.on_change = [this](const QRect &area) { update(area); };
    hidden_focus_check_.setSingleShot(true);
    // An interval of zero fires once the events already queued are through, not immediately.
    hidden_focus_check_.setInterval(0);
    connect(&hidden_focus_check_, &QTimer::timeout, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        // A focus outside this window, or none at all, is left alone.
        if (focus && isAncestorOf(focus) && (!focus->isVisible() || is_covered(*focus)))
            select_next(true);
    });

    build_layout();
    FormCreate();
    name_controls_for_assistive_technology(*this);
    record_handlers_as_steps();
    current_ = state();
}

template <class Control>
Control &TForm1::typed_control(std::string_view name, const char *kind) const
{
    auto *typed = dynamic_cast<Control *>(&control(name));
    // The length is passed along because a string_view need not end in a null character.
    if (!typed)
        qFatal("control %.*s is not a %s", static_cast<int>(name.size()), name.data(), kind);
    return *typed;
}

QWidget &TForm1::control(std::string_view name) const
{
    // The map's transparent comparison lets a string_view be looked up without building a string.
    const auto found = controls_.find(name);
    if (found == controls_.end())
        qFatal("the window has no control named %.*s", static_cast<int>(name.size()), name.data());
    return *found->second;
}

Edit &TForm1::edit(std::string_view name) const
{
    return typed_control<Edit>(name, "Edit");
}

Label &TForm1::label(std::string_view name) const
{
    return typed_control<Label>(name, "Label");
}

Panel &TForm1::panel(std::string_view name) const
{
    return typed_control<Panel>(name, "Panel");
}

RadioGroup &TForm1::radio_group(std::string_view name) const
{
    return typed_control<RadioGroup>(name, "RadioGroup");
}

CheckBox &TForm1::check_box(std::string_view name) const
{
    return typed_control<CheckBox>(name, "CheckBox");
}

Button &TForm1::button(std::string_view name) const
{
    return typed_control<Button>(name, "Button");
}

ListBox &TForm1::list_box(std::string_view name) const
{
    return typed_control<ListBox>(name, "ListBox");
}

void TForm1::FormCreate()
{
    draw_node_tags();
    setWindowTitle(
        QString::fromUtf8(i18n("PROGRAMM  (230 V / 400 V  - 50 Hz- DREIPHASEN-) K A L L I S T O R"
                               "    STAND 17.04.2019  VERSION 01.00")));
    // Our own number texts never depend on the locale; Qt's locale-aware conversions
    // use the point as well.
    QLocale::setDefault(QLocale::c());
    draw_circuit();

    panel("P_pot").hide();

    // Centred on the screen by the window's outer size; integer halves truncate
    // toward zero, so a window wider than the screen starts left of it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The screen's own origin is added because it need not be zero. On a 1920-pixel-wide
        // screen at x = 0, a window 1304 wide outside starts at (1920 - 1304) / 2 = 308.
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }

    if (greet_)
        greet();

    set_color(radio_group("RG_uampl"), colors::generator);
    set_color(panel("P_ugen"), colors::generator);
    set_color(radio_group("RG_ltg34"), colors::line);
    set_color(radio_group("RG_ltg_imp"), colors::line);
    set_color(panel("P_zltg"), colors::line);
    set_color(radio_group("RG_struktur_a"), colors::consumer_a);

    for (const char *name : {"P_a1", "P_a3", "P_a4", "P_a5", "P_a6"})
        set_color(panel(name), colors::white);
    // The panels lie on top of each other at one place, so they start hidden.
    for (const char *name : {"P_a1", "P_a2", "P_a3", "P_a4", "P_a5", "P_a6"}) {
        panel(name).hide();
        panel(name).move(consumer_a_left, entry_panel_top);
    }
    set_color(radio_group("RG_struktur_b"), colors::consumer_b);
    for (const char *name : {"P_b1", "P_b2", "P_b3", "P_b4", "P_b5", "P_b6"}) {
        set_color(panel(name), colors::white);
        panel(name).hide();
        panel(name).move(consumer_b_left, entry_panel_top);
    }
    panel("P_a1").setGeometry(consumer_a_left, entry_panel_top, 280, 142);
    set_color(panel("P_a1"), colors::white);

    set_color(panel("P_wahl_a"), colors::white);
    panel("P_wahl_a").move(consumer_a_left, choice_panel_top);
    set_color(panel("P_a_aequi"), colors::consumer_a);
    set_color(radio_group("RG_struktur_b"), colors::consumer_b);
    set_color(panel("P_wahl_b"), colors::consumer_b);
    set_color(panel("P_b_aequi"), colors::consumer_b);
    // Only the height changes; the horizontal position stays as the layout set it.
    panel("P_wahl_b").move(panel("P_wahl_b").x(), choice_panel_top);

    // Item 0 is already selected, so no click event runs here.
    radio_group("RG_betr_wink").set_item_index(0);

    label("L_aaequiue_1").set_text(i18n("Äquivalente Beschreibung des Verbrauchers A"));
    label("L_aaequiue_2").set_text(i18n("durch Impedanzen: Werte in OHM"));
    panel("P_a_aequi").hide();
    panel("P_a_aequi").move(consumer_a_left, entry_panel_top);
    label("L_baequiue_1").set_text(i18n("Äquivalente Beschreibung des Verbrauchers B"));
    label("L_baequiue_2").set_text(i18n("durch Impedanzen: Werte in OHM"));
    panel("P_b_aequi").hide();
    panel("P_b_aequi").move(consumer_b_left, entry_panel_top);

    set_color(radio_group("RG_betr_wink"), aqua);
    radio_group("RG_betr_wink").setEnabled(true);
    radio_group("RG_betr_wink").set_item_index(0);

    set_up_source_fields();
    panel("P_ugen").setEnabled(true);
    radio_group("RG_uampl").setEnabled(true);
    radio_group("RG_ltg34").setEnabled(true);

    // Matches item 0 of RG_betr_wink selected above, and must precede the recalculation that
    // prints the first report.
    calculator_.set_display_polar(true);
    recalculate();
}

void TForm1::greet()
{
    show_message(MessageKind::information,
                 i18n("Beim Programmstart sind beide Verbraucher mit je drei reellen Widerständen "
                      "(Wert 1 kOhm) in Stern-Schaltung vorbelegt"));
}

void TForm1::keep_focus_on_show()
{
    // Starting a running timer restarts it, so several calls within one action end in a single
    // check.
    hidden_focus_check_.start();
}

void TForm1::neu_zeichnen()
{
    // Only schedules a paint event; the retained image is shown again and nothing is recalculated.
    update();
}

void TForm1::show_circuit_in_controls(Panels panels)
{
    {
        // The inner block ends the silence before the neutral box is updated.
        const QuietHandlers quiet(controls_);
        show_loaded_supply();
        for (const ConsumerId id : consumer_ids) {
            if (panels == Panels::kept)
                show_point_consumer(id);
            else
                show_loaded_consumer(id);
        }
        radio_group("RG_betr_wink").set_item_index(circuit().display_polar ? 0 : 1);
    }
    update_neutral_box();
}

void TForm1::load(Calculator loaded)
{
    // Remembered before any panel changes, since hiding the focused control moves the focus.
    QWidget *const focus_before = focusWidget();
    calculator_ = std::move(loaded);
    // Switched off before the recalculation, to agree with the hidden P_pot panel.
    calculator_.set_show_potentials(false);
    focus_under_table_ = nullptr;
    show_circuit_in_controls(Panels::as_loaded);
    panel("P_pot").hide();
    draw_circuit();
    clear_results();
    // With a consumer still missing, the window keeps the bare diagram and the wiped results.
    if (circuit().both_entered())
        recalculate();
    settle_focus(focus_before);
    // Comes last, so undo ends at the loaded circuit as finally shown.
    start_new_history();
}

std::vector<PlausibilityMessage> TForm1::show_study_point(Calculator point, bool joins_last)
{
    static constexpr const char *step = I18N_NOOP("Parameterstudie");
    std::vector<PlausibilityMessage> refusals;
    // The point is dropped here, and the empty list looks the same to the caller as a point
    // without refusals.
    if (restoring_)
        return refusals;
    // Joining needs the last undo step to be a study step and both the canvas generation and the
    // circuit text to be unchanged since. Any other edit in between makes the next point a step of
    // its own.
    const bool join = joins_last && action_depth_ == 0 && history_.can_undo() &&
                      history_.undo_name() == step && study_generation_ != 0 &&
                      current_.canvas.generation == study_generation_ &&
                      current_.circuit_text == study_circuit_;
    // Moves `point` away, so it may run only once per call; the two branches below each run it
    // once.
    const auto show = [&] {
        QWidget *const focus_before = focusWidget();
        // The node table stays as the user chose it.
        const bool potentials = calculator_.show_potentials();
        calculator_ = std::move(point);
        calculator_.set_show_potentials(potentials);
        show_circuit_in_controls(Panels::kept);
        if (!circuit().both_entered()) {
            draw_circuit();
            clear_results();
            settle_focus(focus_before);
            return;
        }
        // The recalculation paints diagram and report over the last ones, as after a
        // typed value, all before the next paint event shows the canvas; its messages
        // come back instead of in boxes.
        refusals = recalculate(MessageBoxes::quiet);
        settle_focus(focus_before);
    };
    if (join) {
        // The raised depth makes any user_action inside part of this step. No history entry is
        // added: after a drag through three points, the first has made the step, the other two
        // only renew the current state, and one undo returns to before the first.
        ++action_depth_;
        show();
        --action_depth_;
        current_ = state();
        notify_history();
    } else {
        // An unchanged generation after the action means that no step was recorded, for instance
        // because this ran inside another one.
        const std::uint64_t before = current_.canvas.generation;
        user_action(step, show);
        // Only a step that was recorded can be joined.
        if (current_.canvas.generation == before) {
            // Zero marks that there is no study step to join.
            study_generation_ = 0;
            study_circuit_.clear();
            return refusals;
        }
    }
    study_generation_ = current_.canvas.generation;
    study_circuit_ = current_.circuit_text;
    return refusals;
}

void TForm1::paint_picture(Canvas &canvas) const
{
    paint_window_picture(circuit(), solution(), results_shown_, canvas, node_tags_shown_);
}

void TForm1::render_client(QPainter &painter)
{
    // Tells paintEvent, which render() calls before it returns, to draw the picture itself instead
    // of copying the screen image.
    rendering_client_ = true;
    // A named object, so that it lasts until the rendering is over.
    const PictureWithoutFocus no_focus;
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    rendering_client_ = false;
}

// Shows the canvas and nothing else: painting changes no control, focus or state.
void TForm1::paintEvent(QPaintEvent *event)
{
    // During render() Qt redirects a painter opened on the widget to the caller's painter, so both
    // paths can start alike.
    QPainter painter(this);
    if (rendering_client_) {
        // The image of the screen ends at the client's edges; some drawing reaches
        // beyond them, which a page would show.
        painter.setClipRect(rect());
        QtCanvas picture(painter);
        paint_picture(picture);
        return;
    }
    // Limits the copy below to the area that needs repainting, although the whole image is passed.
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), canvas_.image());
}

} // namespace kallistor
