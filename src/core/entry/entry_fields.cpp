/*
 * Turns typed field texts into values of the circuit or of the running entries, and builds the
 * messages, tooltips and start texts that go with them. One constant table describes the edit
 * fields; find_field picks a row and stored_value turns it into the address of the value it stands
 * for right now. commit_edit parses the text first, then resolves that address, checks the row's
 * bounds and only then writes. start_entry sets the session's kind and afterwards fills the same
 * addresses, because an entry field has an address only while its kind is the one running.
 */
#include "entry/entry_fields.h"

#include "circuit/complex_ops.h"
#include "circuit/number_text.h"
#include "language/language.h"

#include "circuit/network_facts.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace kallistor {

namespace {

using enum FieldQuantity;
// In the table rows A and B are consumers, while C, which comes in through the `using enum` above,
// is the capacitance quantity.
constexpr ConsumerId A = ConsumerId::A;
constexpr ConsumerId B = ConsumerId::B;

// Bounds as long double literals: a bound typed as text ("0.1") must parse to
// exactly the bound, or the inclusive check would refuse it.
constexpr Real max_impedance = 1e10L;     // ohm
// A thousandth of the bound for consumer A: 5E8 is accepted in E_a3_11 and refused in E_b3_11.
constexpr Real max_rs_b = 1e7L;           // ohm, consumer B's series resistances
constexpr Real max_inductance = 10000.0L; // H
// Above zero, so a typed 0 is refused; kind 4 divides by omega C.
constexpr Real min_capacitance = 1e-12L;  // F
constexpr Real max_capacitance = 100.0L;  // F
// The fields take kW, so the power range runs from 1 mW to 1 MW.
constexpr Real min_power = 1e-6L;         // kW
constexpr Real max_power = 1000.0L;       // kW
constexpr Real min_factor = 0.1L;         // cos_phi and eta

// Consumer A is only a filler in these rows. stored_value settles source and line quantities
// before it looks at the consumer, and kind 0 keeps the rows out of start_entry's loop.
constexpr FieldSpec general(std::string_view name, FieldQuantity quantity, int index, Real lower,
                            Real upper)
{
    return {name, quantity, A, 0, index, 0, lower, upper};
}

// `branch` counts from 0 and `slot` from 1: the left field of branch k has slot 2k + 1, the right
// one 2k + 2. Kind 4 has one field per branch and so uses slots 1, 3 and 5. The motor kinds use
// the same odd slots but keep branch 0, since their values belong to the whole consumer.
constexpr FieldSpec entry(std::string_view name, ConsumerId consumer, int kind,
                          FieldQuantity quantity, int branch, int slot, Real lower, Real upper)
{
    return {name, quantity, consumer, kind, branch, slot, lower, upper};
}

// The zero bounds are never compared, because `none` has no stored value and commit_edit returns
// before the range check. The branch serves only to name the impedance in the tooltip.
constexpr FieldSpec equivalence(std::string_view name, ConsumerId consumer, int branch)
{
    return {name, none, consumer, 0, branch, 0, 0, 0};
}

// start_entry walks these rows from top to bottom, so their order within a kind is the order of
// the texts it returns. The array size has to follow the rows: one row too many does not compile,
// but one too few leaves a zeroed row with an empty name at the end.
constexpr std::array<FieldSpec, 78> fields{{
    general("E_u1", source_abs, 0, 0, 500),
    general("E_u2", source_abs, 1, 0, 500),
    general("E_u3", source_abs, 2, 0, 500),
    general("E_p1", source_deg, 0, -360, 360),
    general("E_p2", source_deg, 1, -360, 360),
    general("E_p3", source_deg, 2, -360, 360),

    general("E_zl1re", line_re, 0, 0, max_impedance),
    general("E_zl2re", line_re, 1, 0, max_impedance),
    general("E_zl3re", line_re, 2, 0, max_impedance),
    general("E_znre", line_re, 3, 0, max_impedance),
    general("E_zl1im", line_im, 0, -max_impedance, max_impedance),
    general("E_zl2im", line_im, 1, -max_impedance, max_impedance),
    general("E_zl3im", line_im, 2, -max_impedance, max_impedance),
    general("E_znim", line_im, 3, -max_impedance, max_impedance),

    entry("E_a1_11", A, 1, Z_re, 0, 1, 0, max_impedance),
    entry("E_a1_12", A, 1, Z_im, 0, 2, -max_impedance, max_impedance),
    entry("E_a1_21", A, 1, Z_re, 1, 3, 0, max_impedance),
    entry("E_a1_22", A, 1, Z_im, 1, 4, -max_impedance, max_impedance),
    entry("E_a1_31", A, 1, Z_re, 2, 5, 0, max_impedance),
    entry("E_a1_32", A, 1, Z_im, 2, 6, -max_impedance, max_impedance),
    entry("E_a2_11", A, 2, Z_abs, 0, 1, 0, max_impedance),
    entry("E_a2_12", A, 2, Z_deg, 0, 2, -360, 360),
    entry("E_a2_21", A, 2, Z_abs, 1, 3, 0, max_impedance),
    entry("E_a2_22", A, 2, Z_deg, 1, 4, -360, 360),
    entry("E_a2_31", A, 2, Z_abs, 2, 5, 0, max_impedance),
    entry("E_a2_32", A, 2, Z_deg, 2, 6, -360, 360),
    entry("E_a3_11", A, 3, Rs, 0, 1, 0, max_impedance),
    entry("E_a3_12", A, 3, Ls, 0, 2, 0, max_inductance),
    entry("E_a3_21", A, 3, Rs, 1, 3, 0, max_impedance),
    entry("E_a3_22", A, 3, Ls, 1, 4, 0, max_inductance),
    entry("E_a3_31", A, 3, Rs, 2, 5, 0, max_impedance),
    entry("E_a3_32", A, 3, Ls, 2, 6, 0, max_inductance),
    entry("E_a4_1", A, 4, C, 0, 1, min_capacitance, max_capacitance),
    entry("E_a4_2", A, 4, C, 1, 3, min_capacitance, max_capacitance),
    entry("E_a4_3", A, 4, C, 2, 5, min_capacitance, max_capacitance),
    entry("E_a5_1", A, 5, P_el, 0, 1, min_power, max_power),
    entry("E_a5_2", A, 5, cos_phi, 0, 3, min_factor, 1),
    entry("E_a6_1", A, 6, P_mech, 0, 1, min_power, max_power),
    entry("E_a6_2", A, 6, cos_phi, 0, 3, min_factor, 1),
    entry("E_a6_3", A, 6, eta, 0, 5, min_factor, 1),

    entry("E_b1_11", B, 1, Z_re, 0, 1, 0, max_impedance),
    entry("E_b1_12", B, 1, Z_im, 0, 2, -max_impedance, max_impedance),
    entry("E_b1_21", B, 1, Z_re, 1, 3, 0, max_impedance),
    entry("E_b1_22", B, 1, Z_im, 1, 4, -max_impedance, max_impedance),
    entry("E_b1_31", B, 1, Z_re, 2, 5, 0, max_impedance),
    entry("E_b1_32", B, 1, Z_im, 2, 6, -max_impedance, max_impedance),
    entry("E_b2_11", B, 2, Z_abs, 0, 1, 0, max_impedance),
    entry("E_b2_12", B, 2, Z_deg, 0, 2, -360, 360),
    entry("E_b2_21", B, 2, Z_abs, 1, 3, 0, max_impedance),
    entry("E_b2_22", B, 2, Z_deg, 1, 4, -360, 360),
    entry("E_b2_31", B, 2, Z_abs, 2, 5, 0, max_impedance),
    entry("E_b2_32", B, 2, Z_deg, 2, 6, -360, 360),
    entry("E_b3_11", B, 3, Rs, 0, 1, 0, max_rs_b),
    entry("E_b3_12", B, 3, Ls, 0, 2, 0, max_inductance),
    entry("E_b3_21", B, 3, Rs, 1, 3, 0, max_rs_b),
    entry("E_b3_22", B, 3, Ls, 1, 4, 0, max_inductance),
    entry("E_b3_31", B, 3, Rs, 2, 5, 0, max_rs_b),
    entry("E_b3_32", B, 3, Ls, 2, 6, 0, max_inductance),
    entry("E_b4_1", B, 4, C, 0, 1, min_capacitance, max_capacitance),
    entry("E_b4_2", B, 4, C, 1, 3, min_capacitance, max_capacitance),
    entry("E_b4_3", B, 4, C, 2, 5, min_capacitance, max_capacitance),
    entry("E_b5_1", B, 5, P_el, 0, 1, min_power, max_power),
    entry("E_b5_2", B, 5, cos_phi, 0, 3, min_factor, 1),
    entry("E_b6_1", B, 6, P_mech, 0, 1, min_power, max_power),
    entry("E_b6_2", B, 6, cos_phi, 0, 3, min_factor, 1),
    entry("E_b6_3", B, 6, eta, 0, 5, min_factor, 1),

    equivalence("E_a11", A, 0),
    equivalence("E_a21", A, 1),
    equivalence("E_a31", A, 2),
    equivalence("E_a12", A, 0),
    equivalence("E_a22", A, 1),
    equivalence("E_a32", A, 2),
    equivalence("E_b11", B, 0),
    equivalence("E_b21", B, 1),
    equivalence("E_b31", B, 2),
    equivalence("E_b12", B, 0),
    equivalence("E_b22", B, 1),
    equivalence("E_b32", B, 2),
}};

// Rows: input kinds 1 ... 6; slots: row 1 left, row 1 right, row 2 left, ...
constexpr std::array<std::array<Real, 6>, 6> start_values{{
    {1000, 0, 1000, 0, 1000, 0},
    {1000, 0, 1000, 0, 1000, 0},
    {1000, 0, 1000, 0, 1000, 0},
    {1e-6L, 0, 1e-6L, 0, 1e-6L, 0},
    {10, 0, 0.9L, 0, 0, 0},
    {10, 0, 0.9L, 0, 0.8L, 0},
}};

// Expects 0 ... 2, as in the table; any index other than 0 and 1 gives the third source.
Polar &source(Circuit &circuit, int index)
{
    return index == 0 ? circuit.U_q1 : index == 1 ? circuit.U_q2 : circuit.U_q3;
}

// Conductor 0 ... 3: L1, L2, L3, N.
Complex &conductor(Circuit &circuit, int index)
{
    // Index 3, the neutral, is taken by the default, so that every path returns a reference.
    switch (index) {
    case 0:
        return circuit.Z_L1;
    case 1:
        return circuit.Z_L2;
    case 2:
        return circuit.Z_L3;
    default:
        return circuit.Z_N;
    }
}

// Together with is_line this decides in commit_edit whether a stored value clears the results.
bool is_source(FieldQuantity q)
{
    return q == source_abs || q == source_deg;
}

bool is_line(FieldQuantity q)
{
    return q == line_re || q == line_im;
}

// commit_edit passes the text with its commas already replaced, so 12,5x is quoted as 12.5x. The
// \r separates the lines of the dialog.
std::string invalid_text_message(std::string_view text)
{
    return fill_in(i18n("Ihre Eingabe   %1\renthält unzulässige Zeichen!"), {text});
}

// For a text such as 1E99999, which has the form of a number but does not fit into Real, so there
// is no value to compare with the bounds.
std::string too_large_message(std::string_view text)
{
    return fill_in(i18n("Ihre Eingabe   %1\rist keine zulässige Zahl!"), {text});
}

// The bounds read as three significant digits: 5.00E+002. The second line starts
// 23 blanks in, below the typed text.
std::string out_of_range_message(std::string_view text, Real lower, Real upper)
{
    return fill_in(i18n("Ihre Eingabe   %1   liegt ausserhalb des zulässigen Wertebereiches!\r"
                        "                       %2 <= Zahl <= %3"),
                   {text, format_exponent(lower, 2), format_exponent(upper, 2)});
}

// The quantity of a field and its unit in words (%1 the field's symbol or its
// consumer's letter), and a value in E notation with what it stands for.
struct FieldHint {
    // The search key of field_tooltip.
    FieldQuantity quantity;
    // Kept untranslated: I18N_NOOP only marks the text for the translators, and i18n looks it up
    // when the tooltip is built, so the constant table follows the language in use.
    const char *text;
    std::string_view example;
    std::string_view meaning;
};

// One row for each quantity except `none`. field_tooltip takes a missing row to mean an
// equivalence-panel field, so a new quantity without a row here would get that text.
constexpr std::array<FieldHint, 15> field_hints{{
    {source_abs, I18N_NOOP("Effektivwert der Quellspannung %1 in V"), "2.3E2", "230 V"},
    {source_deg, I18N_NOOP("Winkel der Quellspannung %1 in Grad"), "-1.2E2", "-120°"},
    {line_re, I18N_NOOP("Realteil der Leitungsimpedanz %1 in Ohm"), "2.5E-1", "0.25 Ω"},
    {line_im, I18N_NOOP("Imaginärteil der Leitungsimpedanz %1 in Ohm"), "8E-2", "0.08 Ω"},
    {Z_re, I18N_NOOP("Realteil der Impedanz %1 in Ohm"), "4.7E3", "4.7 kΩ"},
    {Z_im, I18N_NOOP("Imaginärteil der Impedanz %1 in Ohm"), "-1.5E2", "-150 Ω"},
    {Z_abs, I18N_NOOP("Betrag der Impedanz %1 in Ohm"), "1.2E3", "1.2 kΩ"},
    {Z_deg, I18N_NOOP("Winkel der Impedanz %1 in Grad"), "3.7E1", "37°"},
    {Rs, I18N_NOOP("Serienwiderstand %1 in Ohm"), "4.7E1", "47 Ω"},
    {Ls, I18N_NOOP("Serieninduktivität %1 in H"), "2.2E-3", "2.2 mH"},
    {C, I18N_NOOP("Kapazität %1 in F"), "4.7E-6", "4.7 µF"},
    {P_el, I18N_NOOP("Elektrische Leistung P_el von Verbraucher %1 in kW"), "7.5E-1", "0.75 kW"},
    {P_mech, I18N_NOOP("Mechanische Leistung P_mech von Verbraucher %1 in kW"), "1.5E1", "15 kW"},
    {cos_phi, I18N_NOOP("Leistungsfaktor cos(phi) von Verbraucher %1, ohne Einheit"), "8.5E-1",
     "0.85"},
    {eta, I18N_NOOP("Wirkungsgrad eta von Verbraucher %1, ohne Einheit"), "9E-1", "0.9"},
}};

// A bound in its shortest text, the exponent as the fields take it: 500, 0.1, 1E-12,
// 1E10.
std::string bound_text(Real bound)
{
    // The shortest text of a double has at most 24 characters, so the conversion cannot run out of
    // room.
    std::array<char, 32> buffer{};
    // Without a format argument to_chars picks the shorter of fixed and exponent notation, and
    // fixed when both are equally long: 10000 stays 10000, while 1e7 becomes 1e+07.
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(bound));
    std::string text(buffer.data(), written.ptr);
    const std::size_t e = text.find('e');
    // Bounds such as 500 or 0.1 come out in fixed notation and are finished here.
    if (e == std::string::npos)
        return text;
    std::string exponent = text.substr(e + 1);
    // The sign has to be read before the next step erases it along with the leading zeros: 1e-06
    // has the exponent -06, which is cut to 6 and put back as 1E-6; 1e+10 ends as 1E10.
    const bool negative = exponent.front() == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e) + 'E' + (negative ? "-" : "") + exponent;
}

