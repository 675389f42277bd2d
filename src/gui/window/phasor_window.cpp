/*
 * Shows the phasor diagram of one solved circuit beside a table of its figures, and writes the
 * picture as PNG or SVG. PhasorWindow owns the copies of circuit, solution and locus; PhasorView
 * only holds pointers to them, so every change goes through the window, which then tells the view
 * to repaint. Check boxes feed options_changed, which hands the visible sets to the view, and the
 * view adds its own size. Each paint keeps the arrows it drew, and tooltips are looked up in that
 * list. The exports draw from the same data and options, with a legend and perhaps the table.
 */
#include "window/phasor_window.h"

#include "window/client_export.h"

#include "language/language.h"
#include "painting/svg_canvas.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/message.h"
#include "toolkit/qt_canvas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace kallistor {

namespace {

// Ties a set to the object name of its check box. The position in set_captions decides the place
// in the grid and the tab order, while the value of `set` decides the slot in set_boxes_.
struct SetCaption {
    PhasorSet set;
    const char *object_name;
};

// In the order of the check boxes: the voltage sets, then the current sets. Their
// captions are the sets' names, which the legend of an exported picture repeats.
constexpr std::array<SetCaption, phasor_set_count> set_captions{{
    {PhasorSet::sources, "phasor_set_sources"},
    {PhasorSet::star_points, "phasor_set_star_points"},
    {PhasorSet::consumer_a, "phasor_set_consumer_a"},
    {PhasorSet::consumer_b, "phasor_set_consumer_b"},
    {PhasorSet::line_drops, "phasor_set_line_drops"},
    {PhasorSet::currents, "phasor_set_currents"},
    {PhasorSet::consumer_a_currents, "phasor_set_consumer_a_currents"},
    {PhasorSet::consumer_b_currents, "phasor_set_consumer_b_currents"},
}};
// How many entries at the front of set_captions go into the voltage group, here indices 0 to 4. It
// has to change along with the table, or a box lands in the wrong group.
constexpr int voltage_set_count = 5;

// Also the size PhasorView::options() assumes before the view is laid out, so an export made
// before the window is shown measures its diagram by it.
constexpr QSize view_size_hint(640, 480);
constexpr QSize view_minimum_size(360, 280);

// The widest texts the table holds in practice: its minimum width shows them whole.
constexpr const char *widest_label = "Abweichung der Leiterspannungen";
// Holds characters beyond ASCII, so it is read with fromUtf8 when measured.
constexpr const char *widest_value = "9999.9999 V · exp(-j 179.99° )";

// The rows of branch voltages outside the band of EN 50160, after band_ink's hues.
constexpr QColor band_high_tint(255, 214, 214);
constexpr QColor band_low_tint(208, 228, 255);

// No alpha is passed on, so the result is opaque.
QColor to_qcolor(Color color)
{
    return {color.r, color.g, color.b};
}

// The swatch of a set beside its check box: the set's colour as the window's panels
// show it, crossed by a stroke in the ink its arrows are drawn in.
QIcon set_swatch(PhasorSet set, qreal device_pixel_ratio)
{
    // Side in logical pixels: at a ratio of 2 the pixmap has 32 x 32 device pixels, but the
    // coordinates below still run from 0 to 16.
    constexpr int side = 16; // px
    QPixmap pixmap(QSize(side, side) * device_pixel_ratio);
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(to_qcolor(phasor_ink(set)), 1));
    painter.setBrush(to_qcolor(phasor_set_color(set)));
    // The half-pixel offset puts the 1 px outline on whole pixels: centred on 1.5 it covers 1 to
    // 2, and centred on 14.5 it covers 14 to 15.
    painter.drawRect(QRectF(1.5, 1.5, side - 3, side - 3));
    painter.setPen(QPen(to_qcolor(phasor_ink(set)), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4, side - 4.5), QPointF(side - 4, 4.5));
    painter.end();
    return QIcon(pixmap);
}

// The fixed-pitch font of the table's values, so that their digits line up: the
// metric twin of the report's Courier New, at the size of `base`.
QFont value_font(const QFont &base)
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(base.pointSizeF());
    return font;
}

