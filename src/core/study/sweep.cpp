/*
 * Runs a parameter study: one number of a circuit file takes a series of values, and the circuit
 * is solved for each. parse_sweep_plan reads the request, sweep_values spreads the points over the
 * range, and run_sweep writes each value into a copy of the file, recalculates and collects a row
 * per point, which append_sweep_csv writes out. Paths are resolved by number_in, and number_paths
 * lists paths in the same syntax. Every point starts from the same start-up calculator, so its
 * result does not depend on the points before it.
 */
#include "study/sweep.h"

#include "files/circuit_file.h"
#include "language/language.h"
#include "network/admittances.h"
#include "study/prefixed_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace kallistor {

namespace {

// The number written in `text` whole, read without the locale; none for anything
// else (blanks, a trailing character, a number beyond the type).
template <class Number> std::optional<Number> read_whole(std::string_view text)
{
    Number value{};
    const char *const end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars reports success for a number followed by other text, so the end pointer has to be
    // compared as well: "50x" would otherwise read as 50.
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// One step of a path: a member by its key, or an element by its index.
struct PathStep {
    // A view into the path given to path_steps, so the steps must not outlive that text.
    std::string_view key; // empty for an index
    std::size_t index = 0;
};

// Splits "consumer_a.impedances[0][1]" into its steps; false for a path that does not
// read (an empty key, an index that is no unsigned whole number, an unclosed bracket).
bool path_steps(std::string_view path, std::vector<PathStep> &steps)
{
    steps.clear();
    while (true) {
        // The closing bracket is among the stops so that a stray one ends the key and is refused
        // below, instead of becoming part of a name.
        const std::size_t key_end = path.find_first_of(".[]");
        const std::string_view key = path.substr(0, key_end);
        if (key.empty())
            return false;
        steps.push_back({key, 0});
        path.remove_prefix(key.size());
        // For "[0][1]" the bracket closes at 2, the text between is "0", and three characters are
        // removed, leaving "[1]" for the next pass. Reading into an unsigned type also refuses a
        // minus sign.
        while (!path.empty() && path.front() == '[') {
            const std::size_t close = path.find(']');
            if (close == std::string_view::npos)
                return false;
            const std::optional<std::size_t> index =
                read_whole<std::size_t>(path.substr(1, close - 1));
            if (!index)
                return false;
            steps.push_back({{}, *index});
            path.remove_prefix(close + 1);
        }
        if (path.empty())
            return true;
        // After a key and its indices a dot must follow, so "a[0]b" fails. A dot at the very end
        // fails in the next pass, where the key is empty.
        if (path.front() != '.')
            return false;
        path.remove_prefix(1);
    }
}

// One template serves both constant and changeable documents. The result points into the document
// itself, not to a copy, so writing through it changes the document, and it is valid only while
// that element exists.
template <class Json> Json *number_in(Json &document, std::string_view path)
{
    std::vector<PathStep> steps;
    if (!path_steps(path, steps))
        return nullptr;
    Json *at = &document;
    for (const PathStep &step : steps) {
        if (!step.key.empty()) {
            // The type is checked before each descent, so a path that does not fit the document
            // ends in null rather than in an exception from the library.
            if (!at->is_object())
                return nullptr;
            const auto found = at->find(step.key);
            if (found == at->end())
                return nullptr;
            at = &*found;
        } else {
            // The bound must be tested first: operator[] of a changeable JSON array would grow the
            // array for an index beyond its end.
            if (!at->is_array() || step.index >= at->size())
                return nullptr;
            at = &(*at)[step.index];
        }
    }
    return at->is_number() ? at : nullptr;
}

void collect_numbers(const nlohmann::json &value, const std::string &path,
                     std::vector<std::string> &paths)
{
    if (value.is_number()) {
        paths.push_back(path);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collect_numbers(value[i], path + '[' + std::to_string(i) + ']', paths);
    } else if (value.is_object()) {
        for (const auto &[key, member] : value.items()) {
            // These numbers are left out of the list alone; number_in has no such exception and
            // would still find them by path.
            if (path == "line" && key == "conductors")
                continue;
            collect_numbers(member, path.empty() ? key : path + '.' + key, paths);
        }
    }
}

// Why the solution of a point has no results: each refused impedance in brief.
std::string plausibility_reason(const RecalculationResult &result, const Solution &solution)
{
    std::string reason;
    for (const PlausibilityMessage &message : result.messages) {
        if (!reason.empty())
            reason += "; ";
        reason += refusal_reason(message);
    }
    // The solution's own note is used when the messages are empty, so that a refused point still
    // gets its reason from there. Its lines are joined with blanks, the messages with semicolons.
    if (reason.empty()) // refused as before, which the messages do not repeat
        for (const std::string &line : refusal_note(solution)) {
            if (!reason.empty())
                reason += ' ';
            reason += line;
        }
    return reason;
}

// A point of a sweep as a person would type it: the decimal with the fewest
// significant digits within `tolerance` of the `exact` point, or 0. The typed ends are
// decimals stored to within half a unit in the last place, so a point whose decimal
// is short (10, 0.2, 100) lies that close to it and becomes exactly that number, as
// if typed; any other point moves by no more than the tolerance, a few units in the
// last place of the larger end (linear) or of the point (logarithmic). The point
// stays between the ends `low` and `high`.
double typed_value(long double exact, long double tolerance, double low, double high)
{
    // The interpolation is rounded too and may land slightly outside the ends, so it is brought
    // back before a decimal is sought.
    exact = std::clamp(exact, static_cast<long double>(low), static_cast<long double>(high));
    // Near zero the search below would accept a rounding remnant such as 1e-20 as a short decimal,
    // so it is set to 0 first. The clamp gives the nearer end where the range does not contain 0.
    if (std::fabs(exact) <= tolerance)
        return std::clamp(0.0, low, high);
    double typed = static_cast<double>(exact);
    // Going up from one digit, the first candidate within the tolerance has the fewest digits.
    // Between 0 and 1 the tolerance is about 4.4e-16: the point 3/10 passes with one digit as 0.3,
    // while 1/3 passes with fifteen as 0.333333333333333. If none passes, the nearest double
    // stays.
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
        std::array<char, 64> text{};
        const auto written = std::to_chars(text.data(), text.data() + text.size(), exact,
                                           std::chars_format::scientific, digits - 1);
        double candidate = 0;
        const auto read = std::from_chars(text.data(), written.ptr, candidate);
        // Rounding to few digits can leave the range of double: 1.7e308 with one digit reads as
        // 2e308, which from_chars refuses, and the search goes on with more digits.
        if (read.ec == std::errc() && std::fabs(candidate - exact) <= tolerance) {
            typed = candidate;
            break;
        }
    }
    // A shorter decimal may lie just beyond an end although the exact point did not, hence the
    // second clamp.
    return std::clamp(typed, low, high);
}

} // namespace

