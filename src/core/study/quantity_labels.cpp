/*
 * Turns the machine paths of circuit numbers and result quantities into text for a person, through
 * i18n and fill_in. For an input number, split_path cuts the path into keys and indices, and
 * number_label matches their pattern to an owner and a part; number_unit first asks number_label
 * whether the path is known. For a result, quantity_title takes the quantity's symbol or tries the
 * path readers for line voltages, sequences and powers, and quantity_label adds the unit. A reader
 * that does not know its input returns an empty value, and the public functions then fall back to
 * the machine name.
 */
#include "study/quantity_labels.h"

#include "circuit/circuit.h"
#include "circuit/network_facts.h"
#include "language/language.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace kallistor {

namespace {

using Part = SelectedQuantity::Part;

// A part of a JSON path: a key or an index.
struct PathPart {
    // A key part keeps index -1 and an index part keeps an empty key, so is_key and is_index can
    // tell the two apart without a separate tag.
    std::string key;
    int index = -1; // an index where key is empty
};

// "consumer_a.impedances[0][1]" as consumer_a, impedances, 0, 1; empty for a path of
// another shape.
std::vector<PathPart> split_path(std::string_view path)
{
    std::vector<PathPart> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            // An unclosed bracket empties the whole list. No pattern in number_label matches an
            // empty list, so the label becomes the path itself.
            if (close == std::string_view::npos)
                return {};
            int index = -1;
            const char *first = path.data() + i + 1;
            const char *last = path.data() + close;
            const auto [end, error] = std::from_chars(first, last, index);
            // from_chars stops at the first character that is no digit, so comparing its end with
            // the bracket refuses "[1x]". A negative index does pass here; is_index turns it away
            // later.
            if (error != std::errc() || end != last || first == last)
                return {};
            parts.push_back({{}, index});
            i = close + 1;
            continue;
        }
        // A key runs up to the next dot or bracket, which stays in place for the next pass: in
        // "line.Z_N[1]" the first key stops at 4, the dot is skipped, and the second stops at 8,
        // where the bracket is read.
        const std::size_t end = path.find_first_of(".[", i);
        const std::size_t stop = end == std::string_view::npos ? path.size() : end;
        parts.push_back({std::string(path.substr(i, stop - i)), -1});
        i = stop;
    }
    return parts;
}

// The size is tested before the access, so callers may ask for a position beyond the end of a
// short path and get false.
bool is_key(const std::vector<PathPart> &parts, std::size_t k, std::string_view key)
{
    return k < parts.size() && parts[k].key == key;
}

bool is_index(const std::vector<PathPart> &parts, std::size_t k)
{
    return k < parts.size() && parts[k].key.empty() && parts[k].index >= 0;
}

// The consumer a path starts with; none for another owner.
std::optional<ConsumerId> consumer_of(const std::vector<PathPart> &parts)
{
    if (is_key(parts, 0, "consumer_a"))
        return ConsumerId::A;
    if (is_key(parts, 0, "consumer_b"))
        return ConsumerId::B;
    return std::nullopt;
}

// The part of a number of a consumer: "Z_1 Realteil (Ohm)", "Ls Zweig 23 (H)".
std::string consumer_part(const std::vector<PathPart> &parts, bool star)
{
    // The argument is a position in the parts, not a branch number. Callers have checked it with
    // is_index, so the index is not negative; from 3 on there is no branch name and the bare index
    // is printed instead.
    const auto branch = [&](std::size_t k) -> std::string {
        const int index = parts[k].index;
        return index < 3 ? std::string(branch_name(star, index)) : std::to_string(index);
    };
    // Needs at least two parts. number_label calls this with three or more, so the access holds
    // even for a consumer path of an unknown kind.
    const std::string &kind = parts[1].key;
    if (parts.size() == 4 && is_index(parts, 2) && is_index(parts, 3)) {
        // The last index chooses within a pair: 0 is the real part, magnitude or Rs, and 1 is the
        // imaginary part, angle or Ls. For a delta, impedances[1][1] gives "Z_23 Imaginärteil
        // (Ohm)".
        const bool second = parts[3].index == 1;
        const std::string z = "Z_" + branch(2);
        if (kind == "impedances")
            return fill_in(second ? i18n("%1 Imaginärteil (Ohm)") : i18n("%1 Realteil (Ohm)"), {z});
        if (kind == "polar")
            return fill_in(second ? i18n("%1 Winkel (°)") : i18n("%1 Betrag (Ohm)"), {z});
        if (kind == "series_rl")
            return fill_in(second ? i18n("Ls Zweig %1 (H)") : i18n("Rs Zweig %1 (Ohm)"),
                           {branch(2)});
    }
    if (parts.size() == 3 && kind == "capacitances" && is_index(parts, 2))
        return fill_in(i18n("C Zweig %1 (F)"), {branch(2)});
    if (parts.size() == 3 && kind == "motor") {
        const std::string &value = parts[2].key;
        if (value == "P_el")
            return i18n("Elektrische Leistung P_el (kW)");
        if (value == "P_mech")
            return i18n("Mechanische Leistung P_mech (kW)");
        if (value == "cos_phi")
            return i18n("Leistungsfaktor cos(phi)");
        if (value == "eta")
            return i18n("Wirkungsgrad eta");
    }
    // The empty text tells number_label that the consumer has no such number, and it then shows
    // the path.
    return {};
}

