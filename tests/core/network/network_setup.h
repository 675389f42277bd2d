#pragma once

// Test set-up of a network ready for the node equations: what a recalculation
// derives from a circuit before it solves (source voltages in rectangular form, line
// and connection admittances, consumer admittances), without the rest of solve.

#include "circuit/circuit.h"
#include "circuit/complex_ops.h"
#include "network/admittances.h"
#include "network/node_equations.h"

#include <array>
#include <cmath>
#include <optional>
#include <random>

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

// Random circuits over every structure and line: sources of 10 ... 500 V at any
// angle, consumers of 1 ... 2000 ohm, opened conductors now and then. A fixed seed
// gives the same circuits on every run.
struct RandomCircuits {
    std::mt19937_64 engine{20190417};

    Real uniform(Real lo, Real hi)
    {
        return lo + (hi - lo) * static_cast<Real>(std::generate_canonical<double, 53>(engine));
    }
    bool chance(double p) { return std::generate_canonical<double, 53>(engine) < p; }

    // 1 ... 2000 ohm: general angles -90 ... 90 degrees, and pure R, L and C.
    Complex consumer_impedance()
    {
        const Real magnitude = std::pow(Real{10}, uniform(0, std::log10(Real{2000})));
        switch (engine() % 4) {
        case 0:
            return {magnitude, 0};
        case 1:
            return {0, magnitude};
        case 2:
            return {0, -magnitude};
        default:
            return to_rect(magnitude, uniform(-90, 90));
        }
    }

    Complex line_impedance()
    {
        if (chance(0.1))
            return {0, 0};
        return {uniform(0, 5), uniform(-2, 5)};
    }

    Circuit next()
    {
        Circuit circuit = start_up();
        for (Polar *u : {&circuit.U_q1, &circuit.U_q2, &circuit.U_q3}) {
            u->abs = uniform(10, 500);
            u->deg = uniform(-180, 180);
        }
        circuit.three_wire = chance(0.5);
        circuit.ideal_line = chance(0.5);
        for (Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N})
            *z = line_impedance();
        // Both structures first, then the impedances: the order of the draws fixes
        // which circuits the seed gives.
        for (Consumer &consumer : circuit.consumers)
            consumer.star = chance(0.5);
        for (Consumer &consumer : circuit.consumers)
            for (int k = 0; k < 3; ++k) {
                consumer.star_Z[k] = consumer_impedance();
                consumer.delta_Z[k] = consumer_impedance();
            }
        circuit.opened = {chance(0.2), chance(0.2), chance(0.2), chance(0.2)};
        return circuit;
    }
};

} // namespace kallistor::test