// Distance from `point` to the shaft as a finite segment, not to the endless line through it. For
// an arrow from (0, 0) to (10, 0) and the point (13.5, 4.5), t comes out as 1.3 and is clamped to
// 1; the nearest point is the tip's centre (10.5, 0.5), and the distance is hypot(3, 4) = 5.
double distance_to_segment(QPointF point, const DrawnPhasor &arrow)
{
    // The half pixel moves each end from the pixel's corner to its centre.
    const QPointF a(arrow.from.x + 0.5, arrow.from.y + 0.5);
    const QPointF b(arrow.to.x + 0.5, arrow.to.y + 0.5);
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // An arrow of no length would divide by zero; t = 0 makes the result the distance to its
    // single point.
    double t = length2 > 0 ? QPointF::dotProduct(point - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// Compares each axis by itself, so points 2 px apart in both x and y still count as the same
// place. phasor_tooltip uses it to find arrows lying on one another despite rounding.
bool near(CanvasPoint p, CanvasPoint q)
{
    constexpr int tolerance = 2; // px
    return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
}

// Reason for a failed export when the window holds no results at all; refused_error is for results
// that are there but cannot be drawn.
QString no_results_error()
{
    return to_qstring(i18n("Es gibt noch kein Zeigerdiagramm: vor der Berechnung müssen beide "
                   "Verbraucher bearbeitet sein."));
}

QString refused_error()
{
    return to_qstring(i18n("Es gibt kein Zeigerdiagramm: die Plausibilitätsprüfung weist einen "
                   "Verbraucher zurück."));
}

} // namespace

// The pointers lead into `drawn` itself, so they hold only as long as that vector lives and is not
// changed. An arrow exactly `reach` away still counts.
std::vector<const DrawnPhasor *> phasors_near(const std::vector<DrawnPhasor> &drawn, QPointF point,
                                              double reach)
{
    struct Candidate {
        double distance;
        std::size_t index;
    };
    // Distances are worked out once and kept with the index, so the sort need not compute them
    // again and can tell which arrow was drawn later.
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const double distance = distance_to_segment(point, drawn[i]);
        if (distance <= reach)
            candidates.push_back({distance, i});
    }
    std::ranges::sort(candidates, [](const Candidate &p, const Candidate &q) {
        if (p.distance != q.distance)
            return p.distance < q.distance;
        // A higher index means drawn later. Since no two indices are equal, the order is fully
        // determined even though the sort is not stable.
        return p.index > q.index;
    });
    std::vector<const DrawnPhasor *> found;
    found.reserve(candidates.size());
    for (const Candidate &c : candidates)
        found.push_back(&drawn[c.index]);
    return found;
}

// Of the arrows within reach, only those sharing both start and tip with the nearest one add a
// line. An arrow that merely crosses it, or lies on it pointing the other way, is left out.
QString phasor_tooltip(const std::vector<DrawnPhasor> &drawn, QPointF point)
{
    const std::vector<const DrawnPhasor *> found = phasors_near(drawn, point);
    if (found.empty())
        return {};
    const DrawnPhasor &nearest = *found.front();
    QString text = to_qstring(nearest.tooltip);
    for (const DrawnPhasor *other : found)
        if (other != &nearest && near(other->from, nearest.from) && near(other->to, nearest.to))
            text += QLatin1Char('\n') + to_qstring(other->tooltip);
    return text;
}

PhasorView::PhasorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phasor_view"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Qt no longer clears the background before a paint event, so whatever paint_on does has to
    // cover the whole area, or old pixels stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keeps the pointers without copying, so both objects must outlive their use here or be replaced
// by another call. The arrows of the last paint are dropped at once: the repaint comes later, and
// until then a tooltip would name values of the old results.
void PhasorView::set_results(const Circuit *circuit, const Solution *solution)
{
    circuit_ = circuit;
    solution_ = circuit ? solution : nullptr;
    drawn_.clear();
    update();
}

void PhasorView::set_options(const PhasorOptions &options)
{
    options_ = options;
    update();
}

void PhasorView::set_locus(const StarPointLocus *locus)
{
    locus_ = locus;
    update();
}

// Width and height are overwritten on each call, so set_options need not supply them. Before the
// first layout they are 640 and 480, from sizeHint().
PhasorOptions PhasorView::options() const
{
    // A view never laid out (its window not yet shown) has no size of its own yet.
    const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : sizeHint();
    PhasorOptions options = options_;
    options.width = size.width();
    options.height = size.height();
    return options;
}