// The unit of an impedance as the labels write it ("(ohm)" in English).
std::string ohm()
{
    return i18nc("Einheit", "Ohm");
}

// A symbol with the part chosen: "|U_Z1B|", "U_Z1B Winkel".
std::string symbol_part(const std::string &symbol, Part part)
{
    switch (part) {
    case Part::abs:
        return "|" + symbol + "|";
    case Part::re:
        return fill_in(i18n("%1 Realteil"), {symbol});
    case Part::im:
        return fill_in(i18n("%1 Imaginärteil"), {symbol});
    case Part::deg:
        return fill_in(i18n("%1 Winkel"), {symbol});
    // A quantity taken whole, without a part, keeps its bare symbol.
    default:
        return symbol;
    }
}

// A description with the part chosen: "Mitsystem Klemmenspannungen A: Betrag".
std::string phrase_part(const std::string &phrase, Part part)
{
    switch (part) {
    case Part::abs:
        return fill_in(i18n("%1: Betrag"), {phrase});
    case Part::re:
        return fill_in(i18n("%1: Realteil"), {phrase});
    case Part::im:
        return fill_in(i18n("%1: Imaginärteil"), {phrase});
    case Part::deg:
        return fill_in(i18n("%1: Winkel"), {phrase});
    default:
        return phrase;
    }
}

// "line_voltages.A.U_12" as the phasor table names it, "U_12A"; none for another path.
std::optional<std::string> line_voltage_symbol(std::string_view path)
{
    for (const ConsumerId id : consumer_ids)
        for (int k = 0; k < 3; ++k) {
            const std::string letter(1, facts_of(id).letter);
            // The path is not taken apart: the machine name of each consumer and branch is built
            // and compared, so an index or suffix left on the path makes the match fail.
            // quantity_title therefore cuts the part off first.
            if (path == "line_voltages." + letter + ".U_" + std::string(delta_branch_names[k]))
                return branch_label("U_", id, false, k);
        }
    return std::nullopt;
}

// A sequence figure's row as the phasor window's table names it: "Mitsystem",
// "Unsymmetriegrad" ...; none for another word.
std::optional<std::string> sequence_row(std::string_view word)
{
    if (word == "pos")
        return i18n("Mitsystem");
    if (word == "neg")
        return i18n("Gegensystem");
    if (word == "zero")
        return i18n("Nullsystem");
    if (word == "unbalance_percent")
        return i18n("Unsymmetriegrad");
    if (word == "zero_unbalance_percent")
        return i18n("Nullsystem-Unsymmetriegrad");
    return std::nullopt;
}