// The symbol of the field's quantity, or its consumer's letter where the text names
// the consumer.
std::string field_symbol(const FieldSpec &field, bool star)
{
    constexpr std::array<std::string_view, 4> conductors{"Z_L1", "Z_L2", "Z_L3", "Z_N"};
    std::string letter(1, facts_of(field.consumer).letter);
    // Puts symbol, branch and consumer together: for branch index 0 of consumer A, C_1A in star
    // and C_12A in delta.
    const auto branch = [&](std::string_view symbol) {
        return std::string(symbol) + std::string(branch_name(star, field.index)) + letter;
    };
    switch (field.quantity) {
    case source_abs:
    case source_deg:
        return "U_q" + std::to_string(field.index + 1);
    case line_re:
    case line_im:
        return std::string(conductors.at(static_cast<std::size_t>(field.index)));
    case Rs:
        return branch("R_");
    case Ls:
        return branch("L_");
    case C:
        return branch("C_");
    case P_el:
    case P_mech:
    case cos_phi:
    case eta:
        return letter;
    default:
        // Covers the four impedance quantities of kinds 1 and 2 and also `none`, so an
        // equivalence-panel field gets a symbol too.
        return branch("Z_");
    }
}

} // namespace

// Fills in twice: the symbol goes into the translated description first, and the result becomes
// the first argument of the frame with range and example.
std::string field_tooltip(const FieldSpec &field, bool star)
{
    const std::string symbol = field_symbol(field, star);
    const auto *hint = std::ranges::find(field_hints, field.quantity, &FieldHint::quantity);
    if (hint == field_hints.end())
        return fill_in(i18n("Äquivalente Impedanz %1: das Ergebnis der Umrechnung; eine Eingabe "
                            "hier wird nicht übernommen"),
                       {symbol});
    return fill_in(i18n("%1, %2 … %3, z. B. %4 für %5"),
                   {fill_in(i18n(hint->text), {symbol}), bound_text(field.lower),
                    bound_text(field.upper), hint->example, hint->meaning});
}

