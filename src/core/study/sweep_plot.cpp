#include "study/sweep_plot.h"

#include "language/language.h"
#include "painting/svg_canvas.h"
#include "study/quantity_labels.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace kallistor {

namespace {

// Distinct colours that stay legible as 2 px lines on white (the "tab10" set of
// scientific plotting); a curve past the tenth takes the colours again.
constexpr std::array<Color, 10> curve_colors{{
    {31, 119, 180},
    {255, 127, 14},
    {44, 160, 44},
    {214, 39, 40},
    {148, 103, 189},
    {140, 86, 75},
    {227, 119, 194},
    {127, 127, 127},
    {188, 189, 34},
    {23, 190, 207},
}};
constexpr Color grid_color{225, 225, 225};
constexpr Color cursor_color{96, 96, 96};

constexpr int text_height = 13;   // px, a line of the 11 px font
constexpr int tick_length = 5;    // px
constexpr int legend_sample = 18; // px, the line before a curve's name
constexpr int dot_radius = 2;     // px, a point with no neighbour to join

// The texts of the plot are in the canvas font, "Arial".
int text_width(std::string_view text)
{
    return svg_text_width("Arial", text);
}

std::string chars(double value, std::chars_format format, int precision)
{
    std::array<char, 48> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    return {buffer.data(), written.ptr};
}

// A value read off the plot: six significant digits are plenty for the eye.
std::string reading_text(double value)
{
    return chars(value == 0 ? 0.0 : value, std::chars_format::general, 6);
}

constexpr double largest_number = std::numeric_limits<double>::max();

// Whether high - low overflows (-1e308 ... 1e308): then the halves are subtracted.
bool halved(double low, double high)
{
    return !std::isfinite(high - low);
}

// The step of about (high - low) / `count`: 1, 2 or 5 times a power of ten; for an
// angle (degrees) from 30 up, 30, 45, 90, 180 or those times 360.
double nice_step(double low, double high, int count, bool angle)
{
    const double parts = std::max(count, 1);
    const double raw = halved(low, high) ? (high / 2 - low / 2) / parts * 2 : (high - low) / parts;
    if (!(raw > 0))
        return 0;
    if (angle && raw > 10) {
        for (const double step : {30.0, 45.0, 90.0, 180.0})
            if (step >= raw * (1 - 1e-9))
                return step;
        return 360 * nice_step(0, raw / 360, 1, false);
    }
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * decade >= raw * (1 - 1e-9))
            return std::min(factor * decade, largest_number);
    return raw; // a power of ten below the smallest double
}

// The one form of all numbers of a linear axis with ticks at multiples of `step`: as
// many decimals as the step has; the exponent form with as many digits as the step
// has below the largest number ("1.5e+06") where the numbers reach a million or all
// stay below a thousandth.
struct TickFormat {
    std::chars_format format = std::chars_format::fixed;
    int precision = 0;
};

TickFormat tick_format(double step, double largest)
{
    const auto digits = [](double value) {
        return static_cast<int>(std::floor(std::log10(value) + 1e-9));
    };
    const int step_digits = digits(step);
    if (largest >= 1e6 || largest < 1e-3)
        return {std::chars_format::scientific, std::max(0, digits(largest) - step_digits)};
    return {std::chars_format::fixed, std::max(0, -step_digits)};
}

std::string tick_text(double value, double step, const TickFormat &format)
{
    if (std::fabs(value) < step * 1e-6)
        value = 0;
    return chars(value, format.format, format.precision);
}

// The numbers of a logarithmic axis, 1, 2 or 5 times powers of ten: all in the plain
// form where they lie between 0.0001 and 100000, otherwise all in the exponent form.
std::vector<std::string> log_tick_texts(const std::vector<double> &values)
{
    const bool plain = std::ranges::all_of(
        values, [](double value) { return std::fabs(value) >= 1e-4 && std::fabs(value) < 1e5; });
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const double value : values)
        texts.push_back(plain ? shortest_number_text(value)
                              : chars(value, std::chars_format::scientific, 0));
    return texts;
}

struct Tick {
    double value = 0;
    std::string text;
};