// "sequence.B.load.zero_unbalance_percent" as "Nullsystem-Unsymmetriegrad
// Zweigspannungen B"; none for another path.
std::optional<std::string> sequence_phrase(std::string_view path)
{
    constexpr std::string_view start = "sequence.";
    if (!path.starts_with(start))
        return std::nullopt;
    path.remove_prefix(start.size());
    constexpr std::string_view currents = "currents.";
    // The line currents belong to no consumer, so they are read before the loop that expects a
    // consumer's letter.
    if (path.starts_with(currents)) {
        const std::optional<std::string> row = sequence_row(path.substr(currents.size()));
        // sequence_row knows this word, but there is no such phrase for the currents; the quantity
        // keeps its machine name.
        if (!row || path.ends_with("zero_unbalance_percent"))
            return std::nullopt;
        return fill_in(i18n("%1 Leitungsströme"), {*row});
    }
    for (const ConsumerId id : consumer_ids) {
        const std::string letter(1, facts_of(id).letter);
        if (!path.starts_with(letter + "."))
            continue;
        // The 2 skips the one letter and its dot, which the test above has just confirmed.
        std::string_view rest = path.substr(2);
        // This figure is a whole phrase of its own and is missing from sequence_row, so it has to
        // be caught before the row is looked up.
        if (rest == "line_voltage_deviation_percent")
            return fill_in(i18n("Abweichung der Leiterspannungen an Klemmen %1"), {letter});
        constexpr std::string_view load = "load.";
        const bool branches = rest.starts_with(load);
        if (branches)
            rest.remove_prefix(load.size());
        // For "B.load.neg" the rest is now "neg" and branches is true, giving "Gegensystem
        // Zweigspannungen B"; "B.neg" gives "Gegensystem Klemmenspannungen B". The zero unbalance
        // is named for the branch voltages but not for the terminal voltages.
        const std::optional<std::string> row = sequence_row(rest);
        if (!row || (!branches && rest == "zero_unbalance_percent"))
            return std::nullopt;
        return fill_in(branches ? i18n("%1 Zweigspannungen %2") : i18n("%1 Klemmenspannungen %2"),
                       {*row, letter});
    }
    return std::nullopt;
}

// "powers.B.Z12.Q" as "Q Z_12B", "powers.sources.q1.cos_phi" as "cos φ Quelle 1",
// "powers.line.losses" as "Verluste der Leitung"; none for another path.
std::optional<std::string> power_phrase(std::string_view path)
{
    constexpr std::string_view start = "powers.";
    if (!path.starts_with(start))
        return std::nullopt;
    path.remove_prefix(start.size());
    // Handled before the split, because "losses" is not among the symbols below and would end in
    // none.
    if (path == "line.losses")
        return i18n("Verluste der Leitung");
    // The last dot separates owner and figure, since an owner may hold dots itself: "B.Z12.Q"
    // splits into "B.Z12" and "Q".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view owner = path.substr(0, dot);
    const std::string_view figure = path.substr(dot + 1);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> symbols{
        {{"P", "P"}, {"Q", "Q"}, {"S", "S"}, {"cos_phi", "cos φ"}}};
    const auto *symbol =
        std::ranges::find(symbols, figure, &std::pair<std::string_view, std::string_view>::first);
    if (symbol == symbols.end())
        return std::nullopt;
    const std::string name(symbol->second);
    if (owner == "sources")
        return fill_in(i18n("%1 alle Quellen"), {name});
    for (int k = 0; k < 3; ++k)
        if (owner == "sources.q" + std::to_string(k + 1))
            return fill_in(i18n("%1 Quelle %2"), {name, std::to_string(k + 1)});
    for (const std::string_view conductor : {"L1", "L2", "L3", "N"})
        if (owner == "line." + std::string(conductor))
            return fill_in(i18n("%1 Leiter %2"), {name, conductor});
    for (const ConsumerId id : consumer_ids) {
        const std::string letter(1, facts_of(id).letter);
        if (owner == letter)
            return fill_in(i18n("%1 Verbraucher %2"), {name, letter});
        // Both sets of names are tried because the path itself tells star from delta: "B.Z12" fits
        // a delta's first branch and no branch of a star. The caller need not know the consumer's
        // structure.
        for (const bool star : {true, false})
            for (int k = 0; k < 3; ++k)
                if (owner == letter + ".Z" + std::string(branch_name(star, k)))
                    return name + ' ' + branch_label("Z_", id, star, k);
    }
    return std::nullopt;
}

} // namespace

ConsumerStars consumer_stars(const nlohmann::json &document)
{
    // Star is the starting value, so a document that is no object, or a consumer that is missing
    // or no object, leaves its entry true.
    ConsumerStars stars{true, true};
    if (!document.is_object())
        return stars;
    for (const ConsumerId id : consumer_ids) {
        const auto consumer = document.find(id == ConsumerId::A ? "consumer_a" : "consumer_b");
        if (consumer == document.end() || !consumer->is_object())
            continue;
        const auto structure = consumer->find("structure");
        // Only the text "delta" makes a delta; another text or a value of another type counts as a
        // star.
        stars[static_cast<std::size_t>(id)] = structure == consumer->end() || *structure != "delta";
    }
    return stars;
}

