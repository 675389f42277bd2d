// Every figure the report prints, on random circuits, against a model of the physical
// circuit written here without the program's solver: modified nodal analysis in
// 113-bit floating point, with ideal conductors as 0 V sources and opened or absent
// ones left out. A part of the network that no source reaches carries no current and
// takes the potential the opened links give it in the limit: the mean of what they
// lead to, found by a second nodal solution in which the part's own branches are
// stiff and each opened link is 1 S.

#include "calculator.h"
#include "circuit/complex_ops.h"
#include "circuit/number_text.h"
#include "files/circuit_file.h"
#include "results/sequence.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kallistor {
namespace {

using Quad = __float128;

// Both parts default to 0, which the solvers rely on: their matrices and right-hand sides are
// created empty and filled by adding to the entries.
struct QComplex {
    Quad re = 0;
    Quad im = 0;
};

QComplex operator+(QComplex a, QComplex b)
{
    return {a.re + b.re, a.im + b.im};
}
QComplex operator-(QComplex a, QComplex b)
{
    return {a.re - b.re, a.im - b.im};
}
QComplex operator*(QComplex a, QComplex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// Multiplies by the conjugate of b over its squared size, without scaling. Squares such as 1e36
// from the stiff links lie well inside the 113-bit format's range. b must not be 0.
QComplex operator/(QComplex a, QComplex b)
{
    const Quad d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
QComplex conj(QComplex z)
{
    return {z.re, -z.im};
}
QComplex quad(Complex z)
{
    return {static_cast<Quad>(z.re), static_cast<Quad>(z.im)};
}
// Narrows a model value to the program's Real, so that both sides then go through the same polar
// conversion and formatting.
Complex real(QComplex z)
{
    return {static_cast<Real>(z.re), static_cast<Real>(z.im)};
}
// Sum of the parts' magnitudes instead of a square root: it lies within a factor of sqrt(2) of the
// true magnitude, which is enough to rank pivots.
Quad size(QComplex z)
{
    return (z.re < 0 ? -z.re : z.re) + (z.im < 0 ? -z.im : z.im);
}

// Solves a x = b by Gaussian elimination with partial pivoting.
std::vector<QComplex> solve(std::vector<std::vector<QComplex>> a, std::vector<QComplex> b)
{
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        // The search for a pivot is required, not just a matter of accuracy: the row of an ideal
        // conductor has 0 in its own column, so its diagonal element can be 0 when its turn comes.
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (size(a[i][k]) > size(a[p][k]))
                p = i;
        // Row and right-hand side move together. Columns are never exchanged, so x comes out in
        // the order of the unknowns.
        std::swap(a[p], a[k]);
        std::swap(b[p], b[k]);
        for (std::size_t i = k + 1; i < n; ++i) {
            // A copy, because the loop below overwrites a[i][k], from which the factor is formed.
            const QComplex q = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j)
                a[i][j] = a[i][j] - q * a[k][j];
            b[i] = b[i] - q * b[k];
        }
    }
    std::vector<QComplex> x(n);
    // The test decrements k first, so the body sees n - 1 down to 0 and the unsigned index does
    // not wrap inside it.
    for (std::size_t k = n; k-- > 0;) {
        QComplex s = b[k];
        for (std::size_t j = k + 1; j < n; ++j)
            s = s - a[k][j] * x[j];
        x[k] = s / a[k][k];
    }
    return x;
}

// Numbering shared with the program's node_potential: 0 is the reference, 1 to 3 are the source
// terminals, 4 to 6 the terminals of consumer A and 7 its star point, 8 to 10 the terminals of
// consumer B and 11 its star point.
constexpr int nodes = 12;

// An element of the physical circuit between two nodes: an admittance (S), or with
// `ideal` a conductor without impedance.
struct Element {
    int a;
    int b;
    bool ideal;
    // Left at 0 and not read where `ideal` is set.
    QComplex y;
};

struct PhysicalCircuit {
    std::vector<Element> elements;
    // These take no part in the solution of the driven network; they only place the parts that no
    // source reaches.
    std::vector<std::pair<int, int>> opened; // links the circuit leaves open
    std::array<QComplex, 3> sources{};       // node 0 to nodes 1, 2, 3
};

// Both parts must be below 1e-10 Ohm: 0 + j3 remains an impedance, while 0 + j0 becomes an ideal
// conductor, since its admittance 1 / z does not exist.
bool is_zero(Complex z)
{
    return std::fabs(z.re) < 1e-10L && std::fabs(z.im) < 1e-10L;
}

// Translates the program's circuit into elements and opened links. Only the source phasors come
// from the program's solution; everything else is read from the circuit, so the model's potentials
// owe nothing to the solver under test.
PhysicalCircuit physical_circuit(const Circuit &circuit, const Solution &solution)
{
    PhysicalCircuit c;
    c.sources = {quad(solution.U_q1.rect()), quad(solution.U_q2.rect()),
                 quad(solution.U_q3.rect())};
    const auto conductor = [&c](int a, int b, bool ideal, Complex z) {
        if (ideal || is_zero(z))
            c.elements.push_back({a, b, true, {}});
        else
            c.elements.push_back({a, b, false, QComplex{1, 0} / quad(z)});
    };
    const std::array<Complex, 3> line{circuit.Z_L1, circuit.Z_L2, circuit.Z_L3};
    for (int k = 0; k < 3; ++k)
        conductor(1 + k, 4 + k, circuit.ideal_line, line[k]);
    // Without a neutral conductor, node 7 is tied to the reference by an opened link only. That
    // link matters when node 7 floats, as with both loads in delta.
    if (circuit.three_wire)
        c.opened.emplace_back(0, 7);
    else
        conductor(0, 7, circuit.ideal_line, circuit.Z_N);

    // The opened conductors lie between the terminals of A and those of B: opening L1 separates
    // node 8 from node 4, and A stays supplied.
    const std::array<bool, 3> opened{circuit.opened.L1, circuit.opened.L2, circuit.opened.L3};
    for (int k = 0; k < 3; ++k) {
        if (opened[k])
            c.opened.emplace_back(4 + k, 8 + k);
        else
            c.elements.push_back({4 + k, 8 + k, true, {}});
    }
    // In delta, B has no branch at node 11, so the node hangs on opened links alone and takes its
    // potential from the second solution in potentials().
    const bool b_star = circuit[ConsumerId::B].star;
    if (b_star && !circuit.opened.N)
        c.elements.push_back({7, 11, true, {}});
    else
        c.opened.emplace_back(7, 11);

    for (const ConsumerId id : consumer_ids) {
        const Consumer &consumer = circuit[id];
        const int first = id == ConsumerId::A ? 4 : 8;
        const int star_point = id == ConsumerId::A ? 7 : 11;
        for (int k = 0; k < 3; ++k) {
            // Delta branch k leads from terminal k to the next one, for B 8-9, 9-10 and 10-8.
            // model_figures() takes its voltages in the same direction, so the two must change
            // together.
            const int to = consumer.star ? star_point : first + (k + 1) % 3;
            c.elements.push_back({first + k, to, false, QComplex{1, 0} / quad(consumer.Z()[k])});
        }
    }
    // Consumer B in delta on three conductors keeps a weak star to its star point.
    if (!b_star && circuit.three_wire)
        for (int k = 0; k < 3; ++k)
            c.opened.emplace_back(8 + k, 11);
    return c;
}

// The nodes the sources reach through the circuit's elements.
std::array<bool, nodes> driven_nodes(const PhysicalCircuit &c)
{
    // The first four entries are the reference and the three sources, whose potentials are given;
    // nodes 4 to 11 start out as not reached.
    std::array<bool, nodes> driven{true, true, true, true};
    // Elements are in no useful order, so the passes repeat until one adds nothing. Each earlier
    // pass marks at least one of eight nodes, which bounds the loop at nine passes.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Element &e : c.elements) {
            if (driven[e.a] != driven[e.b]) {
                driven[e.a] = driven[e.b] = true;
                grew = true;
            }
        }
    }
    return driven;
}

