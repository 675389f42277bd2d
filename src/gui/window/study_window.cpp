/*
 * Steps one number of the main window's circuit through a range, point by point with a slider or
 * in one sweep drawn as a plot. The range yields slider_values_, whose index is the slider's
 * position; each move computes a circuit from the snapshot base_ and shows it in the main form. A
 * sweep fills table_, which the plot draws, the phasor window receives as a locus and the exports
 * write. Later edits leave that table alone and mark the plot stale. While applying_ is set,
 * circuit_changed ignores changes, because they are the window's own.
 */
#include "window/study_window.h"

#include "window/client_export.h"
#include "window/form1.h"
#include "window/main_window.h"
#include "window/phasor_window.h"

#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "files/circuit_file.h"
#include "language/language.h"
#include "painting/network_report.h"
#include "painting/svg_canvas.h"
#include "study/prefixed_number.h"
#include "study/quantity_labels.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/message.h"
#include "toolkit/qt_canvas.h"
#include "window_model/study_choices.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace kallistor {

namespace {

constexpr QSize plot_size_hint(720, 440);
// Small enough for the study to fit above the main window's report on a 1600 x 1000
// screen.
constexpr QSize plot_minimum_size(420, 200);

// The shortest text that reads back as the same double, as the circuit file writes
// numbers.
std::string shortest(double value)
{
    // The longest shortest form of a double has 24 characters, so 32 are enough. to_chars writes
    // no terminating zero, which is why the string is built from the end pointer.
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

// Six significant digits, for the value beside the slider.
std::string readable(double value)
{
    // Rounded for reading: 4700 stays "4700", but 1234567 becomes "1.23457e+06". The range fields
    // take shortest() instead, because their text is read back as the number to compute with.
    std::array<char, 32> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

// A message of the core on one line: its carriage returns become blanks.
std::string one_line(std::string text)
{
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The number of a range's end field: a typed number, also with an SI prefix ("4k7",
// "100n"), a comma read as a point as in the main window's fields; none for another
// text.
std::optional<double> read_end(const QLineEdit &edit)
{
    // Works on a copy, so the field keeps the comma as typed: "4,7k" is read as "4.7k" and still
    // shows "4,7k".
    std::string text = edit.text().trimmed().toStdString();
    std::ranges::replace(text, ',', '.');
    return read_prefixed_number(text);
}

// A note takes room only while it says something.
void show_note(QLabel &note, const QString &text)
{
    note.setText(text);
    note.setVisible(!text.isEmpty());
}

// Whole or not at all, as every file the window writes.
QString no_sweep_error()
{
    return to_qstring(i18n("Es gibt noch keinen Durchlauf: erst „Durchlauf starten“ wählen."));
}

} // namespace

// ---------------------------------------------------------------------------------

SweepPlotView::SweepPlotView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("study_plot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Qt does not clear the background before paintEvent with this attribute, so each branch there
    // has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a mouse button is held, and the cursor
    // line could not follow a hovering mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The table is not copied: it must outlive the view or be replaced by another call. A new sweep
// may lie at the same address as the old one, so an equal pointer is no reason to return early.
// The cursor and the drawn geometry belong to the old rows and go with them.
void SweepPlotView::set_table(const SweepTable *table)
{
    table_ = table;
    cursor_.reset();
    stale_ = false;
    drawn_ = {};
    describe();
    update();
}

// update_stale calls this after every edit and slider move, mostly with the state unchanged. The
// early return saves a repaint and a new description each time.
void SweepPlotView::set_stale(bool stale)
{
    if (stale == stale_)
        return;
    stale_ = stale;
    describe();
    update();
}

// The cursor is a row index. A row outside the table, or any row while there is no table, turns
// into no cursor, so describe() and the painting can index the table with it unchecked.
void SweepPlotView::set_cursor(std::optional<int> row)
{
    if (row && (!table_ || *row < 0 || *row >= static_cast<int>(table_->rows.size())))
        row.reset();
    if (row == cursor_)
        return;
    cursor_ = row;
    describe();
    update();
}

void SweepPlotView::retranslate()
{
    setAccessibleName(to_qstring(i18n("Diagramm des Durchlaufs")));
    describe();
    update();
}

// What a screen reader reads for the plot: whether it is current, the plot in words,
// what the cursor reads, and how to move it.
void SweepPlotView::describe()
{
    std::string text;
    if (!table_) {
        text = i18n("Noch kein Durchlauf: Größen wählen und „Durchlauf starten“.");
    } else {
        if (stale_) {
            text += i18n("Neu berechnen");
            text += ": ";
            text += i18n("Wert, Bereich, Größen oder Schaltung haben sich seit dem Durchlauf "
                         "geändert.");
            text += ' ';
        }
        text += plot_description(*table_);
        if (cursor_) {
            text += ' ';
            text += i18n("Ablesestrich:");
            for (const std::string &line :
                 cursor_readout(*table_, static_cast<std::size_t>(*cursor_)))
                text += ' ' + line + ';';
            // Each readout line was added with a semicolon behind it; the last one becomes the
            // full stop, so two lines read " a; b." in the end.
            text.back() = '.';
        }
        text += ' ';
        text += i18n("Die Pfeiltasten links und rechts bewegen den Ablesestrich.");
    }
    const QString description = to_qstring(text);
    // Set only when the words differ, so that assistive technology is not told of a change that is
    // none.
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

PlotOptions SweepPlotView::options() const
{
    // Before a layout or a resize has given the widget its size, size() is merely Qt's default, so
    // the size hint stands in. The exports take their size from here too: they match the plot on
    // screen, or come out at 720 x 440 if it was never laid out.
    const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : sizeHint();
    PlotOptions options;
    options.width = size.width();
    options.height = size.height();
    options.cursor = cursor_;
    return options;
}

QSize SweepPlotView::sizeHint() const
{
    return plot_size_hint;
}

QSize SweepPlotView::minimumSizeHint() const
{
    return plot_minimum_size;
}

void SweepPlotView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    // Shows one of three states: a hint while there is no table, the plot, or the greyed plot
    // under a request to compute again. In the last two, drawn_ keeps the geometry that painting
    // returns, and mouseMoveEvent looks up rows in it, so it has to match what is on the screen.
    const PlotOptions options = this->options();
    const QRect area(0, 0, options.width, options.height);
    if (!table_) {
        painter.fillRect(area, Qt::white);
        painter.setPen(QColor(110, 110, 110));
        painter.setFont(font());
        painter.drawText(area.adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                         to_qstring(i18n("Noch kein Durchlauf: Größen wählen und „Durchlauf "
                                         "starten“.")));
        drawn_ = {};
    } else if (!stale_) {
        QtCanvas canvas(painter);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawn_ = paint_sweep_plot(*table_, options, canvas);
    } else {
        // The old plot in grey, washed out, under the request to sweep again.
        QImage image(area.size() * devicePixelRatio(), QImage::Format_RGB32);
        // The image has physical pixels but is painted in logical ones: at a ratio of 2, an area
        // of 720 x 440 gets 1440 x 880 pixels, and the geometry kept in drawn_ still fits the
        // mouse positions.
        image.setDevicePixelRatio(devicePixelRatio());
        {
            // The block ends this painter before the image is read and converted below.
            QPainter old(&image);
            old.setRenderHint(QPainter::Antialiasing, true);
            QtCanvas canvas(old);
            drawn_ = paint_sweep_plot(*table_, options, canvas);
        }
        painter.drawImage(area.topLeft(), image.convertToFormat(QImage::Format_Grayscale8));
        // White at an opacity of 150 out of 255: a black line comes out at grey level 150, while
        // white stays white.
        painter.fillRect(area, QColor(255, 255, 255, 150));
        QFont large = font();
        large.setPointSizeF(large.pointSizeF() * 1.6);
        large.setBold(true);
        painter.setFont(large);
        painter.setPen(Qt::black);
        const QString again = to_qstring(i18n("Neu berechnen"));
        const QFontMetrics metrics(large);
        QRect box = metrics.boundingRect(again).adjusted(-16, -10, 16, 10);
        box.moveCenter(area.center());
        painter.fillRect(box, Qt::white);
        // A one pixel pen draws the right and bottom lines just outside the rectangle given, so
        // the frame is made one pixel smaller to stay on the white box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, again);
    }
    // The keyboard's place: the cursor keys move the plot's cursor while it has the focus.
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(1, 1, -1, -1);
        frame.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void SweepPlotView::mouseMoveEvent(QMouseEvent *event)
{
    // Both the event's position and drawn_ are in the widget's logical pixels. The hint shown
    // without a table has no rows to look up.
    if (table_)
        set_cursor(drawn_.nearest_row(static_cast<int>(event->position().x())));
    QWidget::mouseMoveEvent(event);
}

void SweepPlotView::keyPressEvent(QKeyEvent *event)
{
    // Moves the cursor by rows and stops at the ends. Without a cursor the arrows enter from the
    // far side: with 5 rows, Left starts at row 4 and Right at row 0. Keys not used here go to the
    // base class, which leaves them to the parent widget.
    const int rows = table_ ? static_cast<int>(table_->rows.size()) : 0;
    if (rows == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int at = cursor_.value_or(-1);
    switch (event->key()) {
    case Qt::Key_Left:
        set_cursor(at < 0 ? rows - 1 : std::max(at - 1, 0));
        break;
    case Qt::Key_Right:
        set_cursor(at < 0 ? 0 : std::min(at + 1, rows - 1));
        break;
    case Qt::Key_Home:
        set_cursor(0);
        break;
    case Qt::Key_End:
        set_cursor(rows - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------------------------

namespace {

// study_interface recognises the slider by this name, so the constructor has to give it exactly
// this one; otherwise screen readers would get the bare position.
constexpr const char *slider_object_name = "study_slider";

// The study's slider as assistive technology reads it: the value its position stands
// for, in the value's unit ("40 Ohm"), not the position's index; the range's ends as
// its least and greatest value.
class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QSlider *slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // Only the value is replaced; name, description and the rest come from the widget's own
        // properties.
        if (t == QAccessible::Value)
            return study() ? study()->value_text(slider()->value()) : QString();
        return QAccessibleWidget::text(t);
    }
    // The caller gets a bare void pointer and treats it as the interface asked for. With two base
    // classes, the cast has to select the value interface first, because its address differs from
    // that of the whole object.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QVariant currentValue() const override
    {
        // An unusable range leaves no points while the slider still stands at 0. An invalid
        // QVariant then says that there is no value.
        const std::vector<double> &values = points();
        const int at = slider()->value();
        if (at < 0 || at >= static_cast<int>(values.size()))
            return {};
        return values[static_cast<std::size_t>(at)];
    }
    // The point nearest to the value asked for.
    void setCurrentValue(const QVariant &value) override
    {
        // Moving the slider emits valueChanged, so a value set by assistive technology takes the
        // same way through slider_moved as a drag. With the points 10, 20 and 30, a request for 24
        // selects position 1, the value 20. A disabled slider refuses, as it does for the mouse.
        const std::vector<double> &values = points();
        if (values.empty() || !slider()->isEnabled())
            return;
        const double wanted = value.toDouble();
        const auto nearest = std::ranges::min_element(
            values, {}, [wanted](double point) { return std::abs(point - wanted); });
        slider()->setValue(static_cast<int>(nearest - values.begin()));
    }
    [[nodiscard]] QVariant maximumValue() const override
    {
        const std::vector<double> &values = points();
        return values.empty() ? QVariant() : QVariant(std::ranges::max(values));
    }
    [[nodiscard]] QVariant minimumValue() const override
    {
        const std::vector<double> &values = points();
        return values.empty() ? QVariant() : QVariant(std::ranges::min(values));
    }
    // The closest two points lie this far apart (a logarithmic range's are uneven).
    [[nodiscard]] QVariant minimumStepSize() const override
    {
        // For the points 1, 10 and 100 the gaps are 9 and 90, and the step reported is 9. A single
        // point has no gap and gives no step.
        const std::vector<double> &values = points();
        if (values.size() < 2)
            return {};
        double step = std::abs(values[1] - values[0]);
        for (std::size_t k = 2; k < values.size(); ++k)
            step = std::min(step, std::abs(values[k] - values[k - 1]));
        return step;
    }

private:
    [[nodiscard]] QSlider *slider() const { return static_cast<QSlider *>(widget()); }
    [[nodiscard]] const StudyWindow *study() const
    {
        // Null while the slider is not inside a study window, as in the constructor before the
        // layouts have taken it; callers check for that.
        return dynamic_cast<const StudyWindow *>(widget()->window());
    }
    [[nodiscard]] const std::vector<double> &points() const
    {
        // points() returns a reference, so the empty case needs a vector that outlives the call.
        static const std::vector<double> none;
        return study() ? study()->slider_values() : none;
    }
};

// The slider read in its unit, and the plot as what it is, a chart.
QAccessibleInterface *study_interface(const QString & /*class_name*/, QObject *object)
{
    // Qt asks the installed factories for an interface to each object; returning null leaves the
    // object to the others, so the remaining widgets keep Qt's own interfaces.
    if (auto *slider = qobject_cast<QSlider *>(object);
        slider && slider->objectName() == QLatin1String(slider_object_name))
        return new SliderAccessible(slider);
    if (auto *plot = dynamic_cast<SweepPlotView *>(object))
        return new QAccessibleWidget(plot, QAccessible::Chart);
    return nullptr;
}

} // namespace

// Every widget made here is owned by its Qt parent once the layouts take it.
// NOLINTBEGIN(cppcoreguidelines-owning-memory)
StudyWindow::StudyWindow(MainWindow &main)
    : QWidget(&main, Qt::Window), main_(main), start_up_(start_up_calculator()),
      value_group_(new QGroupBox), path_label_(new QLabel), path_box_(new QComboBox),
      from_label_(new QLabel), from_edit_(new QLineEdit), to_label_(new QLabel),
      to_edit_(new QLineEdit), points_label_(new QLabel), points_box_(new QSpinBox),
      log_box_(new QCheckBox), range_note_(new QLabel), slider_label_(new QLabel),
      slider_(new QSlider(Qt::Horizontal)), slider_value_(new QLabel), point_note_(new QLabel),
      sweep_group_(new QGroupBox), quantity_list_(new QListWidget), plot_note_(new QLabel),
      run_button_(new QPushButton), sweep_note_(new QLabel), plot_(new SweepPlotView),
      png_button_(new QPushButton), svg_button_(new QPushButton), csv_button_(new QPushButton)
{
    setObjectName(QStringLiteral("study_window"));
    // Before the slider is named and the plot made: their interfaces are made when
    // first asked for.
    static const bool read_as_they_are = [] {
        QAccessible::installFactory(&study_interface);
        return true;
    }();
    (void)read_as_they_are;
    const auto name = [](QWidget *widget, const char *object_name) {
        widget->setObjectName(QString::fromLatin1(object_name));
    };
    name(value_group_, "study_value_group");
    name(path_box_, "study_value");
    name(from_edit_, "study_from");
    name(to_edit_, "study_to");
    name(points_box_, "study_points");
    name(log_box_, "study_logarithmic");
    name(range_note_, "study_range_note");
    name(slider_, slider_object_name);
    name(slider_value_, "study_slider_value");
    name(point_note_, "study_point_note");
    name(sweep_group_, "study_sweep_group");
    name(quantity_list_, "study_quantities");
    name(plot_note_, "study_plot_note");
    name(run_button_, "study_run");
    name(sweep_note_, "study_sweep_note");
    name(png_button_, "study_png");
    name(svg_button_, "study_svg");
    name(csv_button_, "study_csv");

    path_box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    path_box_->setMinimumContentsLength(32);
    path_label_->setBuddy(path_box_);
    from_label_->setBuddy(from_edit_);
    to_label_->setBuddy(to_edit_);
    points_label_->setBuddy(points_box_);
    slider_label_->setBuddy(slider_);
    points_box_->setRange(min_sweep_points, max_sweep_points);
    points_box_->setValue(default_sweep_points);
    for (QLabel *note : {range_note_, point_note_, plot_note_, sweep_note_}) {
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Tracking reports each position passed during a drag, not just the one where it ends, so the
    // main window follows the movement.
    slider_->setTracking(true);
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The filter watches for the slider losing the focus, which ends a step made with the keys.
    slider_->installEventFilter(this);
    // Wide enough for a long value, so that the slider beside it does not change its length while
    // the number changes.
    slider_value_->setMinimumWidth(
        QFontMetrics(font()).horizontalAdvance(QStringLiteral("-0.00000e+000 Ohm")));
    for (QPushButton *button : {run_button_, png_button_, svg_button_, csv_button_})
        button->setAutoDefault(false);

    auto *range_grid = new QGridLayout(value_group_);
    range_grid->addWidget(path_label_, 0, 0);
    range_grid->addWidget(path_box_, 0, 1, 1, 6);
    range_grid->addWidget(from_label_, 1, 0);
    range_grid->addWidget(from_edit_, 1, 1);
    range_grid->addWidget(to_label_, 1, 2);
    range_grid->addWidget(to_edit_, 1, 3);
    range_grid->addWidget(points_label_, 1, 4);
    range_grid->addWidget(points_box_, 1, 5);
    range_grid->addWidget(log_box_, 1, 6);
    range_grid->addWidget(range_note_, 2, 1, 1, 6);
    range_grid->addWidget(slider_label_, 3, 0);
    auto *slider_row = new QHBoxLayout;
    slider_row->addWidget(slider_, 1);
    slider_row->addWidget(slider_value_);
    range_grid->addLayout(slider_row, 3, 1, 1, 6);
    range_grid->addWidget(point_note_, 4, 1, 1, 6);
    range_grid->setColumnStretch(1, 1);
    range_grid->setColumnStretch(3, 1);

    auto *sweep_column = new QVBoxLayout(sweep_group_);
    sweep_column->addWidget(quantity_list_, 1);
    sweep_column->addWidget(plot_note_);
    sweep_column->addWidget(run_button_);
    sweep_column->addWidget(sweep_note_);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(sweep_group_);
    splitter->addWidget(plot_);
    // Additional width goes to the plot; the list of quantities keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(png_button_);
    buttons->addWidget(svg_button_);
    buttons->addWidget(csv_button_);

    auto *column = new QVBoxLayout(this);
    column->addWidget(value_group_);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);

    // The reading order: the value and its range, the slider, the sweep, the plot,
    // the exports.
    const std::array<QWidget *, 12> order{path_box_, from_edit_,  to_edit_,       points_box_,
                                          log_box_,  slider_,     quantity_list_, run_button_,
                                          plot_,     png_button_, svg_button_,    csv_button_};
    // setTabOrder needs both widgets in the same window, so this comes after the layouts have
    // given them their parent.
    for (std::size_t k = 1; k < order.size(); ++k)
        setTabOrder(order[k - 1], order[k]);

    connect(path_box_, &QComboBox::currentIndexChanged, this, [this] { path_chosen(); });
    // textEdited reports typing but not setText, so path_chosen can fill both fields and then call
    // range_changed once itself.
    connect(from_edit_, &QLineEdit::textEdited, this, [this] { range_changed(); });
    connect(to_edit_, &QLineEdit::textEdited, this, [this] { range_changed(); });
    connect(points_box_, &QSpinBox::valueChanged, this, [this] { range_changed(); });
    connect(log_box_, &QCheckBox::toggled, this, [this] { range_changed(); });
    connect(slider_, &QSlider::valueChanged, this, &StudyWindow::slider_moved);
    // A drag starts a step of its own and ends it when the slider is let go.
    connect(slider_, &QSlider::sliderPressed, this, &StudyWindow::end_gesture);
    connect(slider_, &QSlider::sliderReleased, this, &StudyWindow::end_gesture);
    // itemChanged also fires when the program changes a label or a tick. The functions that do so
    // block the list's signals; otherwise their changes would count as the user's choice and the
    // defaults would stop following the circuit.
    connect(quantity_list_, &QListWidget::itemChanged, this, [this] {
        quantities_chosen_ = true;
        quantities_changed();
    });
    connect(run_button_, &QPushButton::clicked, this, [this] { run_sweep(); });
    connect(png_button_, &QPushButton::clicked, this, &StudyWindow::save_png);
    connect(svg_button_, &QPushButton::clicked, this, &StudyWindow::save_svg);
    connect(csv_button_, &QPushButton::clicked, this, &StudyWindow::save_csv);
    // A window manager activates a window just shown once it is mapped, after the
    // event that showed it.
    constexpr int mapped_after = 300; // ms
    front_timer_.setSingleShot(true);
    front_timer_.setInterval(mapped_after);
    connect(&front_timer_, &QTimer::timeout, this, [this] {
        raise();
        activateWindow();
    });

    auto *close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close_key->setContext(Qt::WindowShortcut);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);

    // The list must be filled before its items can be ticked. check_quantities is called rather
    // than choose_quantities, so quantities_chosen_ stays false and the ticks go on following the
    // circuit. retranslate comes last: it also fills the list of values, the range and the slider.
    fill_quantities();
    check_quantities(default_quantities(main_.form().circuit()));
    retranslate();
    // The window opens on its first control.
    path_box_->setFocus();
    resize(1100, 760);
}
// NOLINTEND(cppcoreguidelines-owning-memory)

void StudyWindow::retranslate()
{
    setWindowTitle(to_qstring(i18n("Parameterstudie")));
    value_group_->setTitle(to_qstring(i18n("Eingabewert")));
    path_label_->setText(to_qstring(i18n("&Wert:")));
    from_label_->setText(to_qstring(i18n("v&on:")));
    to_label_->setText(to_qstring(i18n("&bis:")));
    points_label_->setText(to_qstring(i18n("&Punkte:")));
    log_box_->setText(to_qstring(i18n("&logarithmisch")));
    slider_label_->setText(to_qstring(i18n("&Schieberegler:")));
    sweep_group_->setTitle(to_qstring(i18n("Durchlauf")));
    run_button_->setText(to_qstring(i18n("&Durchlauf starten")));
    png_button_->setText(to_qstring(i18n("Als PNG speichern ...")));
    svg_button_->setText(to_qstring(i18n("Als SVG speichern ...")));
    csv_button_->setText(to_qstring(i18n("Tabelle als CSV speichern ...")));

    path_box_->setAccessibleName(to_qstring(i18n("Veränderter Eingabewert")));
    from_edit_->setAccessibleName(to_qstring(i18n("Bereich von")));
    to_edit_->setAccessibleName(to_qstring(i18n("Bereich bis")));
    const QString prefixes = to_qstring(
        i18n("Eine Zahl wie 4.7E3 oder 0,1, auch mit SI-Vorsatz: 100n, 2.2m, 1.5k oder 4k7 "
             "für 4,7k (p, n, µ oder u, m, k, M, G; m ist milli, M ist Mega)."));
    for (QLineEdit *end : {from_edit_, to_edit_}) {
        end->setToolTip(prefixes);
        end->setAccessibleDescription(prefixes);
    }
    points_box_->setAccessibleName(to_qstring(i18n("Zahl der Punkte")));
    log_box_->setAccessibleName(to_qstring(i18n("Logarithmisch")));
    slider_->setAccessibleDescription(to_qstring(i18n("Schieberegler über den Bereich")));
    // The notes are read as what they say; what they are about is their description.
    slider_value_->setAccessibleDescription(to_qstring(i18n("Wert am Schieberegler")));
    range_note_->setAccessibleDescription(to_qstring(i18n("Hinweis zum Bereich")));
    point_note_->setAccessibleDescription(to_qstring(i18n("Hinweis zum Punkt des Schiebereglers")));
    quantity_list_->setAccessibleName(to_qstring(i18n("Größen des Durchlaufs")));
    plot_note_->setAccessibleDescription(to_qstring(i18n("Hinweis zu den Größen")));
    run_button_->setAccessibleName(to_qstring(i18n("Durchlauf starten")));
    sweep_note_->setAccessibleDescription(to_qstring(i18n("Hinweis zum Durchlauf")));
    plot_->retranslate();
    png_button_->setAccessibleName(to_qstring(i18n("Diagramm als PNG speichern")));
    svg_button_->setAccessibleName(to_qstring(i18n("Diagramm als SVG speichern")));
    csv_button_->setAccessibleName(to_qstring(i18n("Tabelle als CSV speichern")));

    // The labels of the choices, the notes and the plot in the language in use.
    label_quantities();
    // The notes hold finished sentences, so they are not translated in place but cleared and built
    // again by the calls below. A note on a refused slider point is not rebuilt and goes; the one
    // asking for both consumers comes back through update_controls.
    show_note(*point_note_, {});
    fill_paths();
    name_slider();
    range_changed();
    quantities_changed();
    // The plot's texts come from the core in the language in use.
    plot_->update();
    update_sweep_note();
    update_controls();
}

// "3 Punkte zurückgewiesen" with the first one's value and reason, below the button.
void StudyWindow::update_sweep_note()
{
    // Also removes the reason a refused run_sweep left here. A row with an empty refusal was
    // computed; the others are counted, and the first of them in table order supplies the value
    // and reason. Two refused rows, the first at 5, read "2 Punkte zurückgewiesen, zuerst bei 5:
    // ...".
    show_note(*sweep_note_, {});
    if (!table_)
        return;
    int refused = 0;
    const SweepRow *first = nullptr;
    for (const SweepRow &row : table_->rows) {
        if (row.refusal.empty())
            continue;
        ++refused;
        if (!first)
            first = &row;
    }
    if (!first)
        return;
    show_note(*sweep_note_,
              to_qstring(fill_in(
                  refused == 1 ? i18n("1 Punkt zurückgewiesen, bei %2: %3")
                               : i18n("%1 Punkte zurückgewiesen, zuerst bei %2: %3"),
                  {std::to_string(refused), readable(first->value), one_line(first->refusal)})));
}

// The user role of each item holds the quantity's machine name, by which the choice is read and
// set. The visible text is a label that changes with the language and must not serve as a key.
void StudyWindow::fill_quantities()
{
    const QSignalBlocker quiet(quantity_list_);
    quantity_list_->clear();
    for (const std::string &name : plottable_quantities()) {
        auto *item = new QListWidgetItem(quantity_list_);
        item->setData(Qt::UserRole, to_qstring(name));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    label_quantities();
}

// Each quantity by its label in the language in use, its machine name (as --select
// and the CSV header write it) in the tooltip; the list as wide as its widest label.
void StudyWindow::label_quantities()
{
    // New texts and tooltips emit itemChanged too, which would be taken for a choice by the user.
    const QSignalBlocker quiet(quantity_list_);
    for (int k = 0; k < quantity_list_->count(); ++k) {
        QListWidgetItem *item = quantity_list_->item(k);
        const QString name = item->data(Qt::UserRole).toString();
        const QString label = to_qstring(quantity_label(name.toStdString()));
        item->setText(label);
        item->setToolTip(label + QLatin1Char('\n') + name);
    }
    // The widest row with its check box, the scroll bar and the frame.
    quantity_list_->setMinimumWidth(quantity_list_->sizeHintForColumn(0) +
                                    quantity_list_->verticalScrollBar()->sizeHint().width() +
                                    2 * quantity_list_->frameWidth());
}

// The slider is named after the value it moves.
void StudyWindow::name_slider()
{
    const std::string path = chosen_path();
    const nlohmann::json document = circuit_json(main_.form().calculator());
    slider_->setAccessibleName(path.empty() ? to_qstring(i18n("Schieberegler"))
                                            : to_qstring(fill_in(i18n("Schieberegler für %1"),
                                                                 {number_label(document, path)})));
}

// The text assistive technology reads for a slider position. A position without a point, as after
// an unusable range, gives an empty text.
QString StudyWindow::value_text(int position) const
{
    if (position < 0 || position >= static_cast<int>(slider_values_.size()))
        return {};
    return in_unit(slider_values_[static_cast<std::size_t>(position)]);
}

// "40 Ohm", "30°", "0.85": a value of the chosen number with its unit.
QString StudyWindow::in_unit(double value) const
{
    const std::string unit = number_unit(chosen_path());
    const std::string number = readable(value);
    if (unit.empty())
        return to_qstring(number);
    return to_qstring(unit == "°" ? number + unit : number + ' ' + unit);
}

// A deliberate choice: from now on circuit_changed no longer replaces the ticks with the circuit's
// defaults.
void StudyWindow::choose_quantities(const std::vector<std::string> &names)
{
    quantities_chosen_ = true;
    check_quantities(names);
}

// Makes the ticks match `names` exactly: an item not named loses its tick, and a name not in the
// list has no effect. Signals are blocked during the loop, so quantities_changed runs once at the
// end instead of once per item, and quantities_chosen_ stays as it was.
void StudyWindow::check_quantities(const std::vector<std::string> &names)
{
    QListWidgetItem *first_chosen = nullptr;
    {
        const QSignalBlocker quiet(quantity_list_);
        for (int k = 0; k < quantity_list_->count(); ++k) {
            QListWidgetItem *item = quantity_list_->item(k);
            const std::string name = item->data(Qt::UserRole).toString().toStdString();
            const bool chosen = std::ranges::find(names, name) != names.end();
            item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
            if (chosen && first_chosen == nullptr)
                first_chosen = item;
        }
    }
    // The list is long: the chosen ones are shown, and the keyboard starts there.
    if (first_chosen != nullptr) {
        quantity_list_->setCurrentItem(first_chosen);
        quantity_list_->scrollToItem(first_chosen, QAbstractItemView::PositionAtTop);
    }
    quantities_changed();
}

// The names come in the order of the list, not in the order they were ticked. update_stale relies
// on that when it compares them with the names of the last sweep as a sequence.
std::vector<std::string> StudyWindow::chosen_quantities() const
{
    std::vector<std::string> names;
    for (int k = 0; k < quantity_list_->count(); ++k) {
        const QListWidgetItem *item = quantity_list_->item(k);
        if (item->checkState() == Qt::Checked)
            names.push_back(item->data(Qt::UserRole).toString().toStdString());
    }
    return names;
}

Selection StudyWindow::selection() const
{
    Selection chosen;
    for (const std::string &name : chosen_quantities())
        if (std::optional<SelectedQuantity> quantity = quantity_named(name))
            chosen.push_back(std::move(*quantity));
    return chosen;
}

// Called after each change of the ticks, whether by the user or the program. An empty text from
// plot_problem means that the choice can be drawn, and show_note then hides the note.
void StudyWindow::quantities_changed()
{
    const Selection chosen = selection();
    show_note(*plot_note_, chosen.empty() ? to_qstring(i18n("Keine Größe gewählt."))
                                          : to_qstring(plot_problem(chosen)));
    update_stale();
    update_controls();
}

// The circuit with the number at `path` blanked, for comparison. If a resistance was swept and the
// slider moves it from 40 to 50, both documents hold null there and compare equal; a change to
// another number still shows as a difference. The document is a fresh copy, so the circuit itself
// is not touched.
nlohmann::json StudyWindow::circuit_apart_from(std::string_view path) const
{
    nlohmann::json document = circuit_json(main_.form().calculator());
    if (nlohmann::json *number = number_at(document, path))
        *number = nullptr;
    return document;
}

// Compares the present choices with those the table was made from: path, range, quantities and the
// rest of the circuit. A range that cannot be read counts as different. The circuit is blanked at
// the table's path, not at the one now chosen, because swept_circuit_ was blanked there.
void StudyWindow::update_stale()
{
    if (!table_) {
        plot_->set_stale(false);
        return;
    }
    std::vector<std::string> names;
    names.reserve(table_->selection.size());
    for (const SelectedQuantity &quantity : table_->selection)
        names.push_back(quantity.name);
    const std::optional<SweepRange> r = range();
    const SweepRange &swept = table_->plan.range;
    const bool same_range = r && r->from == swept.from && r->to == swept.to &&
                            r->points == swept.points && r->logarithmic == swept.logarithmic;
    plot_->set_stale(chosen_path() != table_->plan.path || !same_range ||
                     chosen_quantities() != names ||
                     circuit_apart_from(table_->plan.path) != swept_circuit_);
}

std::vector<std::string> StudyWindow::paths() const
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(path_box_->count()));
    for (int k = 0; k < path_box_->count(); ++k)
        out.push_back(path_box_->itemData(k).toString().toStdString());
    return out;
}

std::string StudyWindow::chosen_path() const
{
    return path_box_->currentData().toString().toStdString();
}

// Returns false for a path the list does not offer. Setting the index already current emits no
// signal, so path_chosen is called directly then; choosing the same value again thus also brings
// back its default range.
bool StudyWindow::choose_path(std::string_view path)
{
    const int index = path_box_->findData(to_qstring(path));
    if (index < 0)
        return false;
    if (index == path_box_->currentIndex())
        path_chosen();
    else
        path_box_->setCurrentIndex(index);
    return true;
}

// Rebuilds the list from the circuit and keeps the chosen path if it is still offered, along with
// the range typed for it. Otherwise the first path is taken and path_chosen gives it a new range.
// That call can come back here through range_changed and circuit_changed; the path just selected
// is then found again and the nested call returns early.
void StudyWindow::fill_paths()
{
    const nlohmann::json document = circuit_json(main_.form().calculator());
    const std::vector<std::string> found = number_paths(document);
    const std::string chosen = chosen_path();
    {
        // Clearing and filling the box changes its index, which would start path_chosen for
        // entries the user never picked.
        const QSignalBlocker quiet(path_box_);
        path_box_->clear();
        for (const std::string &path : found) {
            path_box_->addItem(to_qstring(number_label(document, path)), to_qstring(path));
            path_box_->setItemData(path_box_->count() - 1, to_qstring(path), Qt::ToolTipRole);
        }
        const int kept = path_box_->findData(to_qstring(chosen));
        path_box_->setCurrentIndex(kept >= 0 ? kept : (found.empty() ? -1 : 0));
        if (kept >= 0)
            return;
    }
    // The value chosen is gone (or none was chosen yet): the first one, its range anew.
    path_chosen();
}

// Read from the circuit each time, never cached. No value comes back when the path leads nowhere
// or to something that is not a number.
std::optional<double> StudyWindow::current_value() const
{
    const nlohmann::json document = circuit_json(main_.form().calculator());
    const nlohmann::json *number = number_at(document, chosen_path());
    if (!number || !number->is_number())
        return std::nullopt;
    return number->get<double>();
}

// Gives the newly chosen value a default range around what the circuit holds now. Without a number
// there, both fields are emptied, which makes the range unusable and leaves the slider without
// points. range_changed comes last, since it reads the fields filled here.
void StudyWindow::path_chosen()
{
    end_gesture();
    const std::optional<double> value = current_value();
    if (value) {
        const SweepRange range = default_range(chosen_path(), *value);
        from_edit_->setText(to_qstring(shortest(range.from)));
        to_edit_->setText(to_qstring(shortest(range.to)));
    } else {
        from_edit_->clear();
        to_edit_->clear();
    }
    show_note(*point_note_, {});
    name_slider();
    range_changed();
}

// The one gate for the range: both ends must be readable and range_problem must have no objection.
// Slider, sweep and stale check go through it, so none of them works with a range it would refuse.
std::optional<SweepRange> StudyWindow::range() const
{
    const std::optional<double> from = read_end(*from_edit_);
    const std::optional<double> to = read_end(*to_edit_);
    if (!from || !to)
        return std::nullopt;
    SweepRange r{*from, *to, points_box_->value(), log_box_->isChecked()};
    if (!range_problem(r).empty())
        return std::nullopt;
    return r;
}

// Makes the same checks as range() in the same order, to put its refusal into words. An unreadable
// start is named before an unreadable end, and range_problem is asked only once both numbers
// exist.
QString StudyWindow::range_reason() const
{
    const std::optional<double> from = read_end(*from_edit_);
    const std::optional<double> to = read_end(*to_edit_);
    if (!from)
        return to_qstring(i18n("„von“ ist keine zulässige Zahl."));
    if (!to)
        return to_qstring(i18n("„bis“ ist keine zulässige Zahl."));
    return to_qstring(range_problem({*from, *to, points_box_->value(), log_box_->isChecked()}));
}

QString StudyWindow::range_note() const
{
    return range_note_->text();
}

QString StudyWindow::point_note() const
{
    return point_note_->text();
}

QString StudyWindow::sweep_note() const
{
    return sweep_note_->text();
}

// Rebuilds the slider's points from the range fields. An unusable range leaves no points and puts
// its reason into the note, where run_sweep picks it up later.
void StudyWindow::range_changed()
{
    end_gesture();
    const std::optional<SweepRange> r = range();
    if (r) {
        show_note(*range_note_, {});
        slider_values_ = sweep_values(*r);
    } else {
        slider_values_.clear();
        show_note(*range_note_, chosen_path().empty() ? QString() : range_reason());
    }
    {
        // A shorter range can push the slider to a new position; unblocked, that would apply a
        // point to the circuit that nobody asked for. circuit_changed below puts the slider in its
        // place.
        const QSignalBlocker quiet(slider_);
        // Positions are indices into slider_values_: 5 points give 0 to 4, and none give 0 to 0. A
        // page is a tenth of the points but at least one: 61 points give 6, and 5 points give 1.
        slider_->setRange(0, std::max(static_cast<int>(slider_values_.size()) - 1, 0));
        slider_->setPageStep(std::max(static_cast<int>(slider_values_.size()) / 10, 1));
    }
    update_stale();
    circuit_changed();
}

// Closes the present series of slider moves. The next move commits typed text, takes a new base_
// and passes its first point with joins_ false, so that it does not join the previous step.
void StudyWindow::end_gesture()
{
    gesture_ = false;
    joins_ = false;
}

// Shows the circuit with the chosen number set to this position's value. The first move of a
// gesture takes the snapshot base_, and each point is computed from it rather than from the point
// before. The applying_ check keeps a slider change caused by the work below from starting another
// point.
void StudyWindow::slider_moved(int position)
{
    if (applying_ || position < 0 || position >= static_cast<int>(slider_values_.size()))
        return;
    const double value = slider_values_[static_cast<std::size_t>(position)];
    slider_value_->setText(value_text(position));
    TForm1 &form = main_.form();
    if (!gesture_) {
        // A point replaces the whole circuit: text typed into a field of the main
        // window and not yet committed is committed first, as saving does, so that
        // it is neither lost nor left behind.
        applying_ = true;
        // Committing may change the circuit and report back here; applying_ keeps circuit_changed
        // from treating that as a foreign change. If a field refuses its text, gesture_ stays
        // false, nothing is applied and the next move tries again.
        const bool committed = main_.commit_typed_fields();
        applying_ = false;
        if (!committed) {
            show_note(*point_note_,
                      to_qstring(i18n(
                          "Ein Feld des Hauptfensters hält einen Text, den es nicht annimmt.")));
            return;
        }
        // Taken after the commit, so that the typed values are part of the snapshot.
        base_ = circuit_json(form.calculator());
        gesture_ = true;
        joins_ = false;
    }
    try {
        Calculator point = calculator_at(base_, chosen_path(), value, start_up_);
        // The messages and the refusal flag are read before std::move hands the calculator to the
        // form.
        std::vector<PlausibilityMessage> refusals = point.solution().messages;
        const bool refused = point.solution().refused();
        applying_ = true;
        std::vector<PlausibilityMessage> shown = form.show_study_point(std::move(point), joins_);
        applying_ = false;
        // From the second point on, the moves of a gesture join the step its first point opened.
        joins_ = true;
        // The point's own messages come first; those the form returns serve when it has none. The
        // note shows just the first. A refusal without a message gets a general sentence, so it
        // does not go unnoticed.
        if (refusals.empty())
            refusals = std::move(shown);
        if (!refusals.empty())
            show_note(*point_note_, to_qstring(fill_in(i18n("Zurückgewiesen: %1"),
                                                       {one_line(refusals.front().text)})));
        else if (refused)
            show_note(*point_note_,
                      to_qstring(i18n("Zurückgewiesen: die Plausibilitätsprüfung weist einen "
                                      "Verbraucher zurück.")));
        else
            show_note(*point_note_, {});
    } catch (const CircuitFileError &error) {
        // The exception may have skipped the reset above. Left set, the flag would make the window
        // ignore later slider moves and circuit changes.
        applying_ = false;
        show_note(*point_note_, to_qstring(fill_in(i18n("Der Wert wird nicht angenommen: %1"),
                                                   {one_line(error.what())})));
    }
    main_.refresh_title();
}

// Brings the window in line with the circuit: default quantities, the list of values, the slider's
// place and the controls. range_changed uses it as its last step too, so a new range and a changed
// circuit end in the same state.
void StudyWindow::circuit_changed()
{
    if (applying_)
        return;
    // Another change than the slider's: the next move starts from it.
    end_gesture();
    // Quantities nobody chose follow the circuit, so that each of them has values.
    if (!quantities_chosen_) {
        const std::vector<std::string> defaults = default_quantities(main_.form().circuit());
        // Ticking the defaults scrolls the list to the first of them, so this is left out when
        // they are ticked already.
        if (defaults != chosen_quantities())
            check_quantities(defaults);
    }
    // A hidden window does not rebuild its list at each change of the circuit; showEvent calls
    // this function and makes up for it. An empty list is filled in either case.
    if (isVisible() || path_box_->count() == 0) {
        const std::string chosen = chosen_path();
        fill_paths();
        if (chosen_path() != chosen)
            return; // path_chosen has brought everything up to date
    }
    // The slider stands where the circuit's value lies in the range.
    const std::optional<double> value = current_value();
    if (value && !slider_values_.empty()) {
        // With the points 10, 20 and 30 and a circuit value of 24, the slider goes to position 1,
        // but the text beside it shows 24, the real value. On a tie the lower position stays: 25
        // also gives position 1. Signals are blocked because placing the slider must not apply its
        // point to the circuit.
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < slider_values_.size(); ++k)
            if (std::abs(slider_values_[k] - *value) < std::abs(slider_values_[nearest] - *value))
                nearest = k;
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(nearest));
        slider_value_->setText(in_unit(*value));
    } else {
        slider_value_->clear();
    }
    update_stale();
    update_controls();
}

// Slider and sweep both need entered consumers and a usable range; the sweep also needs quantities
// that can be drawn together. The exports depend on the table alone, so the last sweep can still
// be saved after the circuit has moved on.
void StudyWindow::update_controls()
{
    const bool entered = main_.form().circuit().both_entered();
    const Selection chosen = selection();
    slider_->setEnabled(entered && !slider_values_.empty());
    run_button_->setEnabled(entered && !slider_values_.empty() && !chosen.empty() &&
                            plot_problem(chosen).empty());
    // The note is set here but not cleared, because it may hold the result of a slider move.
    if (!entered)
        show_note(*point_note_,
                  to_qstring(i18n("Vor der Studie müssen beide Verbraucher bearbeitet sein.")));
    const bool swept = table_.has_value();
    png_button_->setEnabled(swept);
    svg_button_->setEnabled(swept);
    csv_button_->setEnabled(swept);
}

bool StudyWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keys on the slider are one step until it loses the focus.
    if (watched == slider_ && event->type() == QEvent::FocusOut)
        end_gesture();
    // The event is only observed: the base class's answer lets the slider handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void StudyWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on the changes that came while the window was hidden.
    circuit_changed();
}

// Returns true when a sweep was made and shown. It tests each condition itself instead of relying
// on the button being disabled, so it can also be called directly. A refusal puts its reason below
// the button and leaves the earlier table and plot in place.
bool StudyWindow::run_sweep()
{
    const std::optional<SweepRange> r = range();
    const Selection chosen = selection();
    const auto refuse = [this](const QString &reason) {
        show_note(*sweep_note_, reason);
        return false;
    };
    if (!r)
        return refuse(range_note_->text());
    if (chosen.empty())
        return refuse(to_qstring(i18n("Keine Größe gewählt.")));
    if (const std::string problem = plot_problem(chosen); !problem.empty())
        return refuse(to_qstring(problem));
    if (!main_.form().circuit().both_entered())
        return refuse(to_qstring(i18n("Vor der Studie müssen beide Verbraucher bearbeitet sein.")));
    try {
        // If this throws, the assignment does not happen and the previous table stays complete,
        // still matching swept_circuit_.
        table_ = kallistor::run_sweep(circuit_json(main_.form().calculator()),
                                      SweepPlan{chosen_path(), *r}, chosen, start_up_);
    } catch (const CircuitFileError &error) {
        return refuse(to_qstring(one_line(error.what())));
    }
    // Renewed together with table_: update_stale compares against both, and one without the other
    // would give a wrong verdict.
    swept_circuit_ = circuit_apart_from(table_->plan.path);
    // The plot keeps this pointer into table_, so each new table has to be announced to it. The
    // call also removes the stale mark and the old cursor.
    plot_->set_table(&*table_);
    update_sweep_note();
    update_controls();
    // Noted before show_phasors changes it: the timer below is needed only if the phasor window
    // has just appeared. Until its first use there may be no such window, hence the test for null.
    const bool shown = main_.phasor_window() && main_.phasor_window()->isVisible();
    if (!shown)
        main_.show_phasors(); // made on first use
    main_.phasor_window()->show_locus(star_point_locus(*table_));
    // The study keeps the front and the focus: the phasor diagram only shows the
    // locus. A window just shown is activated once it is mapped, so the study asks
    // again a moment later.
    if (!shown)
        front_timer_.start();
    return true;
}

void StudyWindow::save_png()
{
    save_as(QStringLiteral("png"), to_qstring(i18n("PNG-Bilder (*.png)")),
            [this](const QString &path, QString &error) { return export_png(path, error); });
}

void StudyWindow::save_svg()
{
    save_as(QStringLiteral("svg"), to_qstring(i18n("SVG-Bilder (*.svg)")),
            [this](const QString &path, QString &error) { return export_svg(path, error); });
}

void StudyWindow::save_csv()
{
    save_as(QStringLiteral("csv"), to_qstring(i18n("CSV-Tabellen (*.csv)")),
            [this](const QString &path, QString &error) { return export_csv(path, error); });
}

// The common way of the three save buttons, which differ in suffix, filter and writer. The writer
// gets the chosen path, returns whether it succeeded and fills in the error text if not.
void StudyWindow::save_as(const QString &suffix, const QString &filter,
                          const std::function<bool(const QString &, QString &)> &write)
{
    save_with_dialog(this, folder_, to_qstring(i18n("Parameterstudie speichern")),
                     QString::fromUtf8(i18nc("Dateiname", "Parameterstudie")), suffix, filter,
                     write);
}

bool StudyWindow::export_png(const QString &path, QString &error) const
{
    if (!table_) {
        error = no_sweep_error();
        return false;
    }
    PlotOptions options = plot_->options();
    // The cursor line is an aid for reading on the screen and stays out of the saved picture; the
    // options are a copy, so the plot keeps its own cursor.
    options.cursor.reset();
    return export_png_picture(
        path, options.width, options.height,
        [&](Canvas &canvas) { paint_sweep_plot(*table_, options, canvas); }, error);
}

bool StudyWindow::export_svg(const QString &path, QString &error) const
{
    if (!table_) {
        error = no_sweep_error();
        return false;
    }
    // Takes the size the plot has in the window, so the SVG and the PNG share one layout.
    PlotOptions options = plot_->options();
    options.cursor.reset();
    SvgCanvas canvas(options.width, options.height);
    paint_sweep_plot(*table_, options, canvas);
    return write_text_file(path, QByteArray::fromStdString(canvas.document()), error);
}

bool StudyWindow::export_csv(const QString &path, QString &error) const
{
    if (!table_) {
        error = no_sweep_error();
        return false;
    }
    std::string text;
    // Written from the stored table without a new computation, so the file holds the numbers of
    // the last sweep even if the plot is marked stale.
    append_sweep_csv(text, *table_);
    return write_text_file(path, QByteArray::fromStdString(text), error);
}

} // namespace kallistor