// Where `value` lies on `axis`, 0 at `from` and 1 at `to`.
double fraction(const PlotAxis &axis, double value)
{
    if (axis.logarithmic) {
        const double low = std::log10(std::fabs(axis.from));
        return (std::log10(std::fabs(value)) - low) / (std::log10(std::fabs(axis.to)) - low);
    }
    if (halved(axis.from, axis.to))
        return (value / 2 - axis.from / 2) / (axis.to / 2 - axis.from / 2);
    return (value - axis.from) / (axis.to - axis.from);
}

bool is_angle(const PlotAxis &axis)
{
    return axis.unit == "°";
}

// More ticks than any axis holds: the loop ends even where a step is lost in rounding.
constexpr std::size_t max_ticks = 100;

std::vector<Tick> linear_ticks(const PlotAxis &axis, int count)
{
    std::vector<Tick> ticks;
    const double step = nice_step(axis.from, axis.to, count, is_angle(axis));
    if (!(step > 0)) // a span below the smallest step a double holds
        return ticks;
    const TickFormat format = tick_format(step, std::max(std::fabs(axis.from), std::fabs(axis.to)));
    // Counted in steps: a tick's value near the largest double must not overflow.
    const double first = std::ceil(axis.from / step - 1e-9);
    const double last = std::floor(axis.to / step + 1e-9);
    for (double k = first; k <= last && ticks.size() < max_ticks; ++k)
        ticks.push_back({k * step, tick_text(k * step, step, format)});
    return ticks;
}

// Ticks at the powers of ten inside the axis; where at most three fall inside, at 2
// and 5 times them as well; where more than ten, at every second, third ... one.
std::vector<Tick> log_ticks(const PlotAxis &axis)
{
    const double sign = axis.from < 0 ? -1 : 1;
    const double a = std::log10(std::fabs(axis.from));
    const double b = std::log10(std::fabs(axis.to));
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    const auto inside = [&](double exponent) {
        return exponent >= low - 1e-9 && exponent <= high + 1e-9;
    };
    std::vector<double> values;
    const int first = static_cast<int>(std::floor(low)) - 1;
    const int last = static_cast<int>(std::ceil(high)) + 1;
    int decades = 0;
    for (int k = first; k <= last; ++k)
        decades += inside(k) ? 1 : 0;
    const bool with_multiples = decades <= 3;
    const int every = decades > 10 ? (decades + 9) / 10 : 1;
    for (int k = first; k <= last; ++k) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            if (factor != 1 && !with_multiples)
                continue;
            if (factor == 1 && k % every != 0)
                continue;
            const double size = factor * std::pow(10.0, k);
            if (std::isfinite(size) && size > 0 && inside(std::log10(size)))
                values.push_back(sign * size);
        }
    }
    const std::vector<std::string> texts = log_tick_texts(values);
    std::vector<Tick> ticks;
    ticks.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ticks.push_back({values[i], texts[i]});
    return ticks;
}

// `value` - `margin` ... `value` + `margin`, each end kept within the finite numbers.
std::pair<double, double> around(double value, double margin)
{
    return {std::max(value - margin, -largest_number), std::min(value + margin, largest_number)};
}

// Values from `low` to `high` that agree to within 1e-9 of their size are one value
// that the solution's rounding made several: the value between them, drawn flat.
std::optional<double> flat_value(double low, double high)
{
    const double size = std::max(std::fabs(low), std::fabs(high));
    if (high / 2 - low / 2 > size * 0.5e-9)
        return std::nullopt;
    return low + (high / 2 - low / 2);
}

// A y axis for the values from `low` to `high`, ending at ticks. A flat curve lies in
// the middle of 5 % either way (230 V: 215 ... 245 V), not the rounding blown up to
// the axis' height. Zero throughout: 0 ... 1.
PlotAxis value_axis(double low, double high, std::string unit, int count)
{
    if (low == 0 && high == 0)
        return {0, 1, false, std::move(unit)};
    if (const std::optional<double> flat = flat_value(low, high)) {
        const double middle = *flat;
        std::tie(low, high) = around(middle, std::fabs(middle) * 0.05);
        if (!(low < high)) // a number too small to take 5 % of
            std::tie(low, high) = around(middle, std::fabs(middle));
    }
    PlotAxis axis{low, high, false, std::move(unit)};
    const double step = nice_step(low, high, count, is_angle(axis));
    // An end beyond the largest double stays at the value itself.
    const double from = std::floor(low / step + 1e-9) * step;
    const double to = std::ceil(high / step - 1e-9) * step;
    axis.from = std::isfinite(from) ? from : low;
    axis.to = std::isfinite(to) ? to : high;
    return axis;
}

