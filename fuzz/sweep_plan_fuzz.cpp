// parse_sweep_plan on any bytes, linear and logarithmic: a text is either refused
// with a reason or read as its own parts say (the path before the first '=', the ends
// as read_prefixed_number reads them, which prefixed_number_fuzz checks, and the count
// as from_chars reads it), and then its range is one range_problem
// accepts. The range's values start and end at the ends as given, are finite, lie
// between the ends, move one way, and stay within a few units in the last place of
// the exact point. The plot of such a sweep puts every point inside its frame.

#include "fuzz_check.h"

#include "painting/recording_canvas.h"
#include "study/prefixed_number.h"
#include "study/sweep.h"
#include "study/sweep_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace kallistor;

// The number written in `text` whole; none for anything else.
template <class Number> std::optional<Number> whole_number(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The plan "PATH=FROM:TO:N" split by hand, independently of the reader.
void check_parts(std::string_view text, const SweepPlan &plan)
{
    const std::size_t equals = text.find('=');
    FUZZ_CHECK(equals != std::string_view::npos && equals > 0);
    FUZZ_CHECK(plan.path == text.substr(0, equals));
    const std::string_view rest = text.substr(equals + 1);
    FUZZ_CHECK(std::ranges::count(rest, ':') == 2);
    const std::size_t first = rest.find(':');
    const std::size_t second = rest.find(':', first + 1);
    const std::optional<double> from = read_prefixed_number(rest.substr(0, first));
    const std::optional<double> to =
        read_prefixed_number(rest.substr(first + 1, second - first - 1));
    const std::optional<int> points = whole_number<int>(rest.substr(second + 1));
    FUZZ_CHECK(from && to && points);
    FUZZ_CHECK(*from == plan.range.from && *to == plan.range.to && *points == plan.range.points);
}

void check_values(const SweepRange &range)
{
    const std::vector<double> values = sweep_values(range);
    FUZZ_CHECK(values.size() == static_cast<std::size_t>(range.points));
    FUZZ_CHECK(values.front() == range.from && values.back() == range.to);
    const double low = std::min(range.from, range.to);
    const double high = std::max(range.from, range.to);
    const long double from = range.from;
    const long double to = range.to;
    const long double largest = std::max(std::fabs(from), std::fabs(to));
    constexpr long double eps = std::numeric_limits<double>::epsilon();
    constexpr long double smallest = std::numeric_limits<double>::denorm_min();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        FUZZ_CHECK(std::isfinite(value));
        FUZZ_CHECK(value >= low && value <= high);
        if (i > 0)
            FUZZ_CHECK(range.to >= range.from ? value >= values[i - 1] : value <= values[i - 1]);
        if (range.logarithmic)
            FUZZ_CHECK(value != 0 && (value < 0) == (range.from < 0));
        // long double holds the difference and the ratio of any two doubles.
        const long double t = static_cast<long double>(i) / (range.points - 1);
        const long double exact =
            range.logarithmic ? from * std::pow(to / from, t) : from + (to - from) * t;
        // Among subnormal numbers the nearest double itself may lie half of the
        // smallest one away.
        const long double allowed =
            (range.logarithmic ? 4 * eps * std::fabs(exact) : 3 * eps * largest) + smallest;
        FUZZ_CHECK(std::fabs(value - exact) <= allowed);
    }
}

// The sweep's values as one quantity and the start as a second, flat one.
void check_plot(const SweepPlan &plan)
{
    std::string error;
    const std::optional<Selection> selection = parse_selection("I_N.abs,I_1.abs", error);
    FUZZ_CHECK(selection.has_value());
    SweepTable table;
    table.plan = plan;
    table.selection = *selection;
    for (const double value : sweep_values(plan.range))
        table.rows.push_back({value, {Real{value}, Real{plan.range.from}}, {}, {}});
    RecordingCanvas canvas;
    const DrawnPlot drawn = paint_sweep_plot(table, {}, canvas);
    FUZZ_CHECK(drawn.row_x.size() == table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        FUZZ_CHECK(drawn.row_x[r] >= drawn.left && drawn.row_x[r] < drawn.right);
        for (const auto &points : drawn.points) {
            FUZZ_CHECK(points[r].has_value());
            FUZZ_CHECK(points[r]->y > drawn.top && points[r]->y < drawn.bottom - 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const bool logarithmic : {false, true}) {
        std::string error;
        const std::optional<SweepPlan> plan = parse_sweep_plan(text, logarithmic, error);
        if (!plan) {
            FUZZ_CHECK(!error.empty());
            continue;
        }
        FUZZ_CHECK(plan->range.logarithmic == logarithmic);
        FUZZ_CHECK(range_problem(plan->range).empty());
        check_parts(text, *plan);
        check_values(plan->range);
        // More points only repeat what a few hundred show, at the fuzzer's pace.
        if (plan->range.points <= 300)
            check_plot(*plan);
    }
    return 0;
}