// Returns the arrows in view pixels, the coordinates the mouse position comes in. Without results
// it paints the hint and returns an empty list, so no tooltip can appear. Only paintEvent stores
// the list; painting on another device leaves drawn_ alone.
std::vector<DrawnPhasor> PhasorView::paint_on(QPainter &painter) const
{
    const PhasorOptions options = this->options();
    if (!circuit_ || !solution_) {
        const QRect area(0, 0, options.width, options.height);
        painter.fillRect(area, Qt::white);
        painter.setPen(QColor(110, 110, 110));
        painter.setFont(font());
        painter.drawText(area.adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                         to_qstring(i18n("Keine Ergebnisse: Das Zeigerdiagramm erscheint, "
                                 "sobald beide Verbraucher bearbeitet sind.")));
        return {};
    }
    // The canvas is made before the render hint is set, so the hint holds whatever the canvas sets
    // on the painter when constructed.
    QtCanvas canvas(painter);
    // Slanted arrows are the rule here, not the exception as in the circuit diagram:
    // smoothed, they read as straight lines.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without a locus an empty one is passed.
    return paint_phasor_diagram(*circuit_, *solution_, options, canvas,
                                locus_ ? *locus_ : StarPointLocus{});
}

void PhasorView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    drawn_ = paint_on(painter);
}

// Handles tooltip requests only and leaves other events to QWidget. The text is looked up in the
// arrows of the last paint, so it matches what is on screen.
bool PhasorView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = phasor_tooltip(drawn_, QPointF(help->pos()));
    if (text.isEmpty()) {
        QToolTip::hideText();
        // An ignored tooltip event is offered to the parent widget; returning true says only that
        // it was handled here.
        event->ignore();
        return true;
    }
    // Moving off the arrow's neighbourhood takes the tooltip away.
    const int reach = static_cast<int>(std::ceil(phasor_tooltip_reach));
    // The rectangle is in view coordinates. With a reach of 5 it is 10 x 10 px around the mouse,
    // and Qt hides the tooltip once the mouse leaves it.
    QToolTip::showText(help->globalPos(), text, this,
                       QRect(help->pos() - QPoint(reach, reach), QSize(2 * reach, 2 * reach)));
    return true;
}

QSize PhasorView::sizeHint() const
{
    return view_size_hint;
}

QSize PhasorView::minimumSizeHint() const
{
    return view_minimum_size;
}