// The span refers to a constant with static lifetime, so it and the pointers from find_field stay
// valid for the whole run.
std::span<const FieldSpec> field_table()
{
    return fields;
}

const FieldSpec *find_field(std::string_view name)
{
    // The table by name, for a binary search: a circuit file commits some thirty
    // fields, and a scan of the 78 names cost a twentieth of reading it.
    static const std::array<const FieldSpec *, fields.size()> by_name = [] {
        // Pointers are sorted rather than the rows, which have to keep their order for
        // start_entry. The index is built once, on the first call.
        std::array<const FieldSpec *, fields.size()> sorted{};
        std::ranges::transform(fields, sorted.begin(),
                               [](const FieldSpec &field) { return &field; });
        std::ranges::sort(sorted, {}, &FieldSpec::name);
        return sorted;
    }();
    // lower_bound gives the first name not less than the one sought. For an unknown name that is a
    // different row or the end, hence both tests.
    const auto it = std::ranges::lower_bound(by_name, name, {}, &FieldSpec::name);
    return it != by_name.end() && (*it)->name == name ? *it : nullptr;
}

// `kind` is not checked here and has to be 1 ... 6; start_entry tests it beforehand. Kind 5 reads
// the fifth row, where slot 3 holds 0.9, the start value of cos_phi.
const std::array<Real, 6> &entry_start_values(int kind)
{
    return start_values[static_cast<std::size_t>(kind - 1)];
}

