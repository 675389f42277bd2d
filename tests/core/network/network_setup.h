#pragma once

// Test set-up of a network ready for the node equations: what a recalculation
// derives from a circuit before it solves (source voltages in rectangular form, line
// and connection admittances, consumer admittances), without the rest of solve.

#include "circuit/circuit.h"
#include "circuit/complex_ops.h"
#include "network/admittances.h"
#include "network/node_equations.h"

#include <array>
#include <optional>

namespace kallistor::test {

struct PreparedNetwork {
    NetworkAdmittances admittances;
    std::array<Complex, 3> sources{}; // V, rectangular form
    // The plausibility messages of consumer A and consumer B.
    std::optional<PlausibilityMessage> message_a;
    std::optional<PlausibilityMessage> message_b;

    [[nodiscard]] ConsumerAdmittances &operator[](ConsumerId id)
    {
        return admittances.consumers[static_cast<std::size_t>(id)];
    }
    [[nodiscard]] const ConsumerAdmittances &operator[](ConsumerId id) const
    {
        return admittances.consumers[static_cast<std::size_t>(id)];
    }
};

// Checks a consumer into `network` as a recalculation does; the polar forms the
// check writes are of no interest here.
inline std::optional<PlausibilityMessage> check_into(const Circuit &circuit, ConsumerId id,
                                                     PreparedNetwork &network)
{
    std::array<Polar, 3> tested{};
    return check_consumer(circuit, id, network[id], tested);
}

inline PreparedNetwork prepare_network(const Circuit &circuit)
{
    PreparedNetwork network;
    const Polar *sources[3] = {&circuit.U_q1, &circuit.U_q2, &circuit.U_q3};
    for (int k = 0; k < 3; ++k)
        network.sources[k] = to_rect(sources[k]->abs, sources[k]->deg);
    set_line_admittances(circuit, network.admittances);
    set_connections_a_to_b(circuit, network.admittances);
    network.message_a = check_into(circuit, ConsumerId::A, network);
    network.message_b = check_into(circuit, ConsumerId::B, network);
    return network;
}

inline NodePotentials solve_network(const PreparedNetwork &network)
{
    NodeEquations equations = build_node_equations(network.admittances, network.sources);
    return solve_node_equations(equations);
}

// The circuit after start-up: 230 V at 0, -120, +120 degrees, ideal four-conductor
// line, both consumers three 1 kOhm resistors in star.
inline Circuit start_up()
{
    Circuit circuit = start_up_circuit();
    circuit.U_q3.deg = 120; // the 230 V preset rewrites -240 as +120
    return circuit;
}

inline Complex sub(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}

inline Real magnitude(Complex z)
{
    return to_polar(z).abs;
}

// Current through a branch of admittance y from node i to node j, A.
inline Complex branch_current(const NodePotentials &potential, int i, int j, Complex y)
{
    return complex_mul(sub(potential[i], potential[j]), y);
}

} // namespace kallistor::test