// Builds the window in an order that matters: the check boxes first, since retranslate() and
// options_changed() go through all of set_boxes_, then the layouts, then the tab order. It ends by
// giving the view its locus and options and by entering the state without results, which also
// disables the export controls.
PhasorWindow::PhasorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), view_(new PhasorView), table_(new QTableWidget(0, 2)),
      band_note_(new QLabel), table_box_(new QCheckBox), png_button_(new QPushButton), svg_button_(new QPushButton)
{
    setObjectName(QStringLiteral("phasor_window"));

    voltages_ = new QGroupBox;
    currents_ = new QGroupBox;
    voltages_->setObjectName(QStringLiteral("phasor_voltages"));
    currents_->setObjectName(QStringLiteral("phasor_currents"));
    QGroupBox *voltages = voltages_;
    QGroupBox *currents = currents_;
    auto *voltage_grid = new QGridLayout(voltages);
    auto *current_grid = new QGridLayout(currents);
    for (std::size_t i = 0; i < set_captions.size(); ++i) {
        const SetCaption &c = set_captions[i];
        auto *box = new QCheckBox;
        box->setObjectName(QString::fromLatin1(c.object_name));
        // Any scale above 1, such as 1.25, gets the double-size swatch, so the icon is scaled down
        // rather than up.
        box->setIcon(set_swatch(c.set, devicePixelRatioF() > 1 ? 2 : 1));
        // Set before the signal is connected: options_changed reads every box, and those of later
        // rounds are still null.
        box->setChecked(PhasorOptions{}.shows(c.set));
        connect(box, &QCheckBox::toggled, this, &PhasorWindow::options_changed);
        // Two to a row, so that A and B stand side by side; the line currents, of
        // both consumers together, on a row of their own.
        const int k = static_cast<int>(i);
        // Worked through: k = 4, the last voltage set, goes to row 2, column 0; k = 5 to row 0 of
        // the currents; k = 6 and 7 to row 1, columns 0 and 1.
        if (k < voltage_set_count)
            voltage_grid->addWidget(box, k / 2, k % 2);
        else if (k == voltage_set_count)
            current_grid->addWidget(box, 0, 0);
        else
            current_grid->addWidget(box, 1, k - voltage_set_count - 1);
        // Filed by the enum's value, not by the loop index, so the order of set_captions can
        // change without breaking look-ups.
        set_boxes_[static_cast<std::size_t>(c.set)] = box;
    }
    // Columns of equal width, so that the two groups' columns line up.
    for (QGridLayout *grid : {voltage_grid, current_grid}) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }

    table_->setObjectName(QStringLiteral("phasor_table"));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    // Tab leaves the table rather than walking its cells, so the buttons stay in reach.
    table_->setTabKeyNavigation(false);
    table_->setShowGrid(false);
    // With no way to scroll sideways, the minimum width set in retranslate() is what keeps the
    // values from being cut off.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setHighlightSections(false);
    // A group's figures at a glance even in the smallest window.
    {
        const QFontMetrics label_metrics(table_->font());
        constexpr int least_rows = 8;
        // Header, eight rows and the frame on both sides: with a font 16 px high, the rows take 8
        // * (16 + 4) = 160 px.
        table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                                 least_rows * (label_metrics.height() + 4) +
                                 2 * table_->frameWidth());
    }
    // Runs while band_note_ has no parent yet. With no results its text is empty and fill_table
    // hides it; showing it here would open it as a window of its own.
    retranslate();

    auto *side = new QWidget;
    auto *side_column = new QVBoxLayout(side);
    side_column->setContentsMargins(0, 0, 0, 0);
    side_column->addWidget(voltages);
    side_column->addWidget(currents);
    side_column->addWidget(table_, 1);
    band_note_->setObjectName(QStringLiteral("phasor_band_note"));
    band_note_->setWordWrap(true);
    side_column->addWidget(band_note_);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(view_);
    splitter->addWidget(side);
    // The picture takes what the window gains; the side keeps its width unless the
    // splitter is dragged.
    side->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    png_button_->setObjectName(QStringLiteral("phasor_png"));
    svg_button_->setObjectName(QStringLiteral("phasor_svg"));
    png_button_->setAutoDefault(false);
    svg_button_->setAutoDefault(false);
    connect(png_button_, &QPushButton::clicked, this, &PhasorWindow::save_png);
    connect(svg_button_, &QPushButton::clicked, this, &PhasorWindow::save_svg);
    table_box_->setObjectName(QStringLiteral("phasor_with_table"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(table_box_);
    buttons->addWidget(png_button_);
    buttons->addWidget(svg_button_);

    auto *column = new QVBoxLayout(this);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);

    // The tab order follows the reading order: the sets, the table, the buttons.
    QWidget *previous = nullptr;
    // setTabOrder needs both widgets in the same window, so this waits until the layouts have
    // placed them all.
    for (const SetCaption &c : set_captions) {
        QWidget *box = set_boxes_[static_cast<std::size_t>(c.set)];
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    setTabOrder(previous, table_);
    setTabOrder(table_, table_box_);
    setTabOrder(table_box_, png_button_);
    setTabOrder(png_button_, svg_button_);

    auto *close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works whichever control of this window has the focus.
    close_key->setContext(Qt::WindowShortcut);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);

    resize(1200, 760);
    // The view points at the member for good, so show_locus and clear_locus only assign to it and
    // ask for a repaint.
    view_->set_locus(&locus_);
    options_changed();
    clear_results();
}

