#include "painting/consumer_report.h"

#include "circuit/complex_ops.h"
#include "painting/report_grid.h"

#include <array>
#include <string>

namespace kallistor {

namespace {

// The texts in which consumer B's report differs from consumer A's.
struct ConsumerReportTexts {
    std::string_view star_currents_title;
    std::string_view delta_currents_title;
    std::string_view conductor_currents_title;
    std::string_view star_voltages_title;
    std::string_view delta_voltages_title;
    std::string_view powers_title;
    std::string_view delta_rect_powers_title;
    std::string_view star_current_rect_gap; // blanks after "=" of a star current
    std::string_view conductor_rect_open;   // around a delta conductor current
    std::string_view conductor_rect_close;
    std::string_view total_label;
    std::string_view star_rect_total_label;
};

constexpr ConsumerReportTexts consumer_a_texts{
    "Verbraucher A: Ströme in AMPERE :",
    "Ströme im Verbraucher A in AMPERE :",
    "Ströme zum Verbraucher A in AMPERE :",
    "Verbraucher A: Spannungen in VOLT :",
    "Verbraucher A: Spannungen in VOLT :",
    "Verbraucher A: Leistungen in kVA :",
    "Verbraucher A: Leistungen in kVA:",
    "  ",
    "",
    "",
    "S_Ages= ",
    "S_Ages= ",
};

constexpr ConsumerReportTexts consumer_b_texts{
    "Ströme im Verbraucher B in AMPERE :",
    "Ströme im Verbraucher B in AMPERE :",
    "Ströme zum Verbraucher B in AMPERE :",
    "Verbraucher B : Spannungen in Volt :",
    "Verbraucher B : Spannungen in VOLT :",
    "Verbraucher B : Leistungen in kVA :",
    "Verbraucher B : Leistungen in kVA :",
    " ",
    "( ",
    " ) A",
    "S_Bges= ",
    "S_Bges = ",
};

constexpr SeparatorPair branch_current_polar{"· exp(+j ", "· exp(-j "};
constexpr SeparatorPair conductor_current_polar{" A· exp(+j ", " A· exp(-j "};
constexpr std::array<std::string_view, 3> star_names{"1", "2", "3"};
constexpr std::array<std::string_view, 3> delta_names{"12", "23", "31"};

// Cells: title offset and gap to the first value line, px.
constexpr int current_title_offset = 5;
constexpr int current_first_gap = 20;
constexpr int voltage_title_offset = 5;
constexpr int voltage_first_gap = 20;
constexpr int power_title_offset = 3;
constexpr int power_first_gap = 15;

constexpr Real va_per_kva = 1000;

Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
Complex conj(Complex z)
{
    return {z.re, -z.im};
}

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
    ConsumerReport(CircuitState &state, Canvas &canvas, const ConsumerMembers &consumer,
                   const ConsumerReportTexts &texts)
        : state_(state), canvas_(canvas), m_(consumer), t_(texts)
    {
    }

    void run()
    {
        state_.cursor_x = m_.origin_x + report_text_indent;
        if (state_.*m_.star)
            run_star();
        else
            run_delta();
    }

private:
    [[nodiscard]] bool polar() const { return state_.display_polar; }
    [[nodiscard]] int row(int k) const { return state_.report_rows[k]; }
    [[nodiscard]] Complex terminal(int k) const
    {
        return state_.node_potential[m_.first_terminal + k];
    }

    std::string line(std::string_view polar_label, SeparatorPair polar_separators,
                     std::string_view rect_label, SeparatorPair rect_separators,
                     const Phasor &value, std::string_view rect_suffix = {}) const
    {
        if (polar())
            return value_line(polar_label, polar_separators, true, value.abs, value.deg);
        return value_line(rect_label, rect_separators, false, value.re, value.im, rect_suffix);
    }

    // Shown in kVA.
    std::string power_line(std::string_view polar_label, std::string_view rect_label,
                           const Phasor &power) const
    {
        if (polar())
            return value_line(polar_label, exp_separators, true, power.abs / va_per_kva, power.deg);
        return value_line(rect_label, wide_j_separators, false, power.re / va_per_kva,
                          power.im / va_per_kva);
    }

    static void store(Phasor &target, Complex value, Polar polar)
    {
        target.set_rect(value);
        target.set_polar(polar);
    }

