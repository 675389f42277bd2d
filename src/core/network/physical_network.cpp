#include "network/physical_network.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace kallistor {

namespace {

// Ideal sources k = 1, 2, 3 from node 0 to generator terminal k.
constexpr int source_count = 3;

// A pivot this small against the admittances of its node means the loads' reactances
// cancel there: the physical circuit resonates and has no finite solution. Typed
// values carry 16 digits, so a cancellation beyond that is indistinguishable from an
// exact one.
constexpr Real resonance_fraction = 1e-15L;
// Potentials at most this fraction of the largest source are rounding, not voltage.
constexpr Real rounding_fraction = 1e-16L;

using GroupFlags = std::array<bool, node_count>;
using Vector = std::array<Complex, node_count>;
using Matrix = std::array<Vector, node_count>;

bool is_zero(Complex z)
{
    return z.re == 0 && z.im == 0;
}

Real magnitude(Complex z)
{
    return std::hypot(z.re, z.im);
}

Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
Complex operator*(Complex a, Complex b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
Complex operator/(Complex a, Complex b)
{
    const Real d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// A set of groups, bit g for group g.
using Groups = std::uint16_t;
static_assert(sizeof(Groups) * 8 >= node_count);

constexpr Groups only(int group)
{
    return static_cast<Groups>(1U << group);
}

// The groups reachable from `starts` through `neighbours` without leaving `allowed`.
Groups reach(const std::array<Groups, node_count> &neighbours, Groups starts, Groups allowed)
{
    Groups reached = starts & allowed;
    for (Groups frontier = reached; frontier != 0;) {
        Groups next = 0;
        for (int g = 0; frontier >> g != 0; ++g)
            if ((frontier >> g & 1U) != 0)
                next |= neighbours[g];
        frontier = next & allowed & static_cast<Groups>(~reached);
        reached |= frontier;
    }
    return reached;
}

// Solves the n x n system m x = b by Gaussian elimination with partial pivoting; none
// when a pivot is at most `fraction` times the scale of its row (`scale`: the summed
// magnitudes of the admittances the row was built from).
std::optional<Vector> solve_dense(Matrix &m, Vector &b, std::array<Real, node_count> &scale, int n,
                                  Real fraction)
{
    for (int k = 0; k < n; ++k) {
        int p = k;
        Real best = magnitude(m[k][k]);
        for (int i = k + 1; i < n; ++i) {
            const Real candidate = magnitude(m[i][k]);
            if (candidate > best) {
                best = candidate;
                p = i;
            }
        }
        if (p != k) {
            std::swap(m[p], m[k]);
            std::swap(b[p], b[k]);
            std::swap(scale[p], scale[k]);
        }
        if (!(best > fraction * scale[k]))
            return std::nullopt;
        for (int i = k + 1; i < n; ++i) {
            if (is_zero(m[i][k]))
                continue;
            const Complex q = m[i][k] / m[k][k];
            for (int j = k; j < n; ++j)
                m[i][j] = m[i][j] - q * m[k][j];
            b[i] = b[i] - q * b[k];
        }
    }
    Vector x{};
    for (int k = n - 1; k >= 0; --k) {
        Complex s = b[k];
        for (int j = k + 1; j < n; ++j)
            s = s - m[k][j] * x[j];
        x[k] = s / m[k][k];
    }
    return x;
}

// Node equations between unknowns, each known potential moved to the right-hand side.
struct ReducedSystem {
    Matrix m{};
    Vector b{};
    std::array<Real, node_count> scale{};
    int n = 0;

    // A branch of admittance y between unknowns (or known potentials) i and j.
    void add(Complex y, int i, int j, const Complex &known_i, const Complex &known_j)
    {
        if (i >= 0)
            add_row(i, y, j, known_j);
        if (j >= 0)
            add_row(j, y, i, known_i);
    }

private:
    void add_row(int row, Complex y, int other, const Complex &known_other)
    {
        m[row][row] = m[row][row] + y;
        scale[row] += magnitude(y);
        if (other >= 0)
            m[row][other] = m[row][other] - y;
        else
            b[row] = b[row] + y * known_other;
    }
};

} // namespace

NetworkStructure network_structure(const NetworkAdmittances &admittances)
{
    NetworkStructure s;
    const std::array<Link, network_branch_count> links = branch_links(admittances);
    const std::array<Complex, network_branch_count> y = branch_admittances(admittances);

    std::array<int, node_count> root{};
    std::iota(root.begin(), root.end(), 0);
    const auto find = [&root](int node) {
        while (root[node] != node)
            node = root[node] = root[root[node]];
        return node;
    };
    for (std::size_t i = 0; i < network_branches.size(); ++i)
        if (links[i] == Link::ideal)
            root[find(network_branches[i].from)] = find(network_branches[i].to);
    std::array<int, node_count> group_of_root{};
    group_of_root.fill(-1);
    for (int node = 0; node < node_count; ++node) {
        int &group = group_of_root[find(node)];
        if (group < 0)
            group = s.group_count++;
        s.group[node] = group;
    }

    // Real branches join groups; the sources join node 0's group to those of the
    // generator terminals.
    std::array<Groups, node_count> neighbours{};
    const auto join = [&neighbours](int g, int h) {
        if (g != h) {
            neighbours[g] |= only(h);
            neighbours[h] |= only(g);
        }
    };
    for (std::size_t i = 0; i < network_branches.size(); ++i)
        if (links[i] == Link::real && !is_zero(y[i]))
            join(s.group[network_branches[i].from], s.group[network_branches[i].to]);
    Groups fixed = only(s.group[0]);
    for (int k = 1; k <= source_count; ++k) {
        join(s.group[0], s.group[k]);
        fixed |= only(s.group[k]);
    }
    const auto all = static_cast<Groups>((1U << s.group_count) - 1);
    const Groups driven = reach(neighbours, only(s.group[0]), all);

    // A driven group that the sources cannot reach once some other group is taken
    // away hangs off the rest through that group: no current enters it.
    Groups dead = 0;
    for (int cut = 0; cut < s.group_count; ++cut) {
        if ((driven & only(cut)) == 0)
            continue;
        const auto without_cut = static_cast<Groups>(driven & ~only(cut));
        dead |= without_cut & static_cast<Groups>(~reach(neighbours, fixed, without_cut));
    }
    // Each connected set of dead groups touches the live ones in one group, which
    // is the potential they all have.
    s.hangs_off.fill(-1);
    for (int g = 0; g < s.group_count; ++g) {
        if ((dead & only(g)) == 0 || s.hangs_off[g] >= 0)
            continue;
        const Groups part = reach(neighbours, only(g), dead);
        Groups touched = 0;
        for (int i = 0; i < s.group_count; ++i)
            if ((part & only(i)) != 0)
                touched |= neighbours[i];
        touched &= static_cast<Groups>(~dead);
        const int live = touched == 0 ? -1 : std::countr_zero(touched);
        for (int i = 0; i < s.group_count; ++i)
            if ((part & only(i)) != 0)
                s.hangs_off[i] = live;
    }

    s.floating_part.fill(-1);
    const auto undriven = static_cast<Groups>(all & ~driven);
    for (int g = 0; g < s.group_count; ++g) {
        s.driven[g] = (driven & only(g)) != 0;
        if (s.driven[g] || s.floating_part[g] >= 0)
            continue;
        const Groups part = reach(neighbours, only(g), undriven);
        for (int i = 0; i < s.group_count; ++i)
            if ((part & only(i)) != 0)
                s.floating_part[i] = s.floating_part_count;
        ++s.floating_part_count;
    }
    return s;
}

std::optional<NodePotentials> solve_physical_network(const NetworkAdmittances &admittances,
                                                     const std::array<Complex, 3> &sources)
{
    const NetworkStructure s = network_structure(admittances);
    const std::array<Link, network_branch_count> links = branch_links(admittances);
    const std::array<Complex, network_branch_count> y = branch_admittances(admittances);

    // Potentials by group; the sources fix those of nodes 0 ... 3.
    Vector potential{};
    GroupFlags known{};
    known[s.group[0]] = true;
    for (int k = 1; k <= source_count; ++k) {
        const int g = s.group[k];
        if (!known[g]) {
            potential[g] = sources[k - 1];
            known[g] = true;
        }
    }

    // The groups current flows through, from the real branches between them.
    std::array<int, node_count> unknown{};
    unknown.fill(-1);
    ReducedSystem live;
    for (int g = 0; g < s.group_count; ++g)
        if (s.driven[g] && s.hangs_off[g] < 0 && !known[g])
            unknown[g] = live.n++;
    for (std::size_t i = 0; i < network_branches.size(); ++i) {
        const int g = s.group[network_branches[i].from];
        const int h = s.group[network_branches[i].to];
        if (links[i] != Link::real || is_zero(y[i]) || g == h || !s.driven[g] ||
            s.hangs_off[g] >= 0 || s.hangs_off[h] >= 0)
            continue;
        live.add(y[i], unknown[g], unknown[h], potential[g], potential[h]);
    }
    const std::optional<Vector> solved =
        solve_dense(live.m, live.b, live.scale, live.n, resonance_fraction);
    if (!solved)
        return std::nullopt;
    for (int g = 0; g < s.group_count; ++g)
        if (unknown[g] >= 0)
            potential[g] = (*solved)[unknown[g]];
    for (int g = 0; g < s.group_count; ++g)
        if (s.hangs_off[g] >= 0)
            potential[g] = potential[s.hangs_off[g]];

    // The undriven parts, each pulled by its open links towards what they lead to.
    ReducedSystem floating;
    floating.n = s.floating_part_count;
    for (std::size_t i = 0; i < network_branches.size(); ++i) {
        const int g = s.group[network_branches[i].from];
        const int h = s.group[network_branches[i].to];
        const int p = s.floating_part[g];
        const int q = s.floating_part[h];
        if (links[i] != Link::open || is_zero(y[i]) || p == q)
            continue;
        floating.add(y[i], p, q, potential[g], potential[h]);
    }
    // Every part of this network has an open link towards a driven group; one
    // without would be singular and keep 0 V.
    if (const std::optional<Vector> parts =
            solve_dense(floating.m, floating.b, floating.scale, floating.n, 0)) {
        for (int g = 0; g < s.group_count; ++g)
            if (s.floating_part[g] >= 0)
                potential[g] = (*parts)[s.floating_part[g]];
    }

    // A potential this far below the sources is their rounding (a star point of
    // balanced loads behind symmetric sources comes out at some 1e-20 of them): 0 V.
    Real largest_source = 0;
    for (const Complex &source : sources)
        largest_source = std::max(largest_source, magnitude(source));
    for (int g = 0; g < s.group_count; ++g)
        if (magnitude(potential[g]) <= rounding_fraction * largest_source)
            potential[g] = {};

    NodePotentials x{};
    for (int node = 1; node < node_count; ++node)
        x[node] = potential[s.group[node]];
    return x;
}

NodePotentials solve_network(const NetworkAdmittances &admittances,
                             const std::array<Complex, 3> &sources)
{
    if (std::optional<NodePotentials> physical = solve_physical_network(admittances, sources))
        return *physical;
    NodeEquations equations = build_node_equations(admittances, sources);
    return solve_node_equations(equations);
}

} // namespace kallistor
