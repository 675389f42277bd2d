/*
 * Turns the text name of a result quantity into something that can be read from any solution, and
 * reads it. Two tables built on first use hold the valid names: one pairs paths such as
 * "sequence.A.pos" with functions that fetch the value, the other holds the names
 * visit_shown_results gives out. parse_selection splits a list and resolves each name through
 * quantity_named, which stores either an index into the first table or a name from the second.
 * selected_values then follows that choice for each solution, and quantity_unit derives the unit
 * from the same path or name.
 */
#include "study/quantities.h"

#include "circuit/network_facts.h"
#include "language/language.h"
#include "results/powers.h"

#include <algorithm>
#include <array>
#include <functional>

namespace kallistor {

namespace {

using Part = SelectedQuantity::Part;

// The result is the path segment that stands for a consumer after "powers.", "sequence." and
// "line_voltages.", so a change here renames all of those paths.
std::string consumer_key(ConsumerId id)
{
    return {facts_of(id).letter};
}

// A quantity of another member than "results": its path and where a solved circuit
// keeps it (a phasor, or a plain number that may be missing, or a figure of its
// powers).
struct OtherQuantity {
    std::string path; // "sequence.A.pos"
    // An entry sets exactly one of the three functions, and the one set decides its kind.
    // selected_values tries power, then number, and calls phasor without a test, so an entry with
    // none set would throw std::bad_function_call there.
    std::function<std::optional<Phasor>(const Solution &)> phasor;
    std::function<std::optional<Real>(const Solution &)> number;
    // Phasor and number entries leave this out of their initialiser, so it stays empty;
    // needs_sequences tells them from power figures by that.
    std::function<std::optional<Real>(const PowerFigures &)> power{};
};

using PowerOf = std::function<std::optional<PowerFigure>(const PowerFigures &)>;

// The numbers of one power figure under `path`: "powers.A.P", ".Q", ".S", ".cos_phi".
void add_power_figure(std::vector<OtherQuantity> &out, const std::string &path,
                      const PowerOf &figure)
{
    // The position in this array is the `part` that the switch below decodes, so both must keep
    // the same order: index 1 is "Q" and reads f->Q.
    static constexpr std::array<const char *, 4> names{"P", "Q", "S", "cos_phi"};
    for (std::size_t part = 0; part < names.size(); ++part)
        out.push_back({path + '.' + names[part],
                       {},
                       {},
                       [figure, part](const PowerFigures &figures) -> std::optional<Real> {
                           // The figure is fetched when a value is read, not when the table is
                           // built. `figure` and `part` are captured by copy because the entry
                           // outlives this call.
                           const std::optional<PowerFigure> f = figure(figures);
                           // An owner without a power figure gives no value for any of its four
                           // numbers.
                           if (!f)
                               return std::nullopt;
                           switch (part) {
                           case 0:
                               return f->P;
                           case 1:
                               return f->Q;
                           case 2:
                               return f->S;
                           default:
                               return f->cos_phi;
                           }
                       }});
}

// Every power figure by its path below "powers", as --json writes them: per load its
// branches under the report's names (Z1, Z2, Z3 in star, Z12, Z23, Z31 in delta; a
// branch of the structure not in use has none) and the load as a whole; each source
// (q1, q2, q3) and all three; each line conductor (L1, L2, L3, N with four conductors)
// and the line's losses.
void add_powers(std::vector<OtherQuantity> &out)
{
    for (const ConsumerId id : consumer_ids) {
        const std::string load = "powers." + consumer_key(id);
        // The table is the same for all circuits, so the branches of both structures get entries;
        // which of them has a value is decided when it is read.
        for (const bool star : {true, false})
            for (std::size_t k = 0; k < 3; ++k)
                add_power_figure(
                    out, load + ".Z" + std::string(branch_name(star, static_cast<int>(k))),
                    [id, star, k](const PowerFigures &f) -> std::optional<PowerFigure> {
                        // The branch figures are stored by index alone, so without this test a
                        // load in star would also answer for Z12, with the power of its Z1.
                        if (f[id].star != star)
                            return std::nullopt;
                        return f[id].branches[k];
                    });
        add_power_figure(out, load, [id](const PowerFigures &f) -> std::optional<PowerFigure> {
            return f[id].total;
        });
    }
    // Paths count from 1 and the array from 0: k = 0 is "powers.sources.q1".
    for (std::size_t k = 0; k < 3; ++k)
        add_power_figure(out, "powers.sources.q" + std::to_string(k + 1),
                         [k](const PowerFigures &f) -> std::optional<PowerFigure> {
                             return f.sources.sources[k];
                         });
    add_power_figure(
        out, "powers.sources",
        [](const PowerFigures &f) -> std::optional<PowerFigure> { return f.sources.total; });
    for (std::size_t k = 0; k < 3; ++k)
        add_power_figure(out, "powers.line.L" + std::to_string(k + 1),
                         [k](const PowerFigures &f) -> std::optional<PowerFigure> {
                             return f.line.conductors[k];
                         });
    add_power_figure(out, "powers.line.N", [](const PowerFigures &f) { return f.line.N; });
    // The losses are a single number and not a power figure, so the entry is added directly, with
    // no ".P" or ".Q" below it.
    out.push_back({"powers.line.losses", {}, {}, [](const PowerFigures &f) -> std::optional<Real> {
                       return f.line.losses;
                   }});
}

// SelectedQuantity::other is an index into this table. It is built once and is constant
// afterwards, so an index found by quantity_named stays valid until the program ends.
const std::vector<OtherQuantity> &other_quantities()
{
    static const std::vector<OtherQuantity> table = [] {
        std::vector<OtherQuantity> out;
        // Adds the three phasors of one set of components. `components` is a function that picks
        // the set from a solution, and `owner` may itself hold a dot: "A.load" gives
        // "sequence.A.load.pos".
        const auto add_components = [&out](const std::string &owner, auto components) {
            static constexpr std::array<std::pair<const char *, Phasor SequencePhasors::*>, 3>
                names{{{"pos", &SequencePhasors::pos},
                       {"neg", &SequencePhasors::neg},
                       {"zero", &SequencePhasors::zero}}};
            for (const auto &entry : names) {
                const auto member = entry.second;
                out.push_back({"sequence." + owner + '.' + entry.first,
                               [components, member](const Solution &s) -> std::optional<Phasor> {
                                   return components(s).*member;
                               },
                               {}});
            }
        };
        // The order of the entries is the order in which quantity_names and the error text list
        // them: line voltages of all consumers first, then the sequence figures, then the powers.
        for (const ConsumerId id : consumer_ids) {
            const std::string letter = consumer_key(id);
            for (int k = 0; k < 3; ++k)
                out.push_back(
                    {"line_voltages." + letter + ".U_" + std::string(delta_branch_names[k]),
                     [id, k](const Solution &s) -> std::optional<Phasor> {
                         return s[id].unbalance.line_voltages[static_cast<std::size_t>(k)];
                     },
                     {}});
        }
        for (const ConsumerId id : consumer_ids) {
            const std::string letter = consumer_key(id);
            add_components(letter, [id](const Solution &s) -> const SequencePhasors & {
                return s[id].unbalance.components;
            });
            out.push_back({"sequence." + letter + ".unbalance_percent",
                           {},
                           [id](const Solution &s) { return s[id].unbalance.unbalance_percent; }});
            out.push_back({"sequence." + letter + ".line_voltage_deviation_percent",
                           {},
                           [id](const Solution &s) {
                               return s[id].unbalance.line_voltage_deviation_percent;
                           }});
            add_components(letter + ".load", [id](const Solution &s) -> const SequencePhasors & {
                return s[id].load_unbalance.components;
            });
            out.push_back(
                {"sequence." + letter + ".load.unbalance_percent", {}, [id](const Solution &s) {
                     return s[id].load_unbalance.unbalance_percent;
                 }});
            out.push_back(
                {"sequence." + letter + ".load.zero_unbalance_percent",
                 {},
                 [id](const Solution &s) { return s[id].load_unbalance.zero_unbalance_percent; }});
        }
        // "currents" takes the place of a consumer's letter here. quantity_unit recognises the
        // prefix "sequence.currents." to answer "A" instead of "V", so the two must change
        // together.
        add_components("currents", [](const Solution &s) -> const SequencePhasors & {
            return s.I_unbalance.components;
        });
        out.push_back({"sequence.currents.unbalance_percent", {}, [](const Solution &s) {
                           return s.I_unbalance.unbalance_percent;
                       }});
        add_powers(out);
        return out;
    }();
    return table;
}

// Every name "results" can have, in painting order: the shown results of circuits of
// every shape that changes the names (star or delta, three or four conductors, N
// opened).
const std::vector<std::string> &result_names()
{
    // The names are collected by running the report's own visitor, not from a second list, so a
    // result added to visit_shown_results becomes selectable without a change here.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // Only the names are used, so one solution serves all circuits. It must not be refused, or
        // the visitor would return before giving any name.
        const Solution solution = empty_solution();
        // Sixteen circuits are tried, beginning with four conductors, N closed and both consumers
        // in star. A name keeps the place where it first turned up, so names which that first
        // circuit lacks follow all of its own.
        for (const bool three_wire : {false, true})
            for (const bool n_opened : {false, true})
                for (const bool star_a : {true, false})
                    for (const bool star_b : {true, false}) {
                        Circuit circuit = start_up_circuit();
                        circuit.three_wire = three_wire;
                        circuit.opened.N = n_opened;
                        circuit[ConsumerId::A].star = star_a;
                        circuit[ConsumerId::B].star = star_b;
                        visit_shown_results(circuit, solution,
                                            [&](std::string_view name, const Phasor &) {
                                                if (std::ranges::find(out, name) == out.end())
                                                    out.emplace_back(name);
                                            });
                    }
        return out;
    }();
    return names;
}

// "whole" is not accepted as text: that part marks a plain number, which is named without a part.
std::optional<Part> part_named(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Part>, 4> parts{
        {{"re", Part::re}, {"im", Part::im}, {"abs", Part::abs}, {"deg", Part::deg}}};
    const auto *found = std::ranges::find(parts, name, &std::pair<std::string_view, Part>::first);
    if (found == parts.end())
        return std::nullopt;
    return found->second;
}

std::string unknown_quantity_text(std::string_view name)
{
    std::string results;
    for (const std::string &result : result_names())
        results += (results.empty() ? "" : ", ") + result;
    std::string phasors;
    std::string numbers;
    for (const OtherQuantity &other : other_quantities()) {
        // Power figures have no phasor function and so are listed with the plain numbers, which
        // take no part.
        std::string &list = other.phasor ? phasors : numbers;
        list += (list.empty() ? "" : ", ") + other.path;
    }
    return fill_in(i18n("%1 ist keine Größe. Möglich sind NAME.TEIL mit TEIL re, im, abs oder "
                        "deg und NAME einer von %2, %3; ohne TEIL: %4"),
                   {name, results, phasors, numbers});
}

// Part::whole would fall into the default and give the angle. quantity_named never combines it
// with a phasor, and a selection built by hand must not either.
Real part_of(const Phasor &value, Part part)
{
    switch (part) {
    case Part::re:
        return value.re;
    case Part::im:
        return value.im;
    case Part::abs:
        return value.abs;
    default:
        return value.deg;
    }
}

} // namespace