    void run_star()
    {
        const Complex star_point = state_.node_potential[m_.star_point];
        const char L = m_.letter;

        std::array<Complex, 3> voltage{};
        for (int k = 0; k < 3; ++k) {
            voltage[k] = terminal(k) - star_point;
            const Complex current = complex_div(voltage[k], (state_.*m_.star_Z[k]).rect());
            store(state_.*m_.I_conductor[k], current, to_polar(current));
        }

        ReportBlock currents(state_, canvas_, row(1), current_title_offset, t_.star_currents_title,
                             current_first_gap);
        for (int k = 0; k < 3; ++k) {
            const std::string rect_tail = std::string(" =") + std::string(t_.star_current_rect_gap);
            currents.line(line(label("I_", star_names[k], L, " = "), branch_current_polar,
                               label("I_", star_names[k], L, rect_tail), wide_j_separators,
                               state_.*m_.I_conductor[k]));
        }

        ReportBlock voltages(state_, canvas_, row(3), voltage_title_offset, t_.star_voltages_title,
                             voltage_first_gap);
        for (int k = 0; k < 3; ++k) {
            const Complex power = complex_mul(voltage[k], conj((state_.*m_.I_conductor[k]).rect()));
            store(state_.*m_.S_star[k], power, normalized_polar(power));
            Phasor shown;
            store(shown, voltage[k], normalized_polar(voltage[k]));
            const std::string name = label("U_Z", star_names[k], L, " = ");
            voltages.line(line(name, exp_separators, name, wide_j_separators, shown));
        }

        ReportBlock powers(state_, canvas_, row(4), power_title_offset, t_.powers_title,
                           power_first_gap);
        Complex total{};
        for (int k = 0; k < 3; ++k) {
            const Phasor &power = state_.*m_.S_star[k];
            total = total + power.rect();
            const std::string name = label("S_Z", star_names[k], L, " = ");
            powers.line(power_line(name, name, power));
        }
        Phasor shown_total;
        store(shown_total, total, to_polar(total));
        powers.line(power_line(t_.total_label, t_.star_rect_total_label, shown_total));
    }

    void run_delta()
    {
        const char L = m_.letter;

        std::array<Complex, 3> voltage{};
        for (int k = 0; k < 3; ++k) {
            voltage[k] = terminal(k) - terminal((k + 1) % 3);
            const Complex current = complex_div(voltage[k], (state_.*m_.delta_Z[k]).rect());
            store(state_.*m_.I_delta[k], current, to_polar(current));
        }

        ReportBlock branch_currents(state_, canvas_, row(1), current_title_offset,
                                    t_.delta_currents_title, current_first_gap);
        for (int k = 0; k < 3; ++k)
            branch_currents.line(line(label("I_", delta_names[k], L, " =  "), branch_current_polar,
                                      label("I_", delta_names[k], L, " = "), j_separators,
                                      state_.*m_.I_delta[k]));

        // Conductor k carries branch k,k+1 out and branch k-1,k in.
        for (int k = 0; k < 3; ++k) {
            const Complex current =
                (state_.*m_.I_delta[k]).rect() - (state_.*m_.I_delta[(k + 2) % 3]).rect();
            store(state_.*m_.I_conductor[k], current, to_polar(current));
        }

        ReportBlock conductor_currents(state_, canvas_, row(2), current_title_offset,
                                       t_.conductor_currents_title, current_first_gap);
        for (int k = 0; k < 3; ++k) {
            const std::string rect_tail = std::string(" = ") + std::string(t_.conductor_rect_open);
            conductor_currents.line(
                line(label("I_", star_names[k], L, " =  "), conductor_current_polar,
                     label("I_", star_names[k], L, rect_tail), wide_j_separators,
                     state_.*m_.I_conductor[k], t_.conductor_rect_close));
        }

        ReportBlock voltages(state_, canvas_, row(3), voltage_title_offset, t_.delta_voltages_title,
                             voltage_first_gap);
        for (int k = 0; k < 3; ++k) {
            const Complex power = complex_mul(voltage[k], conj((state_.*m_.I_delta[k]).rect()));
            store(state_.*m_.S_delta[k], power, normalized_polar(power));
            Phasor shown;
            store(shown, voltage[k], normalized_polar(voltage[k]));
            const std::string name = label("U_", delta_names[k], L, " = ");
            voltages.line(line(name, exp_separators, name, wide_j_separators, shown));
        }

        ReportBlock powers(state_, canvas_, row(4), power_title_offset,
                           polar() ? t_.powers_title : t_.delta_rect_powers_title, power_first_gap);
        Complex total{};
        for (int k = 0; k < 3; ++k) {
            const Phasor &power = state_.*m_.S_delta[k];
            total = total + power.rect();
            powers.line(power_line(label("S_", delta_names[k], L, " = "),
                                   label("S_Z", delta_names[k], L, " = "), power));
        }
        Phasor shown_total;
        store(shown_total, total, to_polar(total));
        powers.line(power_line(t_.total_label, t_.total_label, shown_total));
    }

    CircuitState &state_;
    Canvas &canvas_;
    const ConsumerMembers &m_;
    const ConsumerReportTexts &t_;
};

} // namespace

void report_consumer_a(CircuitState &state, Canvas &canvas)
{
    ConsumerReport(state, canvas, consumer_a_members, consumer_a_texts).run();
}

void report_consumer_b(CircuitState &state, Canvas &canvas)
{
    ConsumerReport(state, canvas, consumer_b_members, consumer_b_texts).run();
    form_generator_currents(state);
}

void form_generator_currents(CircuitState &state)
{
    const std::array<Phasor *, 3> generator{&state.I_1, &state.I_2, &state.I_3};
    Complex neutral{};
    for (int k = 0; k < 3; ++k) {
        const Complex sum = (state.*consumer_a_members.I_conductor[k]).rect() +
                            (state.*consumer_b_members.I_conductor[k]).rect();
        generator[k]->set_rect(sum);
        neutral = neutral + sum;
    }
    state.I_N.set_rect(state.three_wire ? Complex{} : neutral);
}

} // namespace kallistor
