/*
 * Turns one consumer's solved values into lines of text and adds them as titled blocks to a list
 * that the caller owns. A short-lived ConsumerReport takes the notation and structure from the
 * circuit, picks the consumer's wording from a table and then runs either the star or the delta
 * path. Both paths open one writer per grid row and send each value through a helper that chooses
 * the polar or the rectangular form. A refused consumer gets a separate alert block instead, which
 * does not use that class.
 */
#include "painting/consumer_report.h"

#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "language/language.h"

#include <array>
#include <string>

namespace kallistor {

namespace {

// The texts in which consumer B's report differs from consumer A's.
// The titles are marked for the catalog and translated where they are written.
struct ConsumerReportTexts {
    const char *star_currents_title;
    const char *delta_currents_title;
    const char *conductor_currents_title;
    const char *star_voltages_title;
    const char *delta_voltages_title;
    const char *powers_title;
    // Used for a delta consumer in rectangular notation; in polar notation the delta report takes
    // powers_title, as the star report does in both.
    const char *delta_rect_powers_title;
    std::string_view star_current_rect_gap; // blanks after "=" of a star current
    std::string_view conductor_rect_open;   // around a delta conductor current
    std::string_view conductor_rect_close;
    std::string_view total_label;
    // Total label of the star report in rectangular notation. The delta report uses total_label in
    // both notations.
    std::string_view star_rect_total_label;
};

// The initialisers are positional: seven titles, then five text fragments, in the order of the
// struct. Two swapped strings would still compile and merely show up under the wrong heading.
constexpr ConsumerReportTexts consumer_a_texts{
    I18N_NOOP("Verbraucher A: Ströme in AMPERE :"),
    I18N_NOOP("Ströme im Verbraucher A in AMPERE :"),
    I18N_NOOP("Ströme zum Verbraucher A in AMPERE :"),
    I18N_NOOP("Verbraucher A: Spannungen in VOLT :"),
    I18N_NOOP("Verbraucher A: Spannungen in VOLT :"),
    I18N_NOOP("Verbraucher A: Leistungen in kVA :"),
    I18N_NOOP("Verbraucher A: Leistungen in kVA:"),
    "  ",
    "",
    "",
    "S_Ages= ",
    "S_Ages= ",
};

constexpr ConsumerReportTexts consumer_b_texts{
    I18N_NOOP("Ströme im Verbraucher B in AMPERE :"),
    I18N_NOOP("Ströme im Verbraucher B in AMPERE :"),
    I18N_NOOP("Ströme zum Verbraucher B in AMPERE :"),
    I18N_NOOP("Verbraucher B : Spannungen in Volt :"),
    I18N_NOOP("Verbraucher B : Spannungen in VOLT :"),
    I18N_NOOP("Verbraucher B : Leistungen in kVA :"),
    I18N_NOOP("Verbraucher B : Leistungen in kVA :"),
    " ",
    "( ",
    " ) A",
    "S_Bges= ",
    "S_Bges = ",
};

// Indexed by the numeric value of ConsumerId, so the order here has to follow the enumerators.
constexpr std::array<ConsumerReportTexts, 2> texts_of{consumer_a_texts, consumer_b_texts};

// The two strings of a pair differ only in the sign before j. The conductor variant also carries
// the unit A, because a polar line gets no suffix that could supply it.
constexpr SeparatorPair branch_current_polar{"· exp(+j ", "· exp(-j "};
constexpr SeparatorPair conductor_current_polar{" A· exp(+j ", " A· exp(-j "};

// Cells: title offset and gap to the first value line, px.
constexpr int current_title_offset = 5;
constexpr int current_first_gap = 20;
constexpr int voltage_title_offset = 5;
constexpr int voltage_first_gap = 20;
constexpr int power_title_offset = 3;
constexpr int power_first_gap = 15;

// Divisor for powers on their way into the text, so 1500 is shown as 1.5; the solution itself
// stays unscaled.
constexpr Real va_per_kva = 1000;

// Joins the four parts without adding blanks, so spacing must come from the tail: "U_Z", "1", 'A'
// and " = " give "U_Z1A = ".
std::string label(std::string_view prefix, std::string_view branch, char letter,
                  std::string_view tail)
{
    std::string text(prefix);
    text += branch;
    text += letter;
    text += tail;
    return text;
}

class ConsumerReport {
public:
    // Notation and structure are copied, but the consumer's solution and the block list are held
    // by reference and must outlive this object.
    ConsumerReport(const Circuit &circuit, const Solution &solution, ConsumerId id,
                   std::vector<ReportBlock> &blocks)
        : polar_(circuit.display_polar), star_(circuit[id].star), c_(solution[id]),
          letter_(facts_of(id).letter), x_(facts_of(id).origin_x + report_text_indent),
          t_(texts_of[static_cast<std::size_t>(id)]), blocks_(blocks)
    {
    }

    void run()
    {
        if (star_)
            run_star();
        else
            run_delta();
    }

private:
    // Opens a writer at the top of the given grid row in this consumer's column. The title arrives
    // as a catalog key and is translated here, so callers must pass the marked text and not a
    // translated one.
    BlockWriter block(int row, int title_offset, const char *title, int first_gap)
    {
        return {blocks_,      x_,          report_rows[static_cast<std::size_t>(row)],
                title_offset, i18n(title), first_gap};
    }

    // Formats one value in the notation chosen for the circuit: magnitude and angle in degrees, or
    // real and imaginary part. The suffix reaches rectangular lines only.
    std::string line(std::string_view polar_label, SeparatorPair polar_separators,
                     std::string_view rect_label, SeparatorPair rect_separators,
                     const Phasor &value, std::string_view rect_suffix = {}) const
    {
        if (polar_)
            return value_line(polar_label, polar_separators, true, value.abs, value.deg);
        return value_line(rect_label, rect_separators, false, value.re, value.im, rect_suffix);
    }