// Lists the same tables that quantity_named searches, so each name given here is accepted there,
// with a part added for results and phasors.
const QuantityNames &quantity_names()
{
    static const QuantityNames names = [] {
        QuantityNames out;
        out.results = result_names();
        for (const OtherQuantity &other : other_quantities())
            (other.phasor ? out.phasors : out.numbers).push_back(other.path);
        return out;
    }();
    return names;
}

std::string_view quantity_unit(const SelectedQuantity &quantity)
{
    // An angle is in degrees whatever the phasor measures, so this comes before the tests on the
    // path.
    if (quantity.part == Part::deg)
        return "°";
    const std::string &path =
        quantity.other >= 0 ? other_quantities()[static_cast<std::size_t>(quantity.other)].path
                            : quantity.result;
    // Power figures also have Part::whole, so they must be handled before the test below, which
    // would call them percentages.
    if (path.starts_with("powers.")) {
        // cos φ is a ratio: its unit is the number 1.
        if (path.ends_with(".cos_phi"))
            return "1";
        if (path.ends_with(".Q"))
            return "var";
        if (path.ends_with(".S"))
            return "VA";
        return "W"; // P and the line's losses
    }
    // Outside the powers, the plain numbers in the table are all percentages.
    if (quantity.part == Part::whole)
        return "%";
    if (path.starts_with("I_") || path.starts_with("sequence.currents."))
        return "A";
    if (path.starts_with("S_"))
        return "VA";
    // What remains are the voltages: results beginning with "U_", the line voltages and the
    // sequence components of the consumers.
    return "V";
}