// Works in two stages: source and line values need no entry, consumer values need a running one of
// the right kind. The pointer leads into `circuit` or `sessions` and is chosen by the structure at
// the time of the call, so fetch it again after a structure switch.
Real *stored_value(Circuit &circuit, EntrySessions &sessions, const FieldSpec &field)
{
    switch (field.quantity) {
    case source_abs:
        return &source(circuit, field.index).abs;
    case source_deg:
        return &source(circuit, field.index).deg;
    case line_re:
        return &conductor(circuit, field.index).re;
    case line_im:
        return &conductor(circuit, field.index).im;
    case none:
        return nullptr;
    default:
        break;
    }

    ConsumerEntrySession &session = sessions[field.consumer];
    // Without the first test, a row of kind 0 would match a session with no entry running, whose
    // kind is 0 as well.
    if (field.kind == 0 || field.kind != session.kind)
        return nullptr;
    Consumer &consumer = circuit[field.consumer];
    // Selects both the polar values and the entry record, so star and delta each keep their own.
    const Structure structure = consumer.structure();
    // Kind 1 writes directly into the consumer's impedance. The other kinds fill `polar` or
    // `entries`, and the impedance follows only with the conversion.
    Complex &Z = consumer.Z()[static_cast<std::size_t>(field.index)];
    TypedPolar &polar = session.polar[structure];
    ConsumerEntries &entries = consumer.entries[structure];
    switch (field.quantity) {
    case Z_re:
        return &Z.re;
    case Z_im:
        return &Z.im;
    case Z_abs:
        return &polar.Z_abs[field.index];
    case Z_deg:
        return &polar.Z_deg[field.index];
    case Rs:
        return &entries.Rs[field.index];
    case Ls:
        return &entries.Ls[field.index];
    case C:
        return &entries.C[field.index];
    // The motor quantities exist once per structure, so the index is not used from here on.
    case P_el:
        return &entries.P_el;
    case P_mech:
        return &entries.P_mech;
    case cos_phi:
        return &entries.cos_phi;
    case eta:
        return &entries.eta;
    default:
        return nullptr;
    }
}