// The x axis: the range from its smaller end to its larger one.
PlotAxis swept_axis(const SweepRange &range)
{
    PlotAxis axis{
        std::min(range.from, range.to), std::max(range.from, range.to), range.logarithmic, {}};
    if (axis.from == axis.to) { // nothing moves: a span around the one value
        const double value = axis.from;
        if (axis.logarithmic) {
            // Half and twice its size, or as far as doubles reach.
            const double sign = value < 0 ? -1 : 1;
            const double size = std::fabs(value);
            const double smaller = size / 2 > 0 ? size / 2 : size;
            const double larger = std::min(size * 2, largest_number);
            axis.from = sign * (sign > 0 ? smaller : larger);
            axis.to = sign * (sign > 0 ? larger : smaller);
        } else {
            std::tie(axis.from, axis.to) = around(value, value == 0 ? 1 : std::fabs(value) * 0.1);
        }
    }
    return axis;
}

// The units of the quantities, each once, in the order chosen.
std::vector<std::string> units_of(const Selection &selection)
{
    std::vector<std::string> units;
    for (const SelectedQuantity &quantity : selection) {
        const std::string unit(quantity_unit(quantity));
        if (std::ranges::find(units, unit) == units.end())
            units.push_back(unit);
    }
    return units;
}

// Quantity q of a row as the plot draws it: none for a row without it or a value
// that is no finite number.
std::optional<double> plotted_value(const SweepRow &row, std::size_t q)
{
    if (q >= row.values.size() || !row.values[q])
        return std::nullopt;
    const auto value = static_cast<double>(*row.values[q]);
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void text_right(Canvas &canvas, int right, int y, std::string_view text)
{
    canvas.text_out(right - text_width(text), y, text);
}

void text_centred(Canvas &canvas, int centre, int y, std::string_view text)
{
    canvas.text_out(centre - text_width(text) / 2, y, text);
}

// The cursor at row r: a line through it and a box with the values there.
void paint_cursor(const SweepTable &table, const DrawnPlot &drawn, std::size_t r, Canvas &canvas)
{
    const std::size_t count = table.selection.size();
    const int top = drawn.top;
    const int bottom = drawn.bottom;
    const int right = drawn.right;
    const int x = drawn.row_x[r];
    canvas.set_pen_color(cursor_color);
    canvas.move_to(x, top);
    canvas.line_to(x, bottom - 1);
    const std::vector<std::string> lines = cursor_readout(table, r);
    int box_width = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        box_width = std::max(box_width, text_width(lines[i]) +
                                            (i > 0 && i <= count ? legend_sample / 2 + 4 : 0));
    box_width += 12;
    const int box_height = static_cast<int>(lines.size()) * text_height + 8;
    int box_left = x + 8;
    if (box_left + box_width > right - 1)
        box_left = x - 8 - box_width;
    // Long names: the box stays in the picture, over the line if it must.
    box_left = std::max(0, std::min(box_left, right - 1 - box_width));
    const int box_top = top + 6;
    canvas.set_brush_color(colors::white);
    canvas.rectangle(box_left, box_top, box_left + box_width, box_top + box_height);
    canvas.set_brush_style(BrushStyle::clear);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int y = box_top + 4 + static_cast<int>(i) * text_height;
        int text_x = box_left + 6;
        if (i > 0 && i <= count) {
            canvas.set_pen_color(drawn.colors[i - 1]);
            canvas.set_pen_width(2);
            canvas.move_to(text_x, y + text_height / 2);
            canvas.line_to(text_x + legend_sample / 2, y + text_height / 2);
            canvas.set_pen_width(1);
            text_x += legend_sample / 2 + 4;
        }
        canvas.set_pen_color(colors::black);
        canvas.text_out(text_x, y, lines[i]);
    }
}

// The smallest and largest value quantity q takes; none without any.
std::optional<std::pair<double, double>> value_span(const SweepTable &table, std::size_t q)
{
    std::optional<std::pair<double, double>> span;
    for (const SweepRow &row : table.rows)
        if (const std::optional<double> value = plotted_value(row, q)) {
            if (!span)
                span.emplace(*value, *value);
            span->first = std::min(span->first, *value);
            span->second = std::max(span->second, *value);
        }
    return span;
}

} // namespace