std::optional<SelectedQuantity> quantity_named(std::string_view name)
{
    SelectedQuantity quantity{std::string(name), {}, -1, Part::whole};
    const auto &others = other_quantities();
    // The kind must match as well as the path. Thus "sequence.A.pos" without a part is not found
    // as a number, nor is "powers.A.P.abs" found as a phasor.
    const auto other_named = [&](std::string_view path, bool phasor) {
        for (std::size_t i = 0; i < others.size(); ++i)
            if (others[i].path == path && static_cast<bool>(others[i].phasor) == phasor)
                return static_cast<int>(i);
        return -1;
    };
    // The whole name is tried first because plain numbers contain dots too: cut at its last dot,
    // "sequence.A.unbalance_percent" would leave "unbalance_percent" as an unknown part.
    if ((quantity.other = other_named(name, false)) >= 0)
        return quantity;
    // The last dot separates the part, since a phasor's path has dots of its own:
    // "sequence.B.neg.deg" splits into "sequence.B.neg" and "deg".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::optional<Part> part = part_named(name.substr(dot + 1));
    if (!part)
        return std::nullopt;
    quantity.part = *part;
    const std::string_view path = name.substr(0, dot);
    // A failed search leaves -1 in `other`, the mark of a member of "results", which the code
    // below relies on.
    if ((quantity.other = other_named(path, true)) >= 0)
        return quantity;
    if (std::ranges::find(result_names(), path) == result_names().end())
        return std::nullopt;
    quantity.result = std::string(path);
    return quantity;
}