// May be called again at any time: it sets each text anew and rebuilds the table from the stored
// results, without touching the check boxes or the results.
void PhasorWindow::retranslate()
{
    setWindowTitle(to_qstring(i18n("Zeigerdiagramm")));
    // The drawing in words for those who cannot see it: where its values are read.
    view_->setAccessibleName(to_qstring(i18n("Zeigerdiagramm")));
    view_->setAccessibleDescription(
        to_qstring(i18n("Die Zeiger der Spannungen und Ströme der letzten Rechnung. Ihre Werte "
                        "nennt die Tabelle der symmetrischen Komponenten und Leistungen daneben, "
                        "jeder Zeiger in seinem Tooltip und der Bericht des Hauptfensters.")));
    voltages_->setTitle(to_qstring(i18n("Spannungen")));
    currents_->setTitle(to_qstring(i18n("Ströme")));
    for (const SetCaption &c : set_captions)
        set_boxes_[static_cast<std::size_t>(c.set)]->setText(to_qstring(phasor_set_name(c.set)));
    table_->setHorizontalHeaderLabels({to_qstring(i18n("Größe")), to_qstring(i18n("Wert"))});
    table_->setAccessibleName(to_qstring(i18n("Symmetrische Komponenten und Leistungen")));
    // The table shows its widest texts whole.
    const QFontMetrics label_metrics(table_->font());
    const QFontMetrics value_metrics(value_font(table_->font()));
    constexpr int cell_padding = 20; // px around a cell's text
    // Measured anew for each language and with the fonts the cells use. With a label of 200 px, a
    // value of 220, a frame of 1 and a scroll bar of 16 this gives 200 + 220 + 40 + 2 + 16 = 478
    // px.
    table_->setMinimumWidth(label_metrics.horizontalAdvance(shown(widest_label)) +
                            value_metrics.horizontalAdvance(QString::fromUtf8(widest_value)) +
                            2 * cell_padding + 2 * table_->frameWidth() +
                            table_->verticalScrollBar()->sizeHint().width());
    table_box_->setText(
        to_qstring(i18n("Tabelle der symmetrischen Komponenten und Leistungen beifügen")));
    png_button_->setText(to_qstring(i18n("Als PNG speichern ...")));
    svg_button_->setText(to_qstring(i18n("Als SVG speichern ...")));
    // The table's texts and the picture's come from the results, in the language in use.
    fill_table();
    view_->update();
}

// The copies come first, because the view is given their addresses, and fill_table and
// update_controls read them.
void PhasorWindow::show_results(const Circuit &circuit, const Solution &solution)
{
    circuit_ = circuit;
    solution_ = solution;
    view_->set_results(&*circuit_, &*solution_);
    fill_table();
    update_controls();
}

// The view still holds the addresses of the copies when they are reset, so it has to be told
// within the same call, before any paint event can run.
void PhasorWindow::clear_results()
{
    circuit_.reset();
    solution_.reset();
    view_->set_results(nullptr, nullptr);
    fill_table();
    update_controls();
}

void PhasorWindow::show_locus(const StarPointLocus &locus)
{
    locus_ = locus;
    view_->update();
}

void PhasorWindow::clear_locus()
{
    locus_ = {};
    view_->update();
}

const StarPointLocus &PhasorWindow::locus() const
{
    return locus_;
}

const std::vector<DrawnPhasor> &PhasorWindow::drawn() const
{
    return view_->drawn();
}

PhasorOptions PhasorWindow::options() const
{
    return view_->options();
}

// Starts from fresh options and sets the visibility of each set; the size is left to
// PhasorView::options().
void PhasorWindow::options_changed()
{
    PhasorOptions options;
    for (const SetCaption &c : set_captions)
        options.show(c.set, set_boxes_[static_cast<std::size_t>(c.set)]->isChecked());
    view_->set_options(options);
}

// Only the controls are locked here. export_png and export_svg are public and can be called
// without the buttons, so they check has_diagram() themselves.
void PhasorWindow::update_controls()
{
    table_box_->setEnabled(has_diagram());
    png_button_->setEnabled(has_diagram());
    svg_button_->setEnabled(has_diagram());
}

bool PhasorWindow::has_diagram() const
{
    return solution_ && !solution_->refused();
}

