/*
 * Lays out the report row that repeats the inputs: source voltages in column 0, line impedances in
 * column 1, then one impedance block for each consumer. Each value goes through one helper that
 * picks the polar or the rectangular text by the circuit's display flag. Every block's writer
 * lives in its own scope and writes to the caller's block list.
 */
#include "painting/input_echo.h"

#include "circuit/network_facts.h"
#include "language/language.h"

#include <cmath>
#include <string>

namespace kallistor {

namespace {

constexpr int title_offset = 5;
constexpr int first_line_gap = 20;

// Callers hand over both separator pairs and the flag uses one, so a value needs valid fields only
// for the form being shown. The boolean given to value_line has to match the pair of numbers that
// follows it.
void echo_line(BlockWriter &block, bool display_polar, std::string_view label, const Phasor &value,
               SeparatorPair polar, SeparatorPair rect)
{
    if (display_polar)
        block.line(value_line(label, polar, true, std::fabs(value.abs), value.deg));
    else
        block.line(value_line(label, rect, false, value.re, value.im));
}

struct ImpedanceEchoTexts {
    const char *title; // marked for the catalog
    SeparatorPair star_rect;
    SeparatorPair delta_rect;
};

// Indexed by ConsumerId, so A's row must stay first. Only A in star takes the narrower
// j_separators.
constexpr std::array<ImpedanceEchoTexts, 2> impedance_echo{{
    {I18N_NOOP("Verbraucher A: Impedanzen in OHM :"), j_separators, wide_j_separators},
    {I18N_NOOP("Verbraucher B: Impedanzen in OHM :"), wide_j_separators, wide_j_separators},
}};

void echo_impedances(const Circuit &circuit, const Solution &solution, ConsumerId id,
                     std::vector<ReportBlock> &blocks)
{
    const Consumer &consumer = circuit[id];
    const ImpedanceEchoTexts &texts = impedance_echo[static_cast<std::size_t>(id)];
    // Indexed by the structure in use, so these magnitudes and angles belong to the same three
    // branches as Z() and the star or delta labels below.
    const auto &polar = solution[id].Z_polar[consumer.structure()];

    BlockWriter block(blocks, facts_of(id).origin_x + report_text_indent, report_rows[0],
                      title_offset, i18n(texts.title), first_line_gap);
    for (int k = 0; k < 3; ++k) {
        const Complex z = consumer.Z()[k];
        echo_line(block, circuit.display_polar, branch_label("Z_", id, consumer.star, k) + " = ",
                  {z.re, z.im, polar[k].abs, polar[k].deg}, exp_separators,
                  consumer.star ? texts.star_rect : texts.delta_rect);
    }
}

} // namespace

void echo_inputs(const Circuit &circuit, const Solution &solution, std::vector<ReportBlock> &blocks)
{
    const Solution &s = solution;
    const bool polar = circuit.display_polar;
    {
        static constexpr SeparatorPair source_polar{" ·  exp(+j ", " ·  exp(-j "};
        static constexpr SeparatorPair source_rect{" + j", " - j"};
        BlockWriter block(blocks, report_text_x(0), report_rows[0], title_offset,
                          i18n("Spannungs-Effektivwerte in VOLT :"), first_line_gap);
        echo_line(block, polar, "U_q1 = ", s.U_q1, source_polar, source_rect);
        echo_line(block, polar, "U_q2 = ", s.U_q2, source_polar, source_rect);
        echo_line(block, polar, "U_q3 = ", s.U_q3, source_polar, source_rect);
    }
    {
        BlockWriter block(blocks, report_text_x(1), report_rows[0], 3,
                          i18n("Leitungs-Impedanzen in OHM :"), report_line_pitch);
        echo_line(block, polar, "Z_L1 = ", s.Z_L1, exp_separators, j_separators);
        echo_line(block, polar, "Z_L2 = ", s.Z_L2, exp_separators, j_separators);
        echo_line(block, polar, "Z_L3 = ", s.Z_L3, exp_separators, j_separators);
        // With three conductors the block ends after Z_L3.
        if (!circuit.three_wire)
            echo_line(block, polar, "Z_LN = ", s.Z_N, exp_separators, j_separators);
    }
    for (const ConsumerId id : consumer_ids)
        echo_impedances(circuit, s, id, blocks);
}

} // namespace kallistor
