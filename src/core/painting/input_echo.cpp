#include "painting/input_echo.h"

#include "painting/report_grid.h"

#include <array>
#include <cmath>
#include <string>

namespace kallistor {

namespace {

constexpr int title_offset = 5;
constexpr int first_line_gap = 20;

void echo_line(ReportBlock &block, const CircuitState &state, std::string_view label,
               const Phasor &value, SeparatorPair polar, SeparatorPair rect)
{
    if (state.display_polar)
        block.line(value_line(label, polar, true, std::fabs(value.abs), value.deg));
    else
        block.line(value_line(label, rect, false, value.re, value.im));
}

struct ImpedanceEchoTexts {
    std::string_view title;
    SeparatorPair star_rect;
    SeparatorPair delta_rect;
};

constexpr ImpedanceEchoTexts impedance_echo_a{"Verbraucher A: Impedanzen in OHM :", j_separators,
                                              wide_j_separators};
constexpr ImpedanceEchoTexts impedance_echo_b{
    "Verbraucher B: Impedanzen in OHM :", wide_j_separators, wide_j_separators};

void report_impedances(CircuitState &state, Canvas &canvas, const ConsumerMembers &consumer,
                       const ImpedanceEchoTexts &texts)
{
    static constexpr std::array<std::string_view, 3> star_names{"1", "2", "3"};
    static constexpr std::array<std::string_view, 3> delta_names{"12", "23", "31"};
    const bool star = state.*consumer.star;

    state.cursor_x = consumer.origin_x + report_text_indent;
    ReportBlock block(state, canvas, state.report_rows[0], title_offset, texts.title,
                      first_line_gap);
    for (int k = 0; k < 3; ++k) {
        const std::string label = std::string("Z_") +
                                  std::string(star ? star_names[k] : delta_names[k]) +
                                  consumer.letter + " = ";
        const Phasor &z = state.*(star ? consumer.star_Z[k] : consumer.delta_Z[k]);
        echo_line(block, state, label, z, exp_separators,
                  star ? texts.star_rect : texts.delta_rect);
    }
}

} // namespace

void report_source_voltages(CircuitState &state, Canvas &canvas)
{
    static constexpr SeparatorPair polar{" ·  exp(+j ", " ·  exp(-j "};
    static constexpr SeparatorPair rect{" + j", " - j"};
    state.cursor_x = report_text_x(state, 0);
    ReportBlock block(state, canvas, state.report_rows[0], title_offset,
                      "Spannungs-Effektivwerte in VOLT :", first_line_gap);
    echo_line(block, state, "U_q1 = ", state.U_q1, polar, rect);
    echo_line(block, state, "U_q2 = ", state.U_q2, polar, rect);
    echo_line(block, state, "U_q3 = ", state.U_q3, polar, rect);
}

void report_line_impedances(CircuitState &state, Canvas &canvas)
{
    state.cursor_x = report_text_x(state, 1);
    ReportBlock block(state, canvas, state.report_rows[0], 3,
                      "Leitungs-Impedanzen in OHM :", report_line_pitch);
    echo_line(block, state, "Z_L1 = ", state.Z_L1, exp_separators, j_separators);
    echo_line(block, state, "Z_L2 = ", state.Z_L2, exp_separators, j_separators);
    echo_line(block, state, "Z_L3 = ", state.Z_L3, exp_separators, j_separators);
    if (!state.three_wire)
        echo_line(block, state, "Z_LN = ", state.Z_N, exp_separators, j_separators);
}

void report_impedances_a(CircuitState &state, Canvas &canvas)
{
    report_impedances(state, canvas, consumer_a_members, impedance_echo_a);
}

void report_impedances_b(CircuitState &state, Canvas &canvas)
{
    report_impedances(state, canvas, consumer_b_members, impedance_echo_b);
}

} // namespace kallistor