// Parsing comes before the field lookup, so a text that is no number is refused even in a field
// that stores nothing. All refusals return before the single write.
CommitResult commit_edit(Circuit &circuit, EntrySessions &sessions, std::string_view field_name,
                         std::string_view text, FieldTexts texts)
{
    CommitResult result;
    std::string number{text};
    // Works on the copy, so 2,3E2 is read as 2.3E2, that is 230. The messages quote this copy too.
    std::ranges::replace(number, ',', '.');

    const ParsedNumber parsed = parse_number(number);
    if (parsed.status == ParseStatus::invalid) {
        result.status = CommitStatus::refused_invalid;
        result.message = invalid_text_message(number);
        return result;
    }
    if (parsed.status == ParseStatus::too_large) {
        result.status = CommitStatus::refused_too_large;
        result.message = too_large_message(number);
        return result;
    }

    const FieldSpec *field = find_field(field_name);
    Real *value = field ? stored_value(circuit, sessions, *field) : nullptr;
    // Unknown name, equivalence-panel field or an entry field whose kind is not running: the
    // status keeps its default, `ignored`.
    if (!value)
        return result;

    // Written so that a NaN fails too.
    if (!(field->lower <= parsed.value && parsed.value <= field->upper)) {
        result.status = CommitStatus::refused_range;
        result.message = out_of_range_message(number, field->lower, field->upper);
        return result;
    }

    *value = field->quantity == source_deg ? normalize_angle(parsed.value) : parsed.value;
    result.status = CommitStatus::stored;
    // Formats the stored value, not the typed one: a source angle typed as 240 is stored as -120,
    // and the field then shows that. Angles of kind 2 are kept as typed.
    if (texts == FieldTexts::written)
        result.field_text = format_number(*value);

    // A new source or line value wipes the report at once; the results follow when
    // both consumers are entered, otherwise they wait for the one being entered.
    result.clear_results = is_source(field->quantity) || is_line(field->quantity);
    // Asked after consumer fields as well. start_entry has withdrawn `entered` from the consumer
    // being edited, so its commits normally wait for the finish button.
    result.recalculate = circuit.both_entered();
    return result;
}