// Node potentials of the physical circuit, V.
std::array<QComplex, nodes> potentials(const PhysicalCircuit &c)
{
    // Two solutions in sequence: first the network the sources reach, then the floating parts,
    // whose opened links need the potentials found in the first.
    const std::array<bool, nodes> driven = driven_nodes(c);
    // Unknowns: the driven nodes 4 ... 11, then a current per ideal conductor.
    std::array<int, nodes> index{};
    // -1 marks a node without an unknown: a source node or the reference, whose potential is
    // known, or a node that no source reaches.
    index.fill(-1);
    int n = 0;
    for (int node = 4; node < nodes; ++node)
        if (driven[node])
            index[node] = n++;
    // The pointers refer to c.elements, which stays unchanged throughout. Testing one end is
    // enough, because after driven_nodes() the two ends of an element are either both driven or
    // both not.
    std::vector<const Element *> shorts;
    for (const Element &e : c.elements)
        if (e.ideal && driven[e.a])
            shorts.push_back(&e);
    // With an ideal four-conductor line, B in star and nothing opened, this is 8 node potentials
    // plus 8 conductor currents, 16 unknowns.
    const std::size_t size = static_cast<std::size_t>(n) + shorts.size();
    std::vector<std::vector<QComplex>> a(size, std::vector<QComplex>(size));
    std::vector<QComplex> b(size);
    // Node 0 keeps its initial 0 V and is the reference for all other potentials.
    std::array<QComplex, nodes> v{};
    for (int k = 0; k < 3; ++k)
        v[1 + k] = c.sources[k];

    // Row of node i: the currents leaving it; a known potential moves to the right.
    const auto add = [&](int row, int node, QComplex y) {
        if (index[node] >= 0)
            a[row][index[node]] = a[row][index[node]] + y;
        else
            b[row] = b[row] - y * v[node];
    };
    for (const Element &e : c.elements) {
        // Ideal conductors get rows of their own below. Floating parts must stay out: with no
        // connection to a known potential, their rows would make the matrix singular.
        if (e.ideal || !driven[e.a])
            continue;
        const QComplex minus_y{-e.y.re, -e.y.im};
        // A node of known potential has no current balance to solve, hence no row; its effect on
        // the neighbour arrives through the right-hand side in add().
        if (index[e.a] >= 0) {
            add(index[e.a], e.a, e.y);
            add(index[e.a], e.b, minus_y);
        }
        if (index[e.b] >= 0) {
            add(index[e.b], e.b, e.y);
            add(index[e.b], e.a, minus_y);
        }
    }
    // For the conductor from node 1 to node 4, V_1 is known and moves to the right: the row reads
    // -V_4 = -V_1. The ideal conductors form chains such as 1-4-8 and 0-7-11, never loops; a loop
    // would make their equations dependent and the matrix singular.
    for (std::size_t s = 0; s < shorts.size(); ++s) {
        const Element &e = *shorts[s];
        const std::size_t column = static_cast<std::size_t>(n) + s;
        // The current flows from a to b; the equation says V_a - V_b = 0.
        if (index[e.a] >= 0)
            a[index[e.a]][column] = a[index[e.a]][column] + QComplex{1, 0};
        if (index[e.b] >= 0)
            a[index[e.b]][column] = a[index[e.b]][column] - QComplex{1, 0};
        add(static_cast<int>(column), e.a, {1, 0});
        add(static_cast<int>(column), e.b, {-1, 0});
    }
    // The first n entries are potentials. The conductor currents behind them are not used further,
    // as model_figures() derives its currents from the loads.
    const std::vector<QComplex> x = solve(a, b);
    for (int node = 4; node < nodes; ++node)
        if (index[node] >= 0)
            v[node] = x[static_cast<std::size_t>(index[node])];

    // The parts no source reaches: their own elements stiff, each opened link 1 S.
    std::array<int, nodes> free{};
    free.fill(-1);
    int m = 0;
    for (int node = 0; node < nodes; ++node)
        if (!driven[node])
            free[node] = m++;
    if (m == 0)
        return v;
    // 1e18 S beside links of 1 S holds the nodes of a part together to about 1e-18 of the link
    // voltages, and of the 34 or so digits of the format about half are left for the potentials
    // themselves.
    const QComplex stiff{1e18, 0};
    const auto mf = static_cast<std::size_t>(m);
    std::vector<std::vector<QComplex>> f(mf, std::vector<QComplex>(mf));
    std::vector<QComplex> g(mf);
    // Enters the admittance at each floating end. If the other end is driven, its known potential
    // goes to the right-hand side; if it floats too, it becomes an off-diagonal term. A link
    // between two driven nodes adds nothing.
    const auto link = [&](int p, int q, QComplex y) {
        for (const auto &[from, to] : {std::pair{p, q}, std::pair{q, p}}) {
            if (free[from] < 0)
                continue;
            const auto row = static_cast<std::size_t>(free[from]);
            f[row][row] = f[row][row] + y;
            if (free[to] >= 0)
                f[row][static_cast<std::size_t>(free[to])] =
                    f[row][static_cast<std::size_t>(free[to])] - y;
            else
                g[row] = g[row] + y * v[to];
        }
    };
    for (const Element &e : c.elements)
        if (!driven[e.a])
            link(e.a, e.b, stiff);
    // Every floating part is tied to the driven network by at least one chain of opened links,
    // which keeps this system solvable: 8 to 10 lead to A's terminals, 11 to 7, and 7 to 0. With
    // L1, L2 and L3 opened, B's delta settles at (V_4 + V_5 + V_6) / 3 if node 11 does not pull on
    // it.
    for (const auto &[p, q] : c.opened)
        link(p, q, {1, 0});
    const std::vector<QComplex> y = solve(f, g);
    for (int node = 0; node < nodes; ++node)
        if (free[node] >= 0)
            v[node] = y[static_cast<std::size_t>(free[node])];
    return v;
}

