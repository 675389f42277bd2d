#include "painting/network_report.h"

#include "circuit/complex_ops.h"
#include "painting/report_grid.h"

#include <array>
#include <cmath>
#include <string>

namespace kallistor {

namespace {

// Below these magnitudes an angle is meaningless and shown as 0.
constexpr Real star_point_angle_floor = 0.001L; // V
constexpr Real neutral_angle_floor = 1e-10L;    // A and VA

constexpr Real va_per_kva = 1000;

struct StarPointTexts {
    std::string_view middle_title;
    std::string_view label;
    std::string_view rect_label;
    SeparatorPair polar;
};

constexpr StarPointTexts star_point_a{"Sternpunkt \"SPA\"  im Verbraucher A",
                                      "U_SPA = ",
                                      "U_SPA = (",
                                      {" V ·exp(+j ", " V ·exp(-j "}};
constexpr StarPointTexts star_point_b{
    "Sternpunkt \"SPB\"  im Verbraucher B", "U_SPB = ", "U_SPB = (", {" V·exp(+j ", " V·exp(-j "}};

constexpr int star_point_row_offset = 10;  // below row line 2, px
constexpr int star_point_title_pitch = 13; // px
constexpr int star_point_value_gap = 20;   // px below the last title line

void draw_star_point(CircuitState &state, Canvas &canvas, const ConsumerMembers &consumer,
                     const StarPointTexts &texts)
{
    Phasor &star_point = state.*consumer.U_SP;
    const Complex potential = state.node_potential[consumer.star_point];
    star_point.set_rect(potential);
    star_point.abs = std::sqrt(potential.re * potential.re + potential.im * potential.im);
    star_point.deg =
        star_point.abs < star_point_angle_floor
            ? 0
            : normalize_angle(std::atan2(potential.im, potential.re) * degrees_per_radian);

    state.cursor_x = consumer.origin_x + report_text_indent;
    state.cursor_row = state.report_rows[2] + star_point_row_offset;
    state.cursor_y = state.cursor_row;
    canvas.text_out(state.cursor_x, state.cursor_y, "Potenzialdifferenz zwischen dem");
    state.cursor_y += star_point_title_pitch;
    canvas.text_out(state.cursor_x, state.cursor_y, texts.middle_title);
    state.cursor_y += star_point_title_pitch;
    canvas.text_out(state.cursor_x, state.cursor_y, "und der Klemme  \"N\"  am Generator :");
    state.cursor_y += star_point_value_gap;
    const std::string text = state.display_polar ? value_line(texts.label, texts.polar, true,
                                                              star_point.abs, star_point.deg)
                                                 : value_line(texts.rect_label, j_separators, false,
                                                              star_point.re, star_point.im, " ) V");
    canvas.text_out(state.cursor_x, state.cursor_y, text);
}

std::string phasor_line(const CircuitState &state, std::string_view label, const Phasor &value,
                        SeparatorPair rect_separators, Real scale = 1)
{
    if (state.display_polar)
        return value_line(label, exp_separators, true, value.abs / scale, value.deg);
    return value_line(label, rect_separators, false, value.re / scale, value.im / scale);
}

void draw_currents(CircuitState &state, ReportBlock &block)
{
    block.line(phasor_line(state, "I_1 = ", state.I_1, j_separators));
    block.line(phasor_line(state, "I_2 = ", state.I_2, j_separators));
    block.line(phasor_line(state, "I_3 = ", state.I_3, j_separators));
    if (!state.three_wire)
        block.line(phasor_line(state, "I_N = ", state.I_N, j_separators));
}

// Power taken up by an impedance from its voltage and current in polar form.
void set_line_power(Phasor &power, const Phasor &voltage, const Phasor &current)
{
    power.abs = voltage.abs * current.abs;
    power.deg = normalize_angle(voltage.deg - current.deg);
}

} // namespace

void show_star_point_voltages(CircuitState &state, Canvas &canvas, bool n_opened)
{
    if (state.three_wire && state.consumer_a_star)
        draw_star_point(state, canvas, consumer_a_members, star_point_a);
    if (state.consumer_b_star && (state.three_wire || n_opened))
        draw_star_point(state, canvas, consumer_b_members, star_point_b);
}

void show_generator_currents(CircuitState &state, Canvas &canvas)
{
    const std::array<Phasor *, 3> drops{&state.U_ZL1, &state.U_ZL2, &state.U_ZL3};
    const std::array<Phasor *, 3> currents{&state.I_1, &state.I_2, &state.I_3};
    const std::array<Phasor *, 3> powers{&state.S_L1, &state.S_L2, &state.S_L3};
    const bool neutral = !state.three_wire;

    for (int k = 0; k < 3; ++k) {
        const Complex generator_side = state.node_potential[1 + k];
        const Complex consumer_side = state.node_potential[4 + k];
        drops[k]->set_rect(
            {generator_side.re - consumer_side.re, generator_side.im - consumer_side.im});
    }
    if (neutral)
        state.U_ZN.set_rect(state.node_potential[consumer_a_members.star_point]);

    for (Phasor *drop : drops)
        drop->set_polar(normalized_polar(drop->rect()));
    if (neutral)
        state.U_ZN.set_polar(normalized_polar(state.U_ZN.rect()));
    for (Phasor *current : currents)
        current->set_polar(normalized_polar(current->rect()));
    if (neutral)
        state.I_N.set_polar(normalized_polar(state.I_N.rect()));
    if (state.I_N.abs < neutral_angle_floor)
        state.I_N.deg = 0;

    for (int k = 0; k < 3; ++k)
        set_line_power(*powers[k], *drops[k], *currents[k]);
    if (neutral)
        set_line_power(state.S_LN, state.U_ZN, state.I_N);
    if (state.S_LN.abs < neutral_angle_floor)
        state.S_LN.deg = 0;

    state.cursor_x = report_text_x(state, 0);
    ReportBlock block(state, canvas, state.report_rows[1], 5,
                      "Generator-Ströme in AMPERE :", report_line_pitch);
    draw_currents(state, block);
}

void show_source_powers(CircuitState &state, Canvas &canvas)
{
    const std::array<const Phasor *, 3> sources{&state.U_q1, &state.U_q2, &state.U_q3};
    const std::array<const Phasor *, 3> currents{&state.I_1, &state.I_2, &state.I_3};
    const std::array<Phasor *, 3> powers{&state.S_q1, &state.S_q2, &state.S_q3};

    Complex total{};
    for (int k = 0; k < 3; ++k) {
        Phasor &power = *powers[k];
        power.abs = sources[k]->abs * currents[k]->abs;
        power.deg = normalize_angle(sources[k]->deg - currents[k]->deg);
        power.set_rect(to_rect(power.abs, power.deg));
        total.re += power.re;
        total.im += power.im;
    }
    state.S_ges.set_rect(total);
    state.S_ges.set_polar(to_polar(total));

    {
        ReportBlock block(state, canvas, state.report_rows[2], 5,
                          "Gesamtleistung der Quellen in kVA :", 20);
        block.line(phasor_line(state, "S_ges = ", state.S_ges, wide_j_separators, va_per_kva));
    }
    ReportBlock block(state, canvas, state.report_rows[4], 5,
                      "Leistungen der Quellen in kVA :", 20);
    block.line(phasor_line(state, "S_q1 = ", state.S_q1, wide_j_separators, va_per_kva));
    block.line(phasor_line(state, "S_q2 = ", state.S_q2, wide_j_separators, va_per_kva));
    block.line(phasor_line(state, "S_q3 = ", state.S_q3, wide_j_separators, va_per_kva));
}

void show_line_currents(CircuitState &state, Canvas &canvas)
{
    state.cursor_x = report_text_x(state, 1);
    ReportBlock block(state, canvas, state.report_rows[1], 3,
                      "Leitungs-Ströme in AMPERE :", report_line_pitch);
    draw_currents(state, block);
}

void show_line_voltages(CircuitState &state, Canvas &canvas)
{
    ReportBlock block(state, canvas, state.report_rows[3], 3,
                      "Spannungen an den Leitungen in VOLT :", report_line_pitch);
    block.line(phasor_line(state, "U_ZL1 = ", state.U_ZL1, wide_j_separators));
    block.line(phasor_line(state, "U_ZL2 = ", state.U_ZL2, wide_j_separators));
    block.line(phasor_line(state, "U_ZL3 = ", state.U_ZL3, wide_j_separators));
    if (!state.three_wire)
        block.line(phasor_line(state, "U_ZN  = ", state.U_ZN, wide_j_separators));
}

void show_line_powers(CircuitState &state, Canvas &canvas)
{
    // Line powers are kept in polar form; the rectangular parts follow from it.
    for (Phasor *power : {&state.S_L1, &state.S_L2, &state.S_L3, &state.S_LN})
        power->set_rect(to_rect(power->abs, power->deg));

    ReportBlock block(state, canvas, state.report_rows[4], 3,
                      "Leistungen in den Leitungen in VA :", report_line_pitch);
    block.line(phasor_line(state, "S_L1 = ", state.S_L1, wide_j_separators));
    block.line(phasor_line(state, "S_L2 = ", state.S_L2, wide_j_separators));
    block.line(phasor_line(state, "S_L3 = ", state.S_L3, wide_j_separators));
    if (!state.three_wire)
        block.line(phasor_line(state, "S_LN = ", state.S_LN, wide_j_separators));
}

} // namespace kallistor