std::vector<FieldText> start_entry(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer,
                                   int chosen_kind, FieldTexts field_texts)
{
    std::vector<FieldText> texts;
    // Tested before anything is written, and it also protects the row lookup in
    // entry_start_values.
    if (chosen_kind < 1 || chosen_kind > 6)
        return texts;
    Consumer &c = circuit[consumer];
    // Starting again the entry on show is a deliberate reset to the start values.
    const bool restart = sessions[consumer].kind == chosen_kind;
    // The converted values fit only the same kind and structure: slot 3 is a resistance in kind 3
    // but cos_phi in kind 5. Both this and `restart` have to be worked out before the session's
    // kind is overwritten below.
    const bool own_values =
        !restart && c.converted_kind == chosen_kind && c.converted_star == c.star;
    c.entered = false;
    // If this stayed set, apply_opened_conductors would later withdraw `entered` from a consumer
    // that has been finished properly.
    c.entered_by_cut_off = false;
    c.kind = chosen_kind;
    // Has to come before the loop: stored_value gives nullptr for any other kind, and the loop
    // writes through the pointer without a test.
    sessions[consumer].kind = chosen_kind;

    // The consumer's own values are values it was converted from: committed, so
    // inside the fields' ranges.
    const std::array<Real, 6> &values =
        own_values ? c.converted_values : entry_start_values(chosen_kind);
    // Finds six rows for kinds 1 to 3, three for kinds 4 and 6, and two for kind 5; slots without
    // a field are passed over.
    for (const FieldSpec &field : fields) {
        if (field.consumer != consumer || field.kind != chosen_kind)
            continue;
        Real *value = stored_value(circuit, sessions, field);
        *value = values[static_cast<std::size_t>(field.slot - 1)];
        // Only the texts depend on this; the value is already stored.
        if (field_texts == FieldTexts::written)
            texts.push_back({field.name, format_number(*value)});
    }
    return texts;
}

// Leaves the typed values and the consumer's `entered` mark as they are. With the kind at 0, the
// next start of the same kind does not count as a restart.
void end_entry(EntrySessions &sessions, ConsumerId consumer)
{
    sessions[consumer].kind = 0;
}

} // namespace kallistor