// Rebuilds the table from nothing, so it can run after any change of results or language. A
// refused solution is not turned away here: its rows come from phasor_table like any others.
void PhasorWindow::fill_table()
{
    table_->clearSpans();
    table_->setRowCount(0);
    // Set before the early return, so that clearing the results also empties and hides the note.
    band_note_->setText(solution_ ? to_qstring(band_summary(*solution_)) : QString());
    band_note_->setVisible(!band_note_->text().isEmpty());
    if (!circuit_ || !solution_)
        return;
    QFont title_font = table_->font();
    title_font.setBold(true);
    const QFont fixed = value_font(table_->font());
    // The group titles look like the table's headings, in the desktop's colours for
    // them (a fixed grey would carry a dark palette's white text unreadably).
    const QBrush title_background = table_->palette().button();
    const QBrush title_text = table_->palette().buttonText();

    for (const SequenceTableGroup &group : phasor_table(*circuit_, *solution_)) {
        const int title_row = table_->rowCount();
        table_->insertRow(title_row);
        auto *title = new QTableWidgetItem(to_qstring(group.title));
        // Enabled but not selectable, so a click on a title selects nothing.
        title->setFlags(Qt::ItemIsEnabled);
        title->setFont(title_font);
        title->setBackground(title_background);
        title->setForeground(title_text);
        table_->setItem(title_row, 0, title);
        // The title's one item in column 0 stretches over both columns.
        table_->setSpan(title_row, 0, 1, 2);
        for (const SequenceTableRow &row : group.rows) {
            const int r = table_->rowCount();
            table_->insertRow(r);
            auto *label = new QTableWidgetItem(to_qstring(row.label));
            label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            auto *value = new QTableWidgetItem(to_qstring(row.value));
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            value->setFont(fixed);
            // Any verdict other than `ok` and `high` gets the low tint, so a new verdict would
            // need a case of its own.
            if (row.band != BandVerdict::ok) {
                // A tint with dark text, legible in a light and a dark palette alike.
                const QBrush tint(row.band == BandVerdict::high ? band_high_tint : band_low_tint);
                for (QTableWidgetItem *item : {label, value}) {
                    item->setBackground(tint);
                    item->setForeground(QBrush(Qt::black));
                    item->setToolTip(to_qstring(row.note));
                }
            }
            table_->setItem(r, 0, label);
            table_->setItem(r, 1, value);
        }
    }
    // Done last, since the heights depend on the texts and fonts of the items.
    table_->resizeRowsToContents();
}

void PhasorWindow::save_png()
{
    save_as(QStringLiteral("png"), to_qstring(i18n("PNG-Bilder (*.png)")));
}

void PhasorWindow::save_svg()
{
    save_as(QStringLiteral("svg"), to_qstring(i18n("SVG-Bilder (*.svg)")));
}

// `suffix` picks both the file type and the exporter; anything but "png" is written as SVG. The
// callback holds it by reference, so it must run before this method returns.
void PhasorWindow::save_as(const QString &suffix, const QString &filter)
{
    save_with_dialog(this, folder_, to_qstring(i18n("Zeigerdiagramm speichern")),
                     QString::fromUtf8(i18nc("Dateiname", "Zeigerdiagramm")), suffix, filter,
                     [this, &suffix](const QString &path, QString &error) {
                         return suffix == QLatin1String("png") ? export_png(path, error)
                                                               : export_svg(path, error);
                     });
}

// Circuit and solution are set and reset together, so has_results() without has_diagram() means a
// refused solution; that decides which reason is given.
bool PhasorWindow::export_png(const QString &path, QString &error)
{
    if (!has_diagram()) {
        error = has_results() ? refused_error() : no_results_error();
        return false;
    }
    // Options and the table's tick are read once and used for both measuring and painting, so the
    // picture fits the size reserved for it.
    const PhasorOptions options = view_->options();
    const bool with_table = table_box_->isChecked();
    const PictureSize size = phasor_picture_size(options, with_table);
    return export_png_picture(
        path, size.width, size.height,
        [&](Canvas &canvas) {
            paint_phasor_picture(*circuit_, *solution_, options, with_table, canvas, locus_);
        },
        error);
}

bool PhasorWindow::export_svg(const QString &path, QString &error)
{
    if (!has_diagram()) {
        error = has_results() ? refused_error() : no_results_error();
        return false;
    }
    const PhasorOptions options = view_->options();
    const bool with_table = table_box_->isChecked();
    const PictureSize size = phasor_picture_size(options, with_table);
    SvgCanvas canvas(size.width, size.height);
    // All painting has to be done before document() is taken for the file.
    paint_phasor_picture(*circuit_, *solution_, options, with_table, canvas, locus_);
    return write_text_file(path, QByteArray::fromStdString(canvas.document()), error);
}

} // namespace kallistor
