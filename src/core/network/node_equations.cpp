#include "network/node_equations.h"

#include <array>
#include <utility>

namespace kallistor {

namespace {

struct Branch {
    Complex CircuitState::*admittance;
    int from;
    int to;
};

// The network's twenty branches. No two join the same pair of nodes, so every
// off-diagonal element holds at most one admittance.
constexpr Branch branches[] = {
    {&CircuitState::Y_N, 0, 7},    {&CircuitState::Y_L1, 1, 4},   {&CircuitState::Y_L2, 2, 5},
    {&CircuitState::Y_L3, 3, 6},   {&CircuitState::Y_12A, 4, 5},  {&CircuitState::Y_23A, 5, 6},
    {&CircuitState::Y_31A, 4, 6},  {&CircuitState::Y_1A, 4, 7},   {&CircuitState::Y_2A, 5, 7},
    {&CircuitState::Y_3A, 6, 7},   {&CircuitState::Y_AB1, 4, 8},  {&CircuitState::Y_AB2, 5, 9},
    {&CircuitState::Y_AB3, 6, 10}, {&CircuitState::Y_ABN, 7, 11}, {&CircuitState::Y_1B, 8, 11},
    {&CircuitState::Y_2B, 9, 11},  {&CircuitState::Y_3B, 10, 11}, {&CircuitState::Y_12B, 8, 9},
    {&CircuitState::Y_23B, 9, 10}, {&CircuitState::Y_31B, 8, 10},
};

// For every node the nodes it shares a branch with, in increasing order.
struct Neighbours {
    static constexpr int max_degree = 5;
    std::array<std::array<int, max_degree>, node_count> node{};
    std::array<int, node_count> count{};
};

constexpr Neighbours find_neighbours()
{
    Neighbours result;
    for (int i = 0; i < node_count; ++i)
        for (int j = 0; j < node_count; ++j)
            for (const Branch &branch : branches)
                if ((branch.from == i && branch.to == j) || (branch.from == j && branch.to == i))
                    result.node[i][result.count[i]++] = j;
    return result;
}

constexpr Neighbours neighbours = find_neighbours();

struct Source {
    Phasor CircuitState::*voltage;
    int node;
};

// Ideal sources from node 0 to the generator terminals.
constexpr Source sources[] = {
    {&CircuitState::U_q1, 1},
    {&CircuitState::U_q2, 2},
    {&CircuitState::U_q3, 3},
};

Real squared_magnitude(Complex z)
{
    return z.re * z.re + z.im * z.im;
}

// a - q * b, written out on the parts in this order so that every solve rounds the
// same way.
Complex minus_product(Complex a, Complex q, Complex b)
{
    return {a.re - q.re * b.re + q.im * b.im, a.im - q.im * b.re - q.re * b.im};
}

} // namespace

void build_node_equations(CircuitState &state)
{
    auto &a = state.node_matrix;
    a = {};
    state.node_rhs = {};

    for (const Branch &branch : branches) {
        const Complex y = state.*branch.admittance;
        a[branch.from][branch.to].re -= y.re;
        a[branch.from][branch.to].im -= y.im;
        a[branch.to][branch.from].re -= y.re;
        a[branch.to][branch.from].im -= y.im;
    }

    // The diagonal := the negated row sum in increasing column order, that is the sum
    // of the row's branches. Adding the zero elements would change no bit of it, so
    // only the neighbours are visited (80-bit loads are slow).
    for (int i = 0; i < node_count; ++i) {
        Complex sum{};
        for (int c = 0; c < neighbours.count[i]; ++c) {
            const Complex element = a[i][neighbours.node[i][c]];
            sum.re += element.re;
            sum.im += element.im;
        }
        a[i][i] = {-sum.re, -sum.im};
    }

    // Row k becomes V_k - V_0 = U_qk; column 0 is outside the solved system, so
    // this fixes V_k = U_qk.
    for (const Source &source : sources) {
        const int k = source.node;
        a[k] = {};
        a[k][k] = {1, 0};
        a[k][0] = {-1, 0};
        state.node_rhs[k] = (state.*source.voltage).rect();
    }
}

void solve_node_equations(CircuitState &state)
{
    // Unknowns are the potentials of nodes 1 ... 11; node 0 is the reference.
    constexpr int n = node_count - 1;
    auto &a = state.node_matrix;
    auto &b = state.node_rhs;

    for (int k = 1; k <= n - 1; ++k) {
        Real best = 0;
        int p = k;
        for (int i = k; i <= n; ++i) {
            const Real candidate = squared_magnitude(a[i][k]);
            if (candidate > best) {
                best = candidate;
                p = i;
            }
        }
        if (p != k) {
            for (int j = k; j <= n; ++j)
                std::swap(a[p][j], a[k][j]);
            std::swap(b[p], b[k]);
        }

        // Columns where the pivot row is exactly zero leave the other rows unchanged
        // (up to the sign of a zero), so the updates skip them; the network's matrix
        // is sparse.
        std::array<int, node_count> columns;
        int column_count = 0;
        for (int j = k; j <= n; ++j)
            if (a[k][j].re != 0 || a[k][j].im != 0)
                columns[column_count++] = j;

        for (int i = k + 1; i <= n; ++i) {
            const Complex f = a[i][k];
            if (squared_magnitude(f) < pivot_epsilon)
                continue;
            const Complex pivot = a[k][k];
            Real d = squared_magnitude(pivot);
            if (d < pivot_epsilon)
                d = pivot_epsilon;
            const Complex q{(f.re * pivot.re + f.im * pivot.im) / d,
                            (f.im * pivot.re - f.re * pivot.im) / d};
            b[i] = minus_product(b[i], q, b[k]);
            for (int c = 0; c < column_count; ++c) {
                const int j = columns[c];
                a[i][j] = minus_product(a[i][j], q, a[k][j]);
            }
        }
    }

    auto &x = state.node_potential;
    for (int k = n; k >= 1; --k) {
        Complex s = b[k];
        for (int j = k + 1; j <= n; ++j)
            s = minus_product(s, a[k][j], x[j]);
        const Complex pivot = a[k][k];
        const Real d = squared_magnitude(pivot);
        // The network keeps every node connected by a non-zero admittance, so d is
        // never zero for it. A node without any connection has no defined potential;
        // it gets 0 V rather than a NaN that would spread through the report.
        if (d == 0) {
            x[k] = Complex{};
            continue;
        }
        x[k] = {(s.re * pivot.re + s.im * pivot.im) / d, (s.im * pivot.re - s.re * pivot.im) / d};
    }
}

} // namespace kallistor