std::string range_problem(const SweepRange &range)
{
    if (range.points < min_sweep_points || range.points > max_sweep_points)
        return fill_in(i18n("Die Zahl der Punkte muss zwischen %1 und %2 liegen, nicht %3."),
                       {std::to_string(min_sweep_points), std::to_string(max_sweep_points),
                        std::to_string(range.points)});
    // Tested before the logarithmic rules, so that their comparisons do not have to deal with NaN
    // or infinity. A falling range, or one with equal ends, is accepted.
    if (!std::isfinite(range.from) || !std::isfinite(range.to))
        return i18n("Anfang und Ende des Bereichs müssen endliche Zahlen sein.");
    // The logarithm needs magnitudes above zero, and a path from one sign to the other would cross
    // zero. Two negative ends are fine, as sweep_values works on magnitudes and puts the sign
    // back.
    if (range.logarithmic &&
        (range.from == 0 || range.to == 0 || (range.from < 0) != (range.to < 0)))
        return i18n("Ein logarithmischer Bereich braucht Anfang und Ende ungleich null und mit "
                    "demselben Vorzeichen.");
    return {};
}

std::vector<double> sweep_values(const SweepRange &range)
{
    std::vector<double> values;
    // A refused range gives no points at all, so run_sweep would return a table without rows.
    if (!range_problem(range).empty())
        return values;
    const int n = range.points;
    values.reserve(static_cast<std::size_t>(n));
    // A range may fall, but clamp needs its lower bound first; the order of the points still
    // follows from and to.
    const double low = std::min(range.from, range.to);
    const double high = std::max(range.from, range.to);
    const long double from = range.from;
    const long double to = range.to;
    // Weighted ends and logarithms of the magnitudes: neither overflows where the
    // ends' difference or ratio would (1e308 to -1e308, 1e-307 to 1000).
    const long double log_from = range.logarithmic ? std::log(std::fabs(from)) : 0;
    const long double log_to = range.logarithmic ? std::log(std::fabs(to)) : 0;
    constexpr long double epsilon = std::numeric_limits<double>::epsilon();
    const long double largest = std::max(std::fabs(from), std::fabs(to));
    for (int i = 0; i < n; ++i) {
        // Both ends are taken as given, without interpolation or rounding. A point between them
        // exists only from three points on, so the division by n - 1 below never meets zero.
        if (i == 0) {
            values.push_back(range.from);
            continue;
        }
        if (i == n - 1) {
            values.push_back(range.to);
            continue;
        }
        const long double t = static_cast<long double>(i) / static_cast<long double>(n - 1);
        if (range.logarithmic) {
            // Equal steps of the logarithm are equal ratios: from 10 to 1000 in three points the
            // middle has t = 0.5 and size 100. exp may miss that by a rounding error, which
            // typed_value removes. The tolerance follows the point's own size, since the points
            // may span many powers of ten.
            const long double size = std::exp(log_from * (1 - t) + log_to * t);
            values.push_back(typed_value(from < 0 ? -size : size, 2 * epsilon * size, low, high));
        } else {
            // Here the tolerance follows the larger end, because the rounding error of the
            // weighted sum does so even where the ends nearly cancel. From 10 to 1000 in 12 points
            // the step is 90, so i = 1 gives 100.
            values.push_back(
                typed_value(from * (1 - t) + to * t, 2 * epsilon * largest, low, high));
        }
    }
    return values;
}

