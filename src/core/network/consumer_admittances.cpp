/*
 * Checks the impedances a consumer has in use and turns them into branch admittances for the
 * network. The work runs in two passes over the three branches: the first refreshes the polar form
 * and tests the magnitude, the second writes admittances. Only a failed test reaches the text
 * helpers, which build the message returned to the caller.
 */
#include "network/consumer_admittances.h"

#include "circuit/complex_ops.h"
#include "circuit/number_text.h"

#include <array>
#include <cctype>

namespace kallistor {

namespace {

// Admittance (S) that keeps consumer B's star point attached when B is a delta on a
// line without neutral conductor.
constexpr Complex open_connection{1e-10L, 0};

// k counts from 0: for letter A, k = 1 gives "Z_2A" in star and "Z_23A" in delta.
std::string branch_name(const ConsumerMembers &consumer, bool star, int k)
{
    static constexpr std::array<const char *, 3> star_suffix{"1", "2", "3"};
    static constexpr std::array<const char *, 3> delta_suffix{"12", "23", "31"};
    std::string name = "Z_";
    name += star ? star_suffix[k] : delta_suffix[k];
    name += consumer.letter;
    return name;
}

// The consumer's equivalent-impedance fields: E_a11, E_a21, E_a31 (B: E_b..).
std::string field_name(const ConsumerMembers &consumer, int k)
{
    std::string name = "E_";
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(consumer.letter)));
    name += static_cast<char>('1' + k);
    name += '1';
    return name;
}

std::string message_text(const std::string &branch, Real magnitude)
{
    return "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei " + branch +
           " \rhat nur einen Betrag von " + format_fixed(magnitude, 9, 4) +
           " Ohm.\r\rDieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.";
}

} // namespace

std::optional<PlausibilityMessage> compute_consumer_admittances(CircuitState &state,
                                                                const ConsumerMembers &consumer)
{
    const bool star = state.*consumer.star;
    // Tables of member pointers, so the same loops serve either consumer and either structure.
    const auto &impedances = star ? consumer.star_Z : consumer.delta_Z;

    for (int k = 0; k < 3; ++k) {
        Phasor &z = state.*impedances[k];
        const Polar polar = impedance_polar(z.rect());
        z.abs = polar.abs;
        z.deg = polar.deg;
        // Written as "not at least" so that a NaN fails too.
        if (!(polar.abs >= plausibility_threshold)) {
            const std::string branch = branch_name(consumer, star, k);
            return PlausibilityMessage{branch, polar.abs, field_name(consumer, k),
                                       message_text(branch, polar.abs)};
        }
    }

    // Reached only after all three tests pass, so a failure cannot leave a mix of old and new
    // admittances. The threshold also keeps zero out of the reciprocal: 0.001 ohm gives 1000 S.
    const auto &used = star ? consumer.star_Y : consumer.delta_Y;
    const auto &unused = star ? consumer.delta_Y : consumer.star_Y;
    const Complex unused_value =
        !star && consumer.id == ConsumerId::B && state.three_wire ? open_connection : Complex{};
    for (int k = 0; k < 3; ++k) {
        state.*used[k] = complex_reciprocal((state.*impedances[k]).rect());
        state.*unused[k] = unused_value;
    }
    return std::nullopt;
}

} // namespace kallistor