// The figures the report derives, from the model's potentials.
struct ModelFigures {
    std::array<QComplex, nodes> v{};
    // In the nested arrays the first index is the ConsumerId, the second the branch or conductor.
    std::array<std::array<QComplex, 3>, 2> branch_voltage{};
    std::array<std::array<QComplex, 3>, 2> branch_current{};
    std::array<std::array<QComplex, 3>, 2> conductor_current{};
    std::array<std::array<QComplex, 3>, 2> branch_power{};
    std::array<QComplex, 2> total_power{};
    std::array<QComplex, 3> generator_current{};
    QComplex neutral_current{};
    // Entries 0 to 2 belong to L1 to L3, entry 3 to the neutral conductor; the same holds for
    // line_power.
    std::array<QComplex, 4> line_drop{};
    std::array<QComplex, 4> line_power{};
    std::array<QComplex, 3> source_power{};
};

// Works from the node potentials alone: branch voltages give branch currents by Ohm's law, these
// give the conductor currents, and their sums give the line and source figures.
ModelFigures model_figures(const Circuit &circuit, const PhysicalCircuit &physical)
{
    ModelFigures m;
    m.v = potentials(physical);
    for (const ConsumerId id : consumer_ids) {
        const auto c = static_cast<std::size_t>(id);
        const Consumer &consumer = circuit[id];
        const int first = id == ConsumerId::A ? 4 : 8;
        const int star_point = id == ConsumerId::A ? 7 : 11;
        for (int k = 0; k < 3; ++k) {
            const QComplex u = consumer.star ? m.v[first + k] - m.v[star_point]
                                             : m.v[first + k] - m.v[first + (k + 1) % 3];
            const QComplex i = u / quad(consumer.Z()[k]);
            m.branch_voltage[c][k] = u;
            m.branch_current[c][k] = i;
            // Voltage times conjugate current, so that inductive reactive power counts as
            // positive: 230 V and 2 - j1 A give 460 + j230 VA.
            m.branch_power[c][k] = u * conj(i);
            m.total_power[c] = m.total_power[c] + u * conj(i);
        }
        // A separate loop, because a delta conductor needs two finished branch currents: conductor
        // 1 carries branch 1 minus branch 3, conductor 2 carries branch 2 minus branch 1.
        for (int k = 0; k < 3; ++k)
            m.conductor_current[c][k] =
                consumer.star ? m.branch_current[c][k]
                              : m.branch_current[c][k] - m.branch_current[c][(k + 2) % 3];
    }
    for (int k = 0; k < 3; ++k) {
        // The line feeds both loads, so its current is the sum of theirs.
        m.generator_current[k] = m.conductor_current[0][k] + m.conductor_current[1][k];
        m.neutral_current = m.neutral_current + m.generator_current[k];
        m.line_drop[k] = m.v[1 + k] - m.v[4 + k];
        m.line_power[k] = m.line_drop[k] * conj(m.generator_current[k]);
        m.source_power[k] = physical.sources[k] * conj(m.generator_current[k]);
    }
    // The sum above would leave a rounding remainder where there is no conductor to carry it.
    if (circuit.three_wire)
        m.neutral_current = {};
    // Node 7 against the reference at 0 V, in the direction in which the neutral current returns.
    // Without a neutral conductor this is merely the star point's potential, and compare() leaves
    // it out.
    m.line_drop[3] = m.v[7];
    m.line_power[3] = m.line_drop[3] * conj(m.neutral_current);
    return m;
}