std::string swept_value_label(const SweepTable &table)
{
    return number_label(table.plan.path, table.stars);
}

std::vector<std::string> cursor_readout(const SweepTable &table, std::size_t r)
{
    std::vector<std::string> lines;
    if (r >= table.rows.size())
        return lines;
    const SweepRow &row = table.rows[r];
    lines.push_back(swept_value_label(table) + " = " + reading_text(row.value));
    for (std::size_t q = 0; q < table.selection.size(); ++q) {
        const std::optional<double> value = plotted_value(row, q);
        lines.push_back(quantity_label(table.selection[q]) + " = " +
                        (value ? reading_text(*value) : std::string("–")));
    }
    if (!row.refusal.empty())
        lines.push_back(i18n("zurückgewiesen"));
    return lines;
}

std::string plot_description(const SweepTable &table)
{
    const SweepRange &range = table.plan.range;
    std::string text =
        fill_in(range.logarithmic ? i18n("Verlauf über %1 von %2 bis %3, %4 Punkte, logarithmisch.")
                                  : i18n("Verlauf über %1 von %2 bis %3, %4 Punkte."),
                {swept_value_label(table), reading_text(range.from), reading_text(range.to),
                 std::to_string(table.rows.size())});
    for (std::size_t q = 0; q < table.selection.size(); ++q) {
        const std::string label = quantity_label(table.selection[q]);
        text += ' ';
        if (const auto span = value_span(table, q))
            text += fill_in(i18n("%1 zwischen %2 und %3."),
                            {label, reading_text(span->first), reading_text(span->second)});
        else
            text += fill_in(i18n("%1 ohne Werte."), {label});
    }
    const auto refused =
        std::ranges::count_if(table.rows, [](const SweepRow &row) { return !row.refusal.empty(); });
    if (refused > 0) {
        text += ' ';
        text += refused == 1
                    ? std::string(i18n("1 Punkt zurückgewiesen."))
                    : fill_in(i18n("%1 Punkte zurückgewiesen."), {std::to_string(refused)});
    }
    return text;
}

std::string plot_problem(const Selection &selection)
{
    const std::vector<std::string> units = units_of(selection);
    if (static_cast<int>(units.size()) <= max_plot_units)
        return {};
    std::string list;
    for (const std::string &unit : units) {
        if (!list.empty())
            list += ", ";
        list += unit;
    }
    return fill_in(i18n("Ein Bild zeigt Größen von höchstens zwei Einheiten, gewählt sind "
                        "Größen in %1."),
                   {list});
}