std::optional<SweepPlan> parse_sweep_plan(std::string_view text, bool logarithmic,
                                          std::string &error)
{
    // Sets the message and returns none in one step; error is left untouched when the plan is read
    // successfully.
    const auto refuse = [&](std::string reason) -> std::optional<SweepPlan> {
        error = std::move(reason);
        return std::nullopt;
    };
    const auto shape = [&] {
        return refuse(fill_in(i18n("Erwartet wird PFAD=VON:BIS:N, etwa "
                                   "consumer_a.impedances[0][0]=10:1000:50; nicht %1"),
                              {text}));
    };
    // The first equals sign ends the path, and an empty path is refused. Whether the path names a
    // number is not known here, as there is no circuit; run_sweep finds that out.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return shape();
    const std::string_view path = text.substr(0, equals);
    std::string_view rest = text.substr(equals + 1);
    std::array<std::string_view, 3> parts{};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t colon = rest.find(':');
        // A colon must follow the first two fields and must not follow the third. "10:1000" fails
        // at the second field and "10:1000:50:2" at the third.
        if ((colon == std::string_view::npos) != (k == parts.size() - 1))
            return shape();
        parts[k] = rest.substr(0, colon);
        if (colon != std::string_view::npos)
            rest.remove_prefix(colon + 1);
    }
    SweepPlan plan;
    plan.path = std::string(path);
    plan.range.logarithmic = logarithmic;
    for (std::size_t k = 0; k < 2; ++k) {
        const std::optional<double> number = read_prefixed_number(parts[k]);
        if (!number)
            return refuse(fill_in(i18n("%1 ist keine Zahl."), {parts[k]}));
        (k == 0 ? plan.range.from : plan.range.to) = *number;
    }
    // The count goes through read_whole, unlike the two ends, so it must be plain digits: "5e1" is
    // refused.
    const std::optional<int> count = read_whole<int>(parts[2]);
    if (!count)
        return refuse(
            fill_in(i18n("Die Zahl der Punkte muss eine ganze Zahl sein, nicht %1."), {parts[2]}));
    plan.range.points = *count;
    // Checked before the plan leaves, so a plan returned from here has a range that sweep_values
    // accepts.
    if (std::string problem = range_problem(plan.range); !problem.empty())
        return refuse(std::move(problem));
    return plan;
}

nlohmann::json *number_at(nlohmann::json &document, std::string_view path)
{
    return number_in(document, path);
}

const nlohmann::json *number_at(const nlohmann::json &document, std::string_view path)
{
    return number_in(document, path);
}

std::vector<std::string> number_paths(const nlohmann::json &document)
{
    std::vector<std::string> paths;
    if (!document.is_object())
        return paths;
    // These four come first and in this order, whatever order the document has; the loop below
    // skips them to avoid listing their numbers twice.
    static constexpr std::array<std::string_view, 4> parts{"sources", "line", "consumer_a",
                                                           "consumer_b"};
    for (const std::string_view part : parts)
        if (const auto found = document.find(part); found != document.end())
            collect_numbers(*found, std::string(part), paths);
    for (const auto &[key, member] : document.items())
        if (key != "version" && std::ranges::find(parts, key) == parts.end())
            collect_numbers(member, key, paths);
    return paths;
}