// The parts one after another. (Chains of std::string operator+ trip a false
// -Wrestrict of GCC 12.)
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

// Whether x lies within 1e-13 of its own size of a rounding boundary with `decimals`
// places: there the last digit may go either way. (The program's figures carry some
// 1e-17 of relative rounding; 230000 A shown with four decimals has ten digits.)
bool near_rounding_boundary(Real x, int decimals)
{
    // For 115.47005 with four decimals, scaled is 1154700.5 and the fraction 0.5, so the value
    // counts as a tie. The lower bound of 1 on the scale below keeps the tolerance from vanishing
    // for tiny values.
    const Real scaled = std::fabs(x) * std::pow(10.0L, decimals);
    const Real fraction = scaled - std::floor(scaled);
    return std::fabs(fraction - 0.5L) <= 1e-13L * std::max(scaled, 1.0L);
}

struct Comparison {
    int compared = 0;
    int skipped = 0;
    std::vector<std::string> differences;

    // Compares the printed texts, not the numbers, so a deviation counts only if it changes a
    // digit. The model's value decides whether the figure is a tie and gets skipped.
    void number(const std::string &what, Real program, Real model, int decimals)
    {
        if (near_rounding_boundary(model, decimals)) {
            ++skipped;
            return;
        }
        ++compared;
        const std::string shown = format_fixed(program, 0, decimals);
        const std::string exact = format_fixed(model, 0, decimals);
        if (shown != exact)
            differences.push_back(joined({what, ": ", shown, " instead of ", exact}));
    }

