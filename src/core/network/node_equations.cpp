#include "network/node_equations.h"

#include <array>
#include <utility>

namespace kallistor {

namespace {

// Ideal sources k = 1, 2, 3 from node 0 to generator terminal k.
constexpr int first_source_node = 1;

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

NodeEquations build_node_equations(const NetworkAdmittances &admittances,
                                   const std::array<Complex, 3> &sources)
{
    NodeEquations equations;
    auto &a = equations.matrix;

    const std::array<Complex, network_branch_count> y_of = branch_admittances(admittances);
    for (std::size_t index = 0; index < network_branches.size(); ++index) {
        const NetworkBranch &branch = network_branches[index];
        const Complex y = y_of[index];
        a[branch.from][branch.to].re -= y.re;
        a[branch.from][branch.to].im -= y.im;
        a[branch.to][branch.from].re -= y.re;
        a[branch.to][branch.from].im -= y.im;
    }

    // The diagonal := the negated row sum in increasing column order, that is the sum
    // of the row's branches.
    for (int i = 0; i < node_count; ++i) {
        Complex sum{};
        for (const Complex &element : a[i]) {
            sum.re += element.re;
            sum.im += element.im;
        }
        a[i][i] = {-sum.re, -sum.im};
    }

    // Row k becomes V_k - V_0 = U_qk; column 0 is outside the solved system, so
    // this fixes V_k = U_qk.
    for (int s = 0; s < 3; ++s) {
        const int k = first_source_node + s;
        a[k] = {};
        a[k][k] = {1, 0};
        a[k][0] = {-1, 0};
        equations.rhs[k] = sources[s];
    }
    return equations;
}

NodePotentials solve_node_equations(NodeEquations &equations)
{
    // Unknowns are the potentials of nodes 1 ... 11; node 0 is the reference.
    constexpr int n = node_count - 1;
    auto &a = equations.matrix;
    auto &b = equations.rhs;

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
            for (int j = k; j <= n; ++j)
                a[i][j] = minus_product(a[i][j], q, a[k][j]);
        }
    }

    NodePotentials x{};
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
    return x;
}

} // namespace kallistor