std::optional<int> DrawnPlot::nearest_row(int x) const
{
    std::optional<int> nearest;
    int distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < row_x.size(); ++i) {
        const int d = std::abs(row_x[i] - x);
        if (d < distance) {
            distance = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

DrawnPlot paint_sweep_plot(const SweepTable &table, const PlotOptions &options, Canvas &canvas)
{
    DrawnPlot drawn;
    // The picture's right and bottom edges, exclusive.
    const int picture_right = options.width;
    const int picture_bottom = options.height;
    const std::size_t count = table.selection.size();

    canvas.set_pen_width(1);
    canvas.set_pen_color(colors::white);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 0, picture_right, picture_bottom);

    // Units in the order chosen: the first on the left axis, a second on the right.
    // A quantity of a further unit (which plot_problem refuses) goes on the left one.
    std::vector<std::string> units = units_of(table.selection);
    units.resize(std::min<std::size_t>(units.size(), max_plot_units));
    for (const SelectedQuantity &quantity : table.selection) {
        const auto found = std::ranges::find(units, std::string(quantity_unit(quantity)));
        drawn.axis_of.push_back(found == units.end() ? 0 : static_cast<int>(found - units.begin()));
        drawn.colors.push_back(curve_colors[drawn.colors.size() % curve_colors.size()]);
    }

    // The legend, at the top, in as many lines as its entries need.
    int legend_x = 10;
    int legend_y = 8;
    struct LegendEntry {
        int x;
        int y;
        std::string text;
    };
    std::vector<LegendEntry> legend;
    for (std::size_t q = 0; q < count; ++q) {
        std::string text = quantity_label(table.selection[q]);
        const int entry = legend_sample + 4 + text_width(text) + 16;
        if (legend_x > 10 && legend_x + entry > picture_right - 10) {
            legend_x = 10;
            legend_y += text_height + 3;
        }
        legend.push_back({legend_x, legend_y, std::move(text)});
        legend_x += entry;
    }
    const int legend_bottom = count == 0 ? 8 : legend_y + text_height;

    // The y axes from the values each one carries.
    std::vector<std::pair<double, double>> spans(
        units.size(),
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    bool any = false;
    for (const SweepRow &row : table.rows)
        for (std::size_t q = 0; q < count; ++q)
            if (const std::optional<double> value = plotted_value(row, q)) {
                auto &span = spans[static_cast<std::size_t>(drawn.axis_of[q])];
                span.first = std::min(span.first, *value);
                span.second = std::max(span.second, *value);
                any = true;
            }
    const int top = legend_bottom + 12 + text_height + 6;
    const int bottom = picture_bottom - 14 - 2 * text_height - 6;
    const int y_tick_count = std::max(2, (bottom - top) / 50);
    std::vector<std::vector<Tick>> y_ticks;
    std::vector<bool> axis_used;
    // The one value of each flat axis, at which all its values are drawn: a row apart
    // where the rounding of the pixel splits them would be noise again.
    std::vector<std::optional<double>> flat(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
        axis_used.push_back(spans[u].first <= spans[u].second);
        if (axis_used[u])
            flat[u] = flat_value(spans[u].first, spans[u].second);
        if (!axis_used[u]) // no value on this axis: no numbers either
            drawn.y_axes.push_back({0, 1, false, units[u]});
        else
            drawn.y_axes.push_back(
                value_axis(spans[u].first, spans[u].second, units[u], y_tick_count));
        y_ticks.push_back(axis_used[u] ? linear_ticks(drawn.y_axes.back(), y_tick_count)
                                       : std::vector<Tick>{});
    }
    const auto widest = [](const std::vector<Tick> &ticks) {
        int w = 0;
        for (const Tick &tick : ticks)
            w = std::max(w, text_width(tick.text));
        return w;
    };
    int left = 40;
    int right = picture_right - 20;
    if (!y_ticks.empty())
        left = std::max(left, 10 + widest(y_ticks[0]) + tick_length + 4);
    if (y_ticks.size() > 1)
        right = picture_right - std::max(40, 10 + widest(y_ticks[1]) + tick_length + 4);
    drawn.left = left;
    drawn.top = top;
    drawn.right = right;
    drawn.bottom = bottom;

    drawn.x_axis = swept_axis(table.plan.range);
    const PlotAxis &x_axis = drawn.x_axis;
    const auto x_pixel = [&](double value) {
        return left + static_cast<int>(std::lround(fraction(x_axis, value) * (right - 1 - left)));
    };
    const auto y_pixel = [&](const PlotAxis &axis, double value) {
        const int y = bottom - 1 - plot_inset -
                      static_cast<int>(
                          std::lround(fraction(axis, value) * (bottom - 1 - top - 2 * plot_inset)));
        // Never on the frame's lines (min and max: a tiny picture may leave no row).
        return std::max(top + 1, std::min(y, bottom - 2));
    };
    const std::vector<Tick> x_ticks = x_axis.logarithmic
                                          ? log_ticks(x_axis)
                                          : linear_ticks(x_axis, std::max(2, (right - left) / 90));

    // Grid, frame, ticks and numbers.
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_pen_color(grid_color);
    for (const Tick &tick : x_ticks) {
        canvas.move_to(x_pixel(tick.value), top);
        canvas.line_to(x_pixel(tick.value), bottom - 1);
    }
    if (!y_ticks.empty())
        for (const Tick &tick : y_ticks[0]) {
            canvas.move_to(left, y_pixel(drawn.y_axes[0], tick.value));
            canvas.line_to(right - 1, y_pixel(drawn.y_axes[0], tick.value));
        }
    canvas.set_pen_color(colors::black);
    canvas.rectangle(left, top, right, bottom);
    for (const Tick &tick : x_ticks) {
        const int x = x_pixel(tick.value);
        canvas.move_to(x, bottom - 1);
        canvas.line_to(x, bottom - 1 + tick_length);
        text_centred(canvas, x, bottom + tick_length + 1, tick.text);
    }
    text_centred(canvas, (left + right) / 2, bottom + tick_length + 3 + text_height,
                 swept_value_label(table));
    for (std::size_t u = 0; u < y_ticks.size(); ++u) {
        const bool on_left = u == 0;
        for (const Tick &tick : y_ticks[u]) {
            const int y = y_pixel(drawn.y_axes[u], tick.value);
            const int edge = on_left ? left : right - 1;
            canvas.move_to(edge, y);
            canvas.line_to(on_left ? edge - tick_length : edge + tick_length, y);
            if (on_left)
                text_right(canvas, edge - tick_length - 3, y - text_height / 2, tick.text);
            else
                canvas.text_out(edge + tick_length + 4, y - text_height / 2, tick.text);
        }
        if (axis_used[u]) { // the unit above its axis
            const int y = top - text_height - 6;
            if (on_left)
                text_right(canvas, left - 4, y, units[u]);
            else
                canvas.text_out(right + 3, y, units[u]);
        }
    }

    // The curves: a line between neighbouring rows with values, a dot for a value
    // with no neighbour; a row without a value is a gap.
    for (const SweepRow &row : table.rows)
        drawn.row_x.push_back(x_pixel(row.value));
    drawn.points.assign(count, {});
    for (std::size_t q = 0; q < count; ++q) {
        const auto u = static_cast<std::size_t>(drawn.axis_of[q]);
        const PlotAxis &axis = drawn.y_axes[u];
        auto &points = drawn.points[q];
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const std::optional<double> value = plotted_value(table.rows[r], q);
            points.push_back(value ? std::optional<CanvasPoint>(CanvasPoint{
                                         drawn.row_x[r], y_pixel(axis, flat[u].value_or(*value))})
                                   : std::nullopt);
        }
        canvas.set_pen_color(drawn.colors[q]);
        canvas.set_pen_width(2);
        for (std::size_t r = 0; r < points.size(); ++r) {
            if (!points[r])
                continue;
            const bool before = r > 0 && points[r - 1];
            const bool after = r + 1 < points.size() && points[r + 1];
            if (before) {
                canvas.line_to(points[r]->x, points[r]->y);
            } else if (after) {
                canvas.move_to(points[r]->x, points[r]->y);
            } else {
                canvas.set_pen_width(1);
                canvas.set_brush_color(drawn.colors[q]);
                canvas.ellipse(points[r]->x - dot_radius, points[r]->y - dot_radius,
                               points[r]->x + dot_radius + 1, points[r]->y + dot_radius + 1);
                canvas.set_brush_style(BrushStyle::clear);
                canvas.set_pen_width(2);
            }
        }
        canvas.set_pen_width(1);
    }
    canvas.set_pen_color(colors::black);
    if (!any)
        text_centred(canvas, (left + right) / 2, (top + bottom) / 2 - text_height / 2,
                     i18n("Keine Werte"));

    for (std::size_t q = 0; q < legend.size(); ++q) {
        const LegendEntry &entry = legend[q];
        canvas.set_pen_color(drawn.colors[q]);
        canvas.set_pen_width(2);
        canvas.move_to(entry.x, entry.y + text_height / 2);
        canvas.line_to(entry.x + legend_sample, entry.y + text_height / 2);
        canvas.set_pen_width(1);
        canvas.set_pen_color(colors::black);
        canvas.text_out(entry.x + legend_sample + 4, entry.y, entry.text);
    }

    if (options.cursor && *options.cursor >= 0 &&
        static_cast<std::size_t>(*options.cursor) < table.rows.size())
        paint_cursor(table, drawn, static_cast<std::size_t>(*options.cursor), canvas);
    canvas.set_brush_color(colors::white);
    return drawn;
}

StarPointLocus star_point_locus(const SweepTable &table)
{
    StarPointLocus locus;
    for (std::size_t id = 0; id < locus.points.size(); ++id) {
        const bool any = std::ranges::any_of(
            table.rows, [id](const SweepRow &row) { return row.star_point[id].has_value(); });
        if (!any)
            continue;
        for (const SweepRow &row : table.rows)
            locus.points[id].push_back(row.star_point[id]);
    }
    return locus;
}

} // namespace kallistor