    // Both forms: real and imaginary part, magnitude and angle (its sign and size
    // apart where the angle is +-180 degrees, which either sign names).
    void phasor(const std::string &what, Complex program, QComplex model)
    {
        const Complex exact = real(model);
        number(joined({what, ".re"}), program.re, exact.re, 4);
        number(joined({what, ".im"}), program.im, exact.im, 4);
        const Polar p = normalized_polar(program);
        const Polar e = normalized_polar(exact);
        number(joined({what, ".abs"}), p.abs, e.abs, 4);
        // A magnitude that prints as 0, or might do so in one of the two, has an angle made of
        // rounding noise.
        if (printed_value(e.abs, 4) == 0 || near_rounding_boundary(e.abs, 4))
            return;
        // Near the negative real axis a rounding error in the imaginary part turns 180 into -180
        // degrees, so the sizes are compared there.
        if (std::fabs(std::fabs(e.deg) - 180) <= 1e-9L * 180)
            number(joined({what, ".|deg|"}), std::fabs(p.deg), std::fabs(e.deg), 2);
        else
            number(joined({what, ".deg"}), p.deg, e.deg, 2);
    }
};

void compare(const Circuit &circuit, const Solution &s, const ModelFigures &m, Comparison &out)
{
    // Node 0 is the reference and 0 by definition, so it is left out.
    for (int node = 1; node < nodes; ++node)
        out.phasor(joined({"V", std::to_string(node)}), s.node_potential[node], m.v[node]);
    for (const ConsumerId id : consumer_ids) {
        const auto c = static_cast<std::size_t>(id);
        const std::string name(1, facts_of(id).letter);
        const ConsumerSolution &r = s[id];
        const bool star = circuit[id].star;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string branch = joined({name, std::to_string(k + 1)});
            out.phasor(joined({"U_", branch}), r.U_branch[k].rect(), m.branch_voltage[c][k]);
            out.phasor(joined({"I_", branch}), r.I_conductor[k].rect(), m.conductor_current[c][k]);
            // In star the branch current equals the conductor current, which has just been
            // compared.
            if (!star)
                out.phasor(joined({"I_delta", branch}), r.I_delta[k].rect(),
                           m.branch_current[c][k]);
            out.phasor(joined({"S_", branch}), (star ? r.S_star : r.S_delta)[k].rect(),
                       m.branch_power[c][k]);
        }
        out.phasor(joined({"S_", name, "ges"}), r.S_total.rect(), m.total_power[c]);
        out.phasor(joined({"U_SP", name}), r.U_SP.rect(), m.v[facts_of(id).star_point]);
    }
    const std::array<const Phasor *, 3> generator{&s.I_1, &s.I_2, &s.I_3};
    const std::array<const Phasor *, 4> drops{&s.U_ZL1, &s.U_ZL2, &s.U_ZL3, &s.U_ZN};
    const std::array<const Phasor *, 4> line_powers{&s.S_L1, &s.S_L2, &s.S_L3, &s.S_LN};
    const std::array<const Phasor *, 3> source_powers{&s.S_q1, &s.S_q2, &s.S_q3};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string index = std::to_string(k + 1);
        out.phasor(joined({"I_", index}), generator[k]->rect(), m.generator_current[k]);
        out.phasor(joined({"U_ZL", index}), drops[k]->rect(), m.line_drop[k]);
        out.phasor(joined({"S_L", index}), line_powers[k]->rect(), m.line_power[k]);
        out.phasor(joined({"S_q", index}), source_powers[k]->rect(), m.source_power[k]);
    }
    // The model's fourth entries describe a conductor only where the line has one.
    if (!circuit.three_wire) {
        out.phasor("I_N", s.I_N.rect(), m.neutral_current);
        out.phasor("U_ZN", drops[3]->rect(), m.line_drop[3]);
        out.phasor("S_LN", line_powers[3]->rect(), m.line_power[3]);
    }
}