std::string no_number_message(std::string_view path)
{
    return fill_in(i18n("%1 nennt keine Zahl der Schaltung. Eine Zahl, die die Datei nicht "
                        "enthält (etwa die Impedanzen einer idealen Leitung), muss erst in die "
                        "Datei geschrieben werden, um sie zu variieren."),
                   {path});
}

Calculator calculator_at(const nlohmann::json &circuit_file, std::string_view path, double value,
                         const Calculator &start_up)
{
    // The change is made in a copy, so the caller's file keeps its value.
    nlohmann::json document = circuit_file;
    nlohmann::json *number = number_at(document, path);
    if (number == nullptr)
        throw CircuitFileError(no_number_message(path));
    *number = value;
    // The start-up state is copied first, as the file is applied on top of it. A CircuitFileError
    // from applying the file passes on to the caller, whereas run_sweep notes it in the row.
    Calculator calculator = start_up;
    apply_circuit_json(document, calculator);
    (void)calculator.recalculate(nullptr);
    return calculator;
}

SweepTable run_sweep(const nlohmann::json &circuit_file, const SweepPlan &plan,
                     const Selection &selection, const Calculator &start_up)
{
    SweepTable table{plan, selection, consumer_stars(circuit_file), {}};
    nlohmann::json document = circuit_file;
    // Found once for the whole sweep: the pointer leads into the local copy, and the loop only
    // overwrites the number in place, which does not move it.
    nlohmann::json *number = number_at(document, plan.path);
    if (number == nullptr)
        throw CircuitFileError(no_number_message(plan.path));
    const SequenceFigures sequences =
        needs_sequences(selection) ? SequenceFigures::figured : SequenceFigures::skipped;
    const std::vector<double> values = sweep_values(plan.range);
    table.rows.reserve(values.size());
    Calculator point = start_up;
    std::vector<std::optional<Real>> buffer;
    for (const double value : values) {
        // The row is added before anything can fail, so a refused point keeps its place and the
        // table has one row per value.
        SweepRow &row = table.rows.emplace_back();
        row.value = value;
        // One empty entry per selected quantity, so a refused row is as wide as the others and the
        // CSV columns stay aligned.
        row.values.assign(selection.size(), std::nullopt);
        *number = value;
        // Without this reset, settings and the solution of the previous value would still be in
        // the calculator when the file is applied again.
        point = start_up;
        try {
            apply_circuit_json(document, point);
        } catch (const CircuitFileError &error) {
            // A value the file rules refuse ends its own row with the reason; the sweep goes on
            // with the next value.
            row.refusal = error.what();
            continue;
        }
        const RecalculationResult result = point.recalculate(nullptr, sequences);
        const Solution &solution = point.solution();
        if (solution.refused()) {
            row.refusal = plausibility_reason(result, solution);
            continue;
        }
        // The buffer lives outside the loop and is copied into the row, so it can be used again
        // for the next point.
        selected_values(point.circuit(), solution, selection, buffer);
        row.values = buffer;
        // Reached only for a solved point. A delta has no star point to record, so its entry stays
        // as the row was created.
        for (const ConsumerId id : consumer_ids)
            if (point.circuit()[id].star)
                row.star_point[static_cast<std::size_t>(id)] = solution[id].U_SP.rect();
    }
    return table;
}

std::string shortest_number_text(double value)
{
    std::array<char, 32> buffer{};
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // with a decimal point in any locale, so no comma can break a CSV field. The longest such text
    // has 24 characters, which the buffer holds.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), written.ptr};
}

void append_sweep_csv(std::string &out, const SweepTable &table)
{
    // Appends to what the text already holds. The header uses the machine names, not the
    // translated labels, so it is the same in every language.
    out += table.plan.path;
    for (const SelectedQuantity &quantity : table.selection) {
        out += ',';
        out += quantity.name;
    }
    out += '\n';
    for (const SweepRow &row : table.rows) {
        out += shortest_number_text(row.value);
        // The comma is written before the value is tested, so a missing or non-finite value leaves
        // an empty field and not a missing column: a point at 10 refused with two quantities gives
        // "10,,".
        for (const std::optional<Real> &value : row.values) {
            out += ',';
            if (value && std::isfinite(static_cast<double>(*value)))
                out += shortest_number_text(static_cast<double>(*value));
        }
        out += '\n';
    }
}

} // namespace kallistor
