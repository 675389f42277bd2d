/*
 * Turns a circuit's impedances and switches into the twenty branch admittances of the network, and
 * classifies each branch as real, ideal or open. The two setters and check_consumer fill a
 * NetworkAdmittances; branch_admittances and branch_links then lay it out in the order of
 * network_branches. A consumer's values change only after all three of its impedances pass the
 * plausibility test, so a refused entry leaves the former ones standing.
 */
#include "network/admittances.h"

#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "language/language.h"

#include <cctype>
#include <utility>

namespace kallistor {

namespace {

// The consumer's equivalent-impedance fields: E_a11, E_a21, E_a31 (B: E_b..).
std::string field_name(ConsumerId id, int k)
{
    // The index k counts from 0 and the name from 1: consumer A with k = 2 gives "E_a31".
    std::string name = "E_";
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(facts_of(id).letter)));
    name += static_cast<char>('1' + k);
    name += '1';
    return name;
}

std::string message_text(const std::string &branch, Real magnitude)
{
    return fill_in(i18n("Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz "
                        "bei %1 \rhat nur einen Betrag von %2 Ohm.\r\rDieser Wert ist zu "
                        "niederohmig und deutet auf einen Eingabe - Fehler hin."),
                   {branch, format_fixed(magnitude, 9, 4)});
}

Complex connection(bool opened)
{
    return opened ? open_connection : closed_connection;
}

Link connection_link(bool opened)
{
    return opened ? Link::open : Link::ideal;
}

// A real conductor whose impedance is zero gets the substitute of an ideal one from
// complex_reciprocal; no other impedance reaches it.
Link conductor_link(Complex y)
{
    // The exact comparison works because the substitute is stored as a constant and not computed;
    // a merely large admittance stays real.
    return y.re == closed_connection.re && y.im == closed_connection.im ? Link::ideal : Link::real;
}

} // namespace

std::string refusal_reason(const PlausibilityMessage &message)
{
    return fill_in(i18n("%1 zu niederohmig: %2 Ohm"),
                   {message.branch, format_fixed(message.magnitude, 0, 4)});
}

std::array<Complex, network_branch_count> branch_admittances(const NetworkAdmittances &admittances)
{
    const NetworkAdmittances &y = admittances;
    const ConsumerAdmittances &a = y.consumers[0];
    const ConsumerAdmittances &b = y.consumers[1];
    // The order must match network_branches entry by entry. It is not the same for both consumers:
    // A's delta set comes before its star set, B's star set before its delta set.
    return {y.Y_N,     y.Y_L1,    y.Y_L2,    y.Y_L3,     a.delta[0], a.delta[1], a.delta[2],
            a.star[0], a.star[1], a.star[2], y.Y_AB1,    y.Y_AB2,    y.Y_AB3,    y.Y_ABN,
            b.star[0], b.star[1], b.star[2], b.delta[0], b.delta[1], b.delta[2]};
}

std::array<Link, network_branch_count> branch_links(const NetworkAdmittances &admittances)
{
    const NetworkAdmittances &y = admittances;
    // The kind follows from star_in_use alone, not from the values: B's star set at 1e-10 S in a
    // three-conductor delta is open just as a set of zeros is.
    const auto sets = [](const ConsumerAdmittances &c) {
        const Link star = c.star_in_use ? Link::real : Link::open;
        const Link delta = c.star_in_use ? Link::open : Link::real;
        return std::pair{star, delta};
    };
    const auto [a_star, a_delta] = sets(y.consumers[0]);
    const auto [b_star, b_delta] = sets(y.consumers[1]);
    const auto &line = y.line_links;
    const auto &ab = y.connection_links;
    // line_links holds N last, while the branch list starts with it, hence line[3] in front.
    return {line[3], line[0], line[1], line[2], a_delta, a_delta, a_delta,
            a_star,  a_star,  a_star,  ab[0],   ab[1],   ab[2],   ab[3],
            b_star,  b_star,  b_star,  b_delta, b_delta, b_delta};
}