std::string number_label(std::string_view path, const ConsumerStars &stars)
{
    const std::vector<PathPart> parts = split_path(path);
    std::string owner;
    std::string part;
    // The size test protects consumer_part, which reads the second part unchecked. The structure
    // flag matters for the branch names alone.
    if (const std::optional<ConsumerId> id = consumer_of(parts); id && parts.size() >= 3) {
        owner = *id == ConsumerId::A ? i18n("Verbraucher A") : i18n("Verbraucher B");
        part = consumer_part(parts, stars[static_cast<std::size_t>(*id)]);
    } else if (parts.size() == 3 && is_key(parts, 0, "line") && is_index(parts, 2) &&
               parts[1].key.starts_with("Z_")) {
        owner = i18n("Leitung");
        part =
            fill_in(parts[2].index == 1 ? i18n("%1 Imaginärteil (Ohm)") : i18n("%1 Realteil (Ohm)"),
                    {parts[1].key});
    } else if (parts.size() == 4 && is_key(parts, 0, "sources") && is_key(parts, 1, "U_q") &&
               is_index(parts, 2) && is_index(parts, 3)) {
        // Indices in the file start at 0 and the names at 1: sources.U_q[1][1] becomes "Quelle
        // U_q2: Winkel (°)".
        owner = fill_in(i18n("Quelle %1"), {"U_q" + std::to_string(parts[2].index + 1)});
        part = parts[3].index == 1 ? i18n("Winkel (°)") : i18n("Betrag (V)");
    }
    // The owner may be set while the part is empty, as for an unknown member of a known consumer.
    // Both must be there, or the path is returned unchanged, which number_unit relies on.
    if (owner.empty() || part.empty())
        return std::string(path);
    return owner + ": " + part;
}

std::string number_label(const nlohmann::json &document, std::string_view path)
{
    return number_label(path, consumer_stars(document));
}

std::string number_unit(std::string_view path)
{
    // The unit is the one its label names, in the same cases: a number the label
    // does not know has none.
    const std::vector<PathPart> parts = split_path(path);
    // The star flags can be arbitrary here, since they change branch names but not whether a label
    // is found. Past this test the path has one of the known shapes, so the accesses to its parts
    // below are within range.
    if (number_label(path, {true, true}) == path)
        return {};
    const bool second = !parts.empty() && parts.back().key.empty() && parts.back().index == 1;
    if (consumer_of(parts)) {
        const std::string &kind = parts[1].key;
        if (kind == "polar" && second)
            return "°";
        if (kind == "series_rl" && second)
            return "H";
        if (kind == "capacitances")
            return "F";
        if (kind == "motor")
            return parts[2].key.starts_with("P_") ? "kW" : "";
        // What remains for a consumer is in ohms: both parts of impedances, the magnitude of polar
        // and the resistance of series_rl.
        return ohm();
    }
    if (is_key(parts, 0, "sources"))
        return second ? "°" : "V";
    return ohm();
}

std::string quantity_title(const SelectedQuantity &quantity)
{
    if (!quantity.result.empty())
        return symbol_part(quantity.result, quantity.part);
    std::string_view path = quantity.name;
    // The part is the last dotted word of the name, while the readers below compare or split the
    // path without it. A name without a dot stays whole, because substr takes npos as up to the
    // end.
    if (quantity.part != Part::whole)
        path = path.substr(0, path.rfind('.'));
    // The three readers need different beginnings ("line_voltages.", "sequence.", "powers."), so
    // at most one answers and their order does not affect the title.
    if (const std::optional<std::string> symbol = line_voltage_symbol(path))
        return symbol_part(*symbol, quantity.part);
    if (const std::optional<std::string> phrase = sequence_phrase(path))
        return phrase_part(*phrase, quantity.part);
    if (const std::optional<std::string> phrase = power_phrase(path))
        return *phrase;
    // The full name is returned, not the shortened path, so the chosen part is not lost.
    return quantity.name;
}

std::string quantity_label(const SelectedQuantity &quantity)
{
    const std::string_view unit = quantity_unit(quantity);
    if (unit == "1") // a ratio, cos φ
        return quantity_title(quantity);
    return quantity_title(quantity) + " (" + std::string(unit) + ")";
}

std::string quantity_label(std::string_view name)
{
    const std::optional<SelectedQuantity> quantity = quantity_named(name);
    return quantity ? quantity_label(*quantity) : std::string(name);
}

} // namespace kallistor