std::optional<Selection> parse_selection(std::string_view list, std::string &error)
{
    Selection selection;
    if (list.empty()) {
        error = i18n("keine Größe genannt; gebraucht wird eine Komma-Liste wie I_N.abs,U_SPA.deg");
        return std::nullopt;
    }
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos and the rest of the list is taken. Blanks are not
        // trimmed, so "I_N.abs, I_1.abs" fails at its second name.
        const std::string_view name = list.substr(0, comma);
        std::optional<SelectedQuantity> quantity = quantity_named(name);
        if (!quantity) {
            error = unknown_quantity_text(name);
            return std::nullopt;
        }
        // Comparing the text is enough to find a repeat. The same phasor with another part,
        // "I_N.abs,I_N.deg", is allowed.
        if (std::ranges::find(selection, name, &SelectedQuantity::name) != selection.end()) {
            error = fill_in(i18n("%1 ist zweimal genannt"), {name});
            return std::nullopt;
        }
        selection.push_back(std::move(*quantity));
        if (comma == std::string_view::npos)
            return selection;
        // After a trailing comma the list is empty here, and the next round rejects the empty name
        // as unknown rather than ignoring it.
        list.remove_prefix(comma + 1);
    }
}

bool needs_sequences(const Selection &selection)
{
    return std::ranges::any_of(selection, [](const SelectedQuantity &quantity) {
        // The index is tested first, as -1 must not reach the table. "I_N.abs" and "powers.A.P"
        // give false, "sequence.A.pos.abs" gives true.
        return quantity.other >= 0 &&
               !other_quantities()[static_cast<std::size_t>(quantity.other)].power;
    });
}

void selected_values(const Circuit &circuit, const Solution &solution, const Selection &selection,
                     std::vector<std::optional<Real>> &values)
{
    // Clears what an earlier call left in the buffer, so each value not written below reads as
    // missing, also on the early return for a refused solution.
    values.assign(selection.size(), std::nullopt);
    if (solution.refused())
        return;
    bool any_result = false;
    std::optional<PowerFigures> powers; // worked out for the first power chosen
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const SelectedQuantity &quantity = selection[i];
        if (quantity.other < 0) {
            // Results are only noted here and filled together by one pass of the visitor at the
            // end, instead of one pass for each of them.
            any_result = true;
            continue;
        }
        const OtherQuantity &other = other_quantities()[static_cast<std::size_t>(quantity.other)];
        if (other.power) {
            // Once worked out, the figures serve the later powers in the selection too.
            if (!powers)
                powers = power_figures(circuit, solution);
            if (powers)
                values[i] = other.power(*powers);
        } else if (other.number)
            values[i] = other.number(solution);
        else if (const std::optional<Phasor> phasor = other.phasor(solution))
            values[i] = part_of(*phasor, quantity.part);
    }
    if (!any_result)
        return;
    // A name the visitor does not give out for this circuit, such as I_N with three conductors,
    // leaves its value missing.
    visit_shown_results(circuit, solution, [&](std::string_view name, const Phasor &value) {
        // The loop goes on after a match, as several parts of one result may be chosen. Entries of
        // the other table have an empty `result`, which equals no name, so their values are not
        // overwritten.
        for (std::size_t i = 0; i < selection.size(); ++i) {
            // Sizes first: a sweep compares some forty names with each chosen one.
            const std::string &chosen = selection[i].result;
            if (chosen.size() == name.size() && chosen == name)
                // The solution may have left a form to be made on demand.
                values[i] = part_of(complete_phasor(solution, value), selection[i].part);
        }
    });
}

} // namespace kallistor
