#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "language/language.h"
#include "network/physical_network.h"
#include "results/solution.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace kallistor {

namespace {

// Below these magnitudes an angle is meaningless and taken as 0.
constexpr Real star_point_angle_floor = 0.001L; // V
constexpr Real neutral_angle_floor = 1e-10L;    // A and VA
// A neutral current below this fraction of the currents it sums is their rounding.
constexpr Real neutral_rounding = 1e-12L;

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

Phasor phasor(Complex z, Polar polar)
{
    return {z.re, z.im, polar.abs, polar.deg};
}

void derive_inputs(const Circuit &circuit, Solution &s)
{
    const std::array<const Polar *, 3> sources{&circuit.U_q1, &circuit.U_q2, &circuit.U_q3};
    const std::array<Phasor *, 3> derived_sources{&s.U_q1, &s.U_q2, &s.U_q3};
    for (int k = 0; k < 3; ++k)
        *derived_sources[k] = phasor(to_rect(sources[k]->abs, sources[k]->deg), *sources[k]);

    const std::array<Complex, 3> line{circuit.Z_L1, circuit.Z_L2, circuit.Z_L3};
    const std::array<Phasor *, 3> derived_line{&s.Z_L1, &s.Z_L2, &s.Z_L3};
    for (int k = 0; k < 3; ++k)
        *derived_line[k] = phasor(line[k], to_polar(line[k]));
    if (circuit.three_wire)
        s.Z_N = phasor(circuit.Z_N, {absent_conductor_ohm, 0});
    else if (circuit.ideal_line)
        s.Z_N = phasor(circuit.Z_N, {ideal_conductor_ohm, 0});
    else
        s.Z_N = phasor(circuit.Z_N, to_polar(circuit.Z_N));
}

// The polar forms of the consumers' quantities that DerivedForms::on_demand leaves to
// complete_phasor, one function per kind: both ways of making them call these.
Polar star_point_polar(Complex star_point)
{
    const Real magnitude = std::sqrt(star_point.re * star_point.re + star_point.im * star_point.im);
    return {magnitude,
            magnitude < star_point_angle_floor
                ? 0
                : normalize_angle(std::atan2(star_point.im, star_point.re) * degrees_per_radian)};
}
// Branch voltages and powers are shown and stored with the angle normalized once more.
bool normalized_in(const ConsumerSolution &c, const Phasor &quantity)
{
    for (const std::array<Phasor, 3> *set : {&c.U_branch, &c.S_star, &c.S_delta})
        for (const Phasor &member : *set)
            if (&member == &quantity)
                return true;
    return false;
}

void make_consumer_polar_forms(bool star, ConsumerSolution &c)
{
    const auto make = [](Phasor &quantity, Polar (*form)(Complex)) {
        quantity.set_polar(form(quantity.rect()));
    };
    for (int k = 0; k < 3; ++k) {
        if (star) {
            make(c.S_star[k], normalized_polar);
        } else {
            make(c.I_delta[k], to_polar);
            make(c.S_delta[k], normalized_polar);
        }
        make(c.I_conductor[k], to_polar);
        make(c.U_branch[k], normalized_polar);
    }
    make(c.S_total, to_polar);
    make(c.U_SP, star_point_polar);
}

// The rectangular forms of the consumer's currents, voltages and powers, and with
// DerivedForms::made their polar forms.
void solve_consumer(const Circuit &circuit, ConsumerId id, const NodePotentials &V,
                    ConsumerSolution &c, SequenceFigures sequences, DerivedForms forms)
{
    const Consumer &consumer = circuit[id];
    const ConsumerFacts &facts = facts_of(id);
    const auto terminal = [&](int k) { return V[facts.first_terminal + k]; };

    std::array<Complex, 3> voltage{};
    if (consumer.star) {
        const Complex star_point = V[facts.star_point];
        for (int k = 0; k < 3; ++k) {
            voltage[k] = terminal(k) - star_point;
            c.I_conductor[k].set_rect(complex_div(voltage[k], consumer.star_Z[k]));
        }
        for (int k = 0; k < 3; ++k)
            c.S_star[k].set_rect(complex_mul(voltage[k], conj(c.I_conductor[k].rect())));
    } else {
        for (int k = 0; k < 3; ++k) {
            voltage[k] = terminal(k) - terminal((k + 1) % 3);
            c.I_delta[k].set_rect(complex_div(voltage[k], consumer.delta_Z[k]));
        }
        // Conductor k carries branch k,k+1 out and branch k-1,k in.
        for (int k = 0; k < 3; ++k)
            c.I_conductor[k].set_rect(c.I_delta[k].rect() - c.I_delta[(k + 2) % 3].rect());
        for (int k = 0; k < 3; ++k)
            c.S_delta[k].set_rect(complex_mul(voltage[k], conj(c.I_delta[k].rect())));
    }

    const std::array<Phasor, 3> &powers = consumer.star ? c.S_star : c.S_delta;
    Complex total{};
    for (int k = 0; k < 3; ++k) {
        c.U_branch[k].set_rect(voltage[k]);
        total = total + powers[k].rect();
    }
    c.S_total.set_rect(total);
    c.U_SP.set_rect(V[facts.star_point]);
    if (forms == DerivedForms::made)
        make_consumer_polar_forms(consumer.star, c);

    // The band compares the magnitudes the report shows, which on demand are not made.
    c.star = consumer.star;
    for (int k = 0; k < 3; ++k)
        c.band[k] = band_verdict(forms == DerivedForms::made ? c.U_branch[k].abs
                                                             : normalized_polar(voltage[k]).abs,
                                 consumer.star);

    if (sequences == SequenceFigures::figured) {
        c.unbalance = voltage_unbalance(terminal(0), terminal(1), terminal(2));
        c.load_unbalance = load_unbalance(voltage[0], voltage[1], voltage[2]);
    } else {
        c.unbalance = UnbalanceFigures{};
        c.load_unbalance = LoadUnbalance{};
    }
}

// I_k = I_kA + I_kB. I_N = I_1 + I_2 + I_3 with four conductors, exactly 0 with three,
// summed where it flows: from the star points joined to the neutral conductor at node
// 7, consumer A's if it is a star and consumer B's if its star point is joined to A's.
// The currents into a delta or a floating star point add up to exactly 0, which their
// rounded sum would not.
void form_generator_currents(const Circuit &circuit, Solution &s, SequenceFigures sequences)
{
    const std::array<Phasor *, 3> generator{&s.I_1, &s.I_2, &s.I_3};
    for (int k = 0; k < 3; ++k)
        generator[k]->set_rect(s.consumers[0].I_conductor[k].rect() +
                               s.consumers[1].I_conductor[k].rect());
    const bool b_joined = s.admittances.connection_links[3] == Link::ideal;
    Complex neutral{};
    Real largest = 0;
    for (const ConsumerId id : consumer_ids) {
        if (!circuit[id].star || (id == ConsumerId::B && !b_joined))
            continue;
        for (const Phasor &current : s[id].I_conductor) {
            neutral = neutral + current.rect();
            largest = std::max(largest, std::hypot(current.re, current.im));
        }
    }
    // Balanced currents leave a sum of their rounding, some 1e-19 of them: that is no
    // current (as a sequence component that small is none, see sequence.h).
    if (std::hypot(neutral.re, neutral.im) <= neutral_rounding * largest)
        neutral = {};
    s.I_N.set_rect(circuit.three_wire ? Complex{} : neutral);
    s.I_unbalance = sequences == SequenceFigures::figured
                        ? current_unbalance(s.I_1.rect(), s.I_2.rect(), s.I_3.rect())
                        : CurrentUnbalance{};
}

// Power taken up by an impedance from its voltage and current in polar form.
void set_line_power(Phasor &power, const Phasor &voltage, const Phasor &current)
{
    power.abs = voltage.abs * current.abs;
    // No power (an ideal conductor, no current) has no angle either.
    power.deg = power.abs == 0 ? 0 : normalize_angle(voltage.deg - current.deg);
}

// S_qk = U_qk times the conjugate of I_k, formed in polar form.
Phasor source_power(const Phasor &source, const Phasor &current)
{
    Phasor power;
    power.abs = source.abs * current.abs;
    power.deg = power.abs == 0 ? 0 : normalize_angle(source.deg - current.deg);
    power.set_rect(to_rect(power.abs, power.deg));
    return power;
}

// The line's voltage drops and powers, and the polar forms of the generator
// currents. Neutral quantities are not recomputed with three conductors.
void solve_line(const Circuit &circuit, Solution &s, DerivedForms forms)
{
    const std::array<Phasor *, 3> drops{&s.U_ZL1, &s.U_ZL2, &s.U_ZL3};
    const std::array<Phasor *, 3> currents{&s.I_1, &s.I_2, &s.I_3};
    const std::array<Phasor *, 3> powers{&s.S_L1, &s.S_L2, &s.S_L3};
    const bool neutral = !circuit.three_wire;
    const NodePotentials &V = s.node_potential;

    for (int k = 0; k < 3; ++k)
        drops[k]->set_rect(V[1 + k] - V[facts_of(ConsumerId::A).first_terminal + k]);
    if (neutral)
        s.U_ZN.set_rect(V[facts_of(ConsumerId::A).star_point]);
    // Every polar form below, and the line powers, are left to complete_phasor.
    if (forms == DerivedForms::on_demand)
        return;

    for (Phasor *drop : drops)
        drop->set_polar(normalized_polar(drop->rect()));
    if (neutral)
        s.U_ZN.set_polar(normalized_polar(s.U_ZN.rect()));
    for (Phasor *current : currents)
        current->set_polar(normalized_polar(current->rect()));
    if (neutral)
        s.I_N.set_polar(normalized_polar(s.I_N.rect()));
    if (s.I_N.abs < neutral_angle_floor)
        s.I_N.deg = 0;

    for (int k = 0; k < 3; ++k)
        set_line_power(*powers[k], *drops[k], *currents[k]);
    if (neutral)
        set_line_power(s.S_LN, s.U_ZN, s.I_N);
    if (s.S_LN.abs < neutral_angle_floor)
        s.S_LN.deg = 0;
    // Line powers are kept in polar form; the rectangular parts follow from it.
    for (Phasor *power : {&s.S_L1, &s.S_L2, &s.S_L3, &s.S_LN})
        power->set_rect(to_rect(power->abs, power->deg));
}

// The sum of the source powers, from their rectangular forms.
Complex source_power_total(const std::array<const Phasor *, 3> &powers)
{
    Complex total{};
    for (const Phasor *power : powers) {
        total.re += power->re;
        total.im += power->im;
    }
    return total;
}

// The source powers and their sum S_ges, which DerivedForms::on_demand leaves to
// complete_phasor.
void solve_source_powers(Solution &s)
{
    s.S_q1 = source_power(s.U_q1, s.I_1);
    s.S_q2 = source_power(s.U_q2, s.I_2);
    s.S_q3 = source_power(s.U_q3, s.I_3);
    const Complex total = source_power_total({&s.S_q1, &s.S_q2, &s.S_q3});
    s.S_ges = phasor(total, to_polar(total));
}

// Equal values, NaN counting as equal to NaN: a NaN impedance refused again is the
// same refusal.
bool same_value(Real a, Real b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same_impedances(const Refusal &refusal, bool star, const std::array<Complex, 3> &Z)
{
    if (refusal.star != star)
        return false;
    for (std::size_t k = 0; k < 3; ++k)
        if (!same_value(refusal.Z[k].re, Z[k].re) || !same_value(refusal.Z[k].im, Z[k].im))
            return false;
    return true;
}

// Checks the consumer: a refusal stands (and is told when new), a pass ends it.
void check(const Circuit &circuit, ConsumerId id, Solution &s)
{
    const Consumer &consumer = circuit[id];
    ConsumerSolution &c = s[id];
    auto &tested = c.Z_polar[consumer.structure()];
    auto &admittances = s.admittances.consumers[static_cast<std::size_t>(id)];
    std::optional<PlausibilityMessage> message = check_consumer(circuit, id, admittances, tested);
    if (!message) {
        c.refusal.reset();
        return;
    }
    if (!c.refusal || !same_impedances(*c.refusal, consumer.star, consumer.Z()))
        s.messages.push_back(*message);
    c.refusal = Refusal{std::move(*message), consumer.star, consumer.Z()};
}

} // namespace

void show_reset_impedances(ConsumerSolution &consumer)
{
    for (auto &structure : consumer.Z_polar)
        structure.fill(to_polar(reset_impedance));
}

Solution empty_solution()
{
    Solution solution;
    for (ConsumerSolution &consumer : solution.consumers)
        show_reset_impedances(consumer);
    return solution;
}

Solution solve(const Circuit &circuit, const Solution &previous)
{
    Solution s = previous;
    update_solution(circuit, s);
    return s;
}

void update_solution(const Circuit &circuit, Solution &solution, SequenceFigures sequences,
                     DerivedForms forms)
{
    Solution &s = solution;
    s.messages.clear();
    s.derived_forms = forms;

    derive_inputs(circuit, s);
    set_line_admittances(circuit, s.admittances);
    set_connections_a_to_b(circuit, s.admittances);
    for (const ConsumerId id : consumer_ids)
        check(circuit, id, s);
    if (s.refused())
        return;

    s.node_potential = solve_network(s.admittances, {s.U_q1.rect(), s.U_q2.rect(), s.U_q3.rect()});

    for (const ConsumerId id : consumer_ids)
        solve_consumer(circuit, id, s.node_potential, s[id], sequences, forms);
    form_generator_currents(circuit, s, sequences);
    solve_line(circuit, s, forms);
    if (forms == DerivedForms::made)
        solve_source_powers(s);
}

Phasor complete_phasor(const Solution &solution, const Phasor &quantity)
{
    if (solution.derived_forms == DerivedForms::made)
        return quantity;
    const Solution &s = solution;
    const auto completed = [&s](const Phasor &other) { return complete_phasor(s, other); };
    const auto with_polar = [&quantity](Polar (*form)(Complex)) {
        return phasor(quantity.rect(), form(quantity.rect()));
    };
    const auto is_one_of = [&quantity](std::initializer_list<const Phasor *> set) {
        return std::ranges::find(set, &quantity) != set.end();
    };

    // The line, as solve_line makes it with four conductors.
    if (is_one_of({&s.I_1, &s.I_2, &s.I_3, &s.U_ZL1, &s.U_ZL2, &s.U_ZL3, &s.U_ZN}))
        return with_polar(normalized_polar);
    if (&quantity == &s.I_N) {
        Phasor current = with_polar(normalized_polar);
        if (current.abs < neutral_angle_floor)
            current.deg = 0;
        return current;
    }
    const std::array<std::array<const Phasor *, 3>, 4> line_powers{{{&s.S_L1, &s.U_ZL1, &s.I_1},
                                                                    {&s.S_L2, &s.U_ZL2, &s.I_2},
                                                                    {&s.S_L3, &s.U_ZL3, &s.I_3},
                                                                    {&s.S_LN, &s.U_ZN, &s.I_N}}};
    for (const auto &[power, drop, current] : line_powers) {
        if (&quantity != power)
            continue;
        Phasor made;
        set_line_power(made, completed(*drop), completed(*current));
        if (power == &s.S_LN && made.abs < neutral_angle_floor)
            made.deg = 0;
        made.set_rect(to_rect(made.abs, made.deg));
        return made;
    }

    // The sources.
    const std::array<std::array<const Phasor *, 3>, 3> source_powers{
        {{&s.S_q1, &s.U_q1, &s.I_1}, {&s.S_q2, &s.U_q2, &s.I_2}, {&s.S_q3, &s.U_q3, &s.I_3}}};
    for (const auto &[power, source, current] : source_powers)
        if (&quantity == power)
            return source_power(*source, completed(*current));
    if (&quantity == &s.S_ges) {
        const std::array<Phasor, 3> powers{completed(s.S_q1), completed(s.S_q2), completed(s.S_q3)};
        const Complex total = source_power_total({&powers[0], &powers[1], &powers[2]});
        return phasor(total, to_polar(total));
    }

    // The consumers.
    for (const ConsumerSolution &c : s.consumers) {
        if (&quantity == &c.U_SP)
            return with_polar(star_point_polar);
        if (normalized_in(c, quantity))
            return with_polar(normalized_polar);
        // The currents and the total power.
        for (const std::array<Phasor, 3> *set : {&c.I_conductor, &c.I_delta})
            for (const Phasor &member : *set)
                if (&member == &quantity)
                    return with_polar(to_polar);
        if (&quantity == &c.S_total)
            return with_polar(to_polar);
    }
    return quantity;
}

std::vector<std::string> refusal_note(const Solution &solution)
{
    std::vector<std::string> lines;
    for (const ConsumerId id : consumer_ids) {
        const std::optional<Refusal> &refusal = solution[id].refusal;
        if (!refusal)
            continue;
        if (lines.empty())
            lines.emplace_back(i18n("Keine Ergebnisse:"));
        lines.push_back(fill_in(i18n("Verbraucher %1 zurückgewiesen (%2 zu niederohmig)"),
                                {std::string(1, facts_of(id).letter), refusal->message.branch}));
    }
    return lines;
}

} // namespace kallistor
