/*
 * Writes the results that belong to the network as a whole: first the star-point voltages that
 * apply, placed under their consumer, then the generator column, then the line column. Values come
 * ready from the solution; the code here chooses what is shown, the number form and the unit
 * scale. The display flag and the conductor count are read once and steer all blocks of both
 * columns.
 */
#include "painting/network_report.h"

#include "language/language.h"
#include <string>

namespace kallistor {

namespace {

constexpr Real va_per_kva = 1000;

struct StarPointTexts {
    const char *middle_title; // marked for the catalog
    std::string_view label;
    std::string_view rect_label;
    SeparatorPair polar;
};

// Indexed by ConsumerId. In polar form the unit V sits inside the separators, in front of exp. In
// rectangular form rect_label opens a parenthesis that the " ) V" passed in report_star_point
// closes, so the two must change together.
constexpr std::array<StarPointTexts, 2> star_point_texts{{
    {I18N_NOOP("Sternpunkt \"SPA\"  im Verbraucher A"),
     "U_SPA = ",
     "U_SPA = (",
     {" V ·exp(+j ", " V ·exp(-j "}},
    {I18N_NOOP("Sternpunkt \"SPB\"  im Verbraucher B"),
     "U_SPB = ",
     "U_SPB = (",
     {" V·exp(+j ", " V·exp(-j "}},
}};

constexpr int star_point_row_offset = 10;  // below row line 2, px
constexpr int star_point_title_pitch = 13; // px
constexpr int star_point_value_gap = 20;   // px below the last title line

void report_star_point(const Circuit &circuit, const Solution &solution, ConsumerId id,
                       std::vector<ReportBlock> &blocks)
{
    const StarPointTexts &texts = star_point_texts[static_cast<std::size_t>(id)];
    const Phasor &star_point = solution[id].U_SP;
    // The heading takes three lines, so the gap from the first one to the value covers two pitches
    // plus the final gap: 2 * 13 + 20 = 46 px. A further title line would need another pitch here.
    BlockWriter block(blocks, facts_of(id).origin_x + report_text_indent, report_rows[2],
                      star_point_row_offset, i18n("Potenzialdifferenz zwischen dem"),
                      2 * star_point_title_pitch + star_point_value_gap);
    block.title_line(i18n(texts.middle_title), star_point_title_pitch);
    block.title_line(i18n("und der Klemme  \"N\"  am Generator :"), star_point_title_pitch);
    block.line(circuit.display_polar
                   ? value_line(texts.label, texts.polar, true, star_point.abs, star_point.deg)
                   : value_line(texts.rect_label, j_separators, false, star_point.re, star_point.im,
                                " ) V"));
}

// The scale divides the magnitude or both components, but not the angle: 2500 VA at 30° with a
// scale of 1000 prints as 2.5 at 30°. It must not be zero.
std::string phasor_line(bool display_polar, std::string_view label, const Phasor &value,
                        SeparatorPair rect_separators, Real scale = 1)
{
    if (display_polar)
        return value_line(label, exp_separators, true, value.abs / scale, value.deg);
    return value_line(label, rect_separators, false, value.re / scale, value.im / scale);
}

void write_currents(bool polar, bool neutral, const Solution &s, BlockWriter &block)
{
    block.line(phasor_line(polar, "I_1 = ", s.I_1, j_separators));
    block.line(phasor_line(polar, "I_2 = ", s.I_2, j_separators));
    block.line(phasor_line(polar, "I_3 = ", s.I_3, j_separators));
    if (neutral)
        block.line(phasor_line(polar, "I_N = ", s.I_N, j_separators));
}

} // namespace

// With four conductors A's star point is where the neutral arrives, so its voltage is the drop
// U_ZN, which the line column prints. Opening N cuts the link between A and B, which matters only
// for B's star point. With both in star, four conductors and N closed show neither voltage, N
// opened shows B's alone, and three conductors show both.
bool star_point_shown(const Circuit &circuit, ConsumerId consumer)
{
    if (!circuit[consumer].star)
        return false;
    return consumer == ConsumerId::A ? circuit.three_wire : circuit.three_wire || circuit.opened.N;
}

void report_network(const Circuit &circuit, const Solution &solution,
                    std::vector<ReportBlock> &blocks)
{
    const Solution &s = solution;
    const bool polar = circuit.display_polar;
    // Depends on the conductor count alone: an opened N still leaves the neutral's rows in the
    // report, because the break lies between A and B, beyond the line.
    const bool neutral = !circuit.three_wire;

    for (const ConsumerId id : consumer_ids)
        if (star_point_shown(circuit, id))
            report_star_point(circuit, s, id, blocks);

    const int generator_x = report_text_x(0);
    {
        BlockWriter block(blocks, generator_x, report_rows[1], 5,
                          i18n("Generator-Ströme in AMPERE :"), report_line_pitch);
        write_currents(polar, neutral, s, block);
    }
    {
        BlockWriter block(blocks, generator_x, report_rows[2], 5,
                          i18n("Gesamtleistung der Quellen in kVA :"), 20);
        // The solution holds VA, so 12500 prints as 12.5 under the kVA title; title and scale have
        // to agree.
        block.line(phasor_line(polar, "S_ges = ", s.S_ges, wide_j_separators, va_per_kva));
    }
    {
        BlockWriter block(blocks, generator_x, report_rows[4], 5,
                          i18n("Leistungen der Quellen in kVA :"), 20);
        block.line(phasor_line(polar, "S_q1 = ", s.S_q1, wide_j_separators, va_per_kva));
        block.line(phasor_line(polar, "S_q2 = ", s.S_q2, wide_j_separators, va_per_kva));
        block.line(phasor_line(polar, "S_q3 = ", s.S_q3, wide_j_separators, va_per_kva));
    }

    const int line_x = report_text_x(1);
    {
        BlockWriter block(blocks, line_x, report_rows[1], 3,
                          i18n("Leitungs-Ströme in AMPERE :"), report_line_pitch);
        // The same currents as in the generator block, since source and line conductor are in
        // series; the shared helper keeps both lists alike.
        write_currents(polar, neutral, s, block);
    }
    {
        BlockWriter block(blocks, line_x, report_rows[3], 3,
                          i18n("Spannungen an den Leitungen in VOLT :"), report_line_pitch);
        block.line(phasor_line(polar, "U_ZL1 = ", s.U_ZL1, wide_j_separators));
        block.line(phasor_line(polar, "U_ZL2 = ", s.U_ZL2, wide_j_separators));
        block.line(phasor_line(polar, "U_ZL3 = ", s.U_ZL3, wide_j_separators));
        // The extra blank in the label brings the equals sign under those of U_ZL1 to U_ZL3.
        if (neutral)
            block.line(phasor_line(polar, "U_ZN  = ", s.U_ZN, wide_j_separators));
    }
    {
        BlockWriter block(blocks, line_x, report_rows[4], 3,
                          i18n("Leistungen in den Leitungen in VA :"), report_line_pitch);
        // No scale is passed here, so the line's powers stay in VA as the title says, unlike the
        // kVA blocks of the sources.
        block.line(phasor_line(polar, "S_L1 = ", s.S_L1, wide_j_separators));
        block.line(phasor_line(polar, "S_L2 = ", s.S_L2, wide_j_separators));
        block.line(phasor_line(polar, "S_L3 = ", s.S_L3, wide_j_separators));
        if (neutral)
            block.line(phasor_line(polar, "S_LN = ", s.S_LN, wide_j_separators));
    }
}

} // namespace kallistor