void set_line_admittances(const Circuit &circuit, NetworkAdmittances &admittances)
{
    NetworkAdmittances &y = admittances;
    // A missing neutral goes before an ideal line: with both flags set, Y_N is open and only the
    // three phases are closed.
    if (circuit.three_wire)
        y.Y_N = open_connection;
    else if (circuit.ideal_line)
        y.Y_N = closed_connection;
    else
        y.Y_N = complex_reciprocal(circuit.Z_N);
    y.Y_L1 = circuit.ideal_line ? closed_connection : complex_reciprocal(circuit.Z_L1);
    y.Y_L2 = circuit.ideal_line ? closed_connection : complex_reciprocal(circuit.Z_L2);
    y.Y_L3 = circuit.ideal_line ? closed_connection : complex_reciprocal(circuit.Z_L3);
    // Derived from the admittances just set, so this has to come after them. The absent neutral is
    // named open explicitly because conductor_link answers only ideal or real and would call its
    // 1e-10 S real.
    y.line_links = {conductor_link(y.Y_L1), conductor_link(y.Y_L2), conductor_link(y.Y_L3),
                    circuit.three_wire ? Link::open : conductor_link(y.Y_N)};
}

void set_connections_a_to_b(const Circuit &circuit, NetworkAdmittances &admittances)
{
    NetworkAdmittances &y = admittances;
    const OpenedConductors &opened = circuit.opened;
    y.Y_AB1 = connection(opened.L1);
    y.Y_AB2 = connection(opened.L2);
    y.Y_AB3 = connection(opened.L3);
    // With consumer B in delta the neutral connection is open even if its switch is closed. The
    // admittance and the link below both use this one value, so they cannot disagree.
    const bool neutral_opened = opened.N || !circuit[ConsumerId::B].star;
    y.Y_ABN = connection(neutral_opened);
    y.connection_links = {connection_link(opened.L1), connection_link(opened.L2),
                          connection_link(opened.L3), connection_link(neutral_opened)};
}

std::optional<PlausibilityMessage> check_consumer(const Circuit &circuit, ConsumerId id,
                                                  ConsumerAdmittances &admittances,
                                                  std::array<Polar, 3> &tested_polar)
{
    const Consumer &consumer = circuit[id];
    const std::array<Complex, 3> &Z = consumer.Z();
    // Every branch's polar form is written, also behind a failing one: the report
    // echoes them as what was entered.
    for (int k = 0; k < 3; ++k)
        tested_polar[k] = impedance_polar(Z[k]);
    // A separate loop, since it returns at the first failure and the polar forms of all three
    // branches must be written by then. With 0.5, 0.0005 and 0.0002 ohm only the second branch is
    // reported; exactly 0.001 ohm passes.
    for (int k = 0; k < 3; ++k) {
        const Real magnitude = tested_polar[k].abs;
        // Written as "not at least" so that a NaN fails too.
        if (!(magnitude >= plausibility_threshold)) {
            const std::string branch = branch_label("Z_", id, consumer.star, k);
            return PlausibilityMessage{branch, magnitude, field_name(id, k),
                                       message_text(branch, magnitude)};
        }
    }

    // From here on all three branches have passed, and this is the first write to the admittances.
    auto &used = consumer.star ? admittances.star : admittances.delta;
    auto &unused = consumer.star ? admittances.delta : admittances.star;
    const Complex unused_value =
        !consumer.star && id == ConsumerId::B && circuit.three_wire ? open_connection : Complex{};
    // Both sets are overwritten, so that after a change from star to delta no star value of the
    // earlier state stays in the network.
    for (int k = 0; k < 3; ++k) {
        used[k] = complex_reciprocal(Z[k]);
        unused[k] = unused_value;
    }
    // branch_links reads this flag to tell which set is real, so it has to change together with
    // the values above.
    admittances.star_in_use = consumer.star;
    return std::nullopt;
}

} // namespace kallistor