// Random circuits as typed, with up to seven significant digits, among them what
// strains a model of substitutes: opened conductors, three-conductor lines, loads
// joined by one conductor or none, 1 mOhm and 10 GOhm loads, picofarads.
class Circuits {
public:
    // A fixed seed repeats the same circuits on every run with the same standard library; the
    // distributions may give other values with another one.
    explicit Circuits(unsigned seed) : rng_(seed) {}

    nlohmann::json next()
    {
        nlohmann::json input = nlohmann::json::object();
        // One circuit in five has no sources section, and below one in ten has no line section, so
        // incomplete input is covered as well.
        if (chance(0.8)) {
            const int preset = pick(3);
            input["sources"] = {{"preset", preset == 0   ? "230,00 V"
                                           : preset == 1 ? "230,94 V"
                                                         : "Speziell"}};
            if (preset == 2)
                input["sources"]["U_q"] = pairs(0, 500, -360, 360);
        }
        if (chance(0.9)) {
            nlohmann::json line = {{"conductors", chance(0.5) ? 3 : 4}, {"ideal", chance(0.5)}};
            if (!line["ideal"].get<bool>())
                for (const char *key : {"Z_L1", "Z_L2", "Z_L3", "Z_N"})
                    line[key] = {chance(0.1) ? 0.0 : decimal(1e-3, 5), decimal(-5, 5)};
            // At 0.35 each, L1, L2 and L3 are all opened in about 4 % of the lines, some 15
            // circuits in 400, which makes B float.
            nlohmann::json opened = nlohmann::json::array();
            for (const char *name : {"L1", "L2", "L3", "N"})
                if (chance(0.35))
                    opened.push_back(name);
            line["opened"] = opened;
            input["line"] = line;
        }
        input["consumer_a"] = consumer();
        input["consumer_b"] = consumer();
        return input;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }

    // Draws a number, rounds it to one to seven significant digits and keeps it within the limits.
    // A logarithmic draw gives each decade equal weight and needs a lower limit above 0.
    double decimal(double lower, double upper, bool logarithmic = false)
    {
        const int digits = 1 + pick(7);
        double x = logarithmic ? std::exp(std::uniform_real_distribution<double>(
                                     std::log(lower), std::log(upper))(rng_))
                               : std::uniform_real_distribution<double>(lower, upper)(rng_);
        // For 1234.567 and three digits the scale is 10^(3 - 1 - 3) = 0.1, and 123.4567 rounds to
        // 123, giving 1230.
        const double scale = std::pow(10.0, digits - 1 - std::floor(std::log10(std::fabs(x))));
        x = std::round(x * scale) / scale;
        // Rounding can leave the range: 355 with one digit becomes 400, beyond 360, and the lower
        // limit is returned instead. A draw of exactly 0 turns into NaN, fails both tests and ends
        // there too.
        return x >= lower && x <= upper ? x : lower;
    }