    // Shown in kVA.
    std::string power_line(std::string_view polar_label, std::string_view rect_label,
                           const Phasor &power) const
    {
        // Only the magnitude is scaled, since the angle does not depend on the unit; in the
        // rectangular form both parts are divided.
        if (polar_)
            return value_line(polar_label, exp_separators, true, power.abs / va_per_kva, power.deg);
        return value_line(rect_label, wide_j_separators, false, power.re / va_per_kva,
                          power.im / va_per_kva);
    }

    // Fills rows 1, 3 and 4. Row 2 is left out because in a star each branch carries its
    // conductor's current, so I_conductor already serves as the branch current.
    void run_star()
    {
        const char L = letter_;
        BlockWriter currents =
            block(1, current_title_offset, t_.star_currents_title, current_first_gap);
        // The gap differs per consumer: A ends up with " =  " and B with " = ".
        const std::string rect_tail = std::string(" =") + std::string(t_.star_current_rect_gap);
        for (int k = 0; k < 3; ++k)
            currents.line(line(label("I_", star_branch_names[k], L, " = "), branch_current_polar,
                               label("I_", star_branch_names[k], L, rect_tail), wide_j_separators,
                               c_.I_conductor[k]));

        BlockWriter voltages =
            block(3, voltage_title_offset, t_.star_voltages_title, voltage_first_gap);
        for (int k = 0; k < 3; ++k) {
            const std::string name = label("U_Z", star_branch_names[k], L, " = ");
            voltages.line(line(name, exp_separators, name, wide_j_separators, c_.U_branch[k]));
        }

        BlockWriter powers = block(4, power_title_offset, t_.powers_title, power_first_gap);
        for (int k = 0; k < 3; ++k) {
            const std::string name = label("S_Z", star_branch_names[k], L, " = ");
            powers.line(power_line(name, name, c_.S_star[k]));
        }
        powers.line(power_line(t_.total_label, t_.star_rect_total_label, c_.S_total));
    }

    // Fills rows 1 to 4. Branch and conductor currents differ in a delta, so they get separate
    // blocks, the first labelled with the delta branch names and the second with the star names.
    void run_delta()
    {
        const char L = letter_;
        BlockWriter branch_currents =
            block(1, current_title_offset, t_.delta_currents_title, current_first_gap);
        for (int k = 0; k < 3; ++k)
            branch_currents.line(
                line(label("I_", delta_branch_names[k], L, " =  "), branch_current_polar,
                     label("I_", delta_branch_names[k], L, " = "), j_separators, c_.I_delta[k]));

        BlockWriter conductor_currents =
            block(2, current_title_offset, t_.conductor_currents_title, current_first_gap);
        // For consumer B the opening bracket goes into the label and " ) A" follows as the suffix,
        // framing the value as "( ... ) A". Both parts are empty for A, and they must stay paired.
        const std::string rect_tail = std::string(" = ") + std::string(t_.conductor_rect_open);
        for (int k = 0; k < 3; ++k)
            conductor_currents.line(
                line(label("I_", star_branch_names[k], L, " =  "), conductor_current_polar,
                     label("I_", star_branch_names[k], L, rect_tail), wide_j_separators,
                     c_.I_conductor[k], t_.conductor_rect_close));

        BlockWriter voltages =
            block(3, voltage_title_offset, t_.delta_voltages_title, voltage_first_gap);
        for (int k = 0; k < 3; ++k) {
            const std::string name = label("U_", delta_branch_names[k], L, " = ");
            voltages.line(line(name, exp_separators, name, wide_j_separators, c_.U_branch[k]));
        }

        BlockWriter powers =
            block(4, power_title_offset, polar_ ? t_.powers_title : t_.delta_rect_powers_title,
                  power_first_gap);
        // The label depends on the notation here: "S_" in polar lines, "S_Z" in rectangular ones.
        for (int k = 0; k < 3; ++k)
            powers.line(power_line(label("S_", delta_branch_names[k], L, " = "),
                                   label("S_Z", delta_branch_names[k], L, " = "), c_.S_delta[k]));
        powers.line(power_line(t_.total_label, t_.total_label, c_.S_total));
    }

    bool polar_;
    bool star_;
    const ConsumerSolution &c_;
    char letter_;
    int x_;
    const ConsumerReportTexts &t_;
    std::vector<ReportBlock> &blocks_;
};

} // namespace

// Does not look at the consumer's refusal; choosing between this and report_refusal is up to the
// caller.
void report_consumer(const Circuit &circuit, const Solution &solution, ConsumerId id,
                     std::vector<ReportBlock> &blocks)
{
    ConsumerReport(circuit, solution, id, blocks).run();
}

void report_refusal(const Solution &solution, ConsumerId id, std::vector<ReportBlock> &blocks)
{
    // An empty optional means the consumer was accepted, and the block list stays untouched.
    const std::optional<Refusal> &refusal = solution[id].refusal;
    if (!refusal)
        return;
    // Where the currents block would start; both lines stay within row 1 and, at
    // 6.6 px a character, within the 260 px up to the cell's right edge.
    BlockWriter block(blocks, facts_of(id).origin_x + report_text_indent, report_rows[1],
                      current_title_offset, refusal_reason(refusal->message), report_line_pitch);
    // The reason stands in the title's place, so this is the block's only value line; the
    // threshold replaces %1.
    block.line(
        fill_in(i18n("keine Ergebnisse (Grenze %1 Ohm)"), {format_fixed(plausibility_threshold, 0, 3)}));
    // Marks the block just written, so nothing else may be appended to the list before this point.
    blocks.back().alert = true;
}

} // namespace kallistor