    nlohmann::json pairs(double lower_1, double upper_1, double lower_2, double upper_2)
    {
        nlohmann::json rows = nlohmann::json::array();
        for (int k = 0; k < 3; ++k)
            rows.push_back({decimal(lower_1, upper_1), decimal(lower_2, upper_2)});
        return rows;
    }

    nlohmann::json resistors(double lower, double upper)
    {
        nlohmann::json rows = nlohmann::json::array();
        for (int k = 0; k < 3; ++k)
            rows.push_back({decimal(lower, upper, true), 0});
        return rows;
    }

    nlohmann::json consumer()
    {
        nlohmann::json consumer = {{"structure", chance(0.5) ? "star" : "delta"}};
        // Seven equally likely kinds of load; the default branch is the seventh.
        switch (pick(7)) {
        case 0:
            consumer["impedances"] = pairs(0, 2000, -2000, 2000);
            break;
        case 1:
            consumer["polar"] = pairs(0.01, 2000, -360, 360);
            break;
        case 2:
            consumer["series_rl"] = pairs(0, 1e7, 0, 10);
            break;
        case 3: {
            nlohmann::json capacitances = nlohmann::json::array();
            for (int k = 0; k < 3; ++k)
                capacitances.push_back(decimal(1e-12, 1e-3, true));
            consumer["capacitances"] = capacitances;
            break;
        }
        case 4:
            consumer["motor"] = {{"P_el", decimal(1e-3, 100, true)}, {"cos_phi", decimal(0.1, 1)}};
            break;
        case 5:
            // Up to 1e10 Ohm, where a branch conducts no more than the 1e-10 S of an open link and
            // any current through such a link would show.
            consumer["impedances"] = resistors(1e6, 1e10);
            break;
        default:
            // Milliohm loads draw currents so large that even a tiny resistance left in an ideal
            // conductor would show as a voltage drop.
            consumer["impedances"] = resistors(1e-3, 1e-2);
            break;
        }
        return consumer;
    }

    // Every draw advances this state, so a draw added or removed anywhere changes all the circuits
    // after it.
    std::mt19937 rng_;
};

// Sends each random circuit through the program's reader and solver, builds the model from the
// circuit the calculator then holds, and collects the differing figures of all circuits in one
// Comparison.
TEST(PhysicalCircuit, EveryPrintedDigitIsThatOfThePhysicalCircuit)
{
    const Calculator start_up = start_up_calculator();
    Circuits circuits(1717);
    Comparison comparison;
    int solved = 0;
    for (int i = 0; i < 400; ++i) {
        const nlohmann::json input = circuits.next();
        Calculator calculator = read_circuit(input.dump(), start_up);
        calculator.recalculate(nullptr);
        const Solution &s = calculator.solution();
        if (s.refused())
            continue;
        ++solved;
        // The list grows over all circuits; the old length finds this circuit's first difference,
        // the only one reported, so that one bad circuit does not flood the output.
        const std::size_t before = comparison.differences.size();
        compare(calculator.circuit(), s,
                model_figures(calculator.circuit(), physical_circuit(calculator.circuit(), s)),
                comparison);
        if (comparison.differences.size() > before)
            ADD_FAILURE() << "circuit " << i << ": " << input.dump() << "\n  "
                          << comparison.differences[before];
    }
    // Guards against a test that passes because little was compared: at least 351 of the 400
    // circuits must be solved, with more than 100 compared figures each on average.
    EXPECT_GT(solved, 350);
    EXPECT_GT(comparison.compared, 100 * solved);
    // Ties are common: the 230.94 V preset puts -115.47005 V on nodes 2 and 3.
    EXPECT_LT(comparison.skipped, comparison.compared / 50);
    EXPECT_EQ(comparison.differences.size(), 0U);
}

} // namespace
} // namespace kallistor
