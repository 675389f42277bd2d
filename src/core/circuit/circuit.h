#pragma once

#include "circuit/complex.h"

#include <array>
#include <string>

namespace kallistor {

enum class ConsumerId : int { A = 0, B = 1 };
inline constexpr std::array<ConsumerId, 2> consumer_ids{ConsumerId::A, ConsumerId::B};

[[nodiscard]] constexpr ConsumerId other_consumer(ConsumerId id)
{
    return id == ConsumerId::A ? ConsumerId::B : ConsumerId::A;
}

// What differs between consumer A and consumer B besides their values.
struct ConsumerFacts {
    char letter;        // 'A' or 'B'
    int first_terminal; // node of terminal 1 (4 or 8); 2 and 3 follow
    int star_point;     // node of the star point (7 or 11)
    int origin_x;       // left edge of the consumer's column in the window, px
};

inline constexpr std::array<ConsumerFacts, 2> consumer_facts{{
    {'A', 4, 7, 650},
    {'B', 8, 11, 1024},
}};

[[nodiscard]] constexpr const ConsumerFacts &facts_of(ConsumerId id)
{
    return consumer_facts[static_cast<std::size_t>(id)];
}

// "Z_1A", "Z_23B" ...: a branch's name with the consumer's letter.
[[nodiscard]] std::string branch_label(std::string_view prefix, ConsumerId id, bool star, int k);

// Typed entry values of the input kinds 3 to 6 for one consumer and one structure.
struct ConsumerEntries {
    std::array<Real, 3> Rs{}; // ohm, series resistance of branch 1, 2, 3
    std::array<Real, 3> Ls{}; // henry, series inductance of branch 1, 2, 3
    std::array<Real, 3> C{};  // farad, capacitance of branch 1, 2, 3
    Real P_el = 0;            // kW, electrical power of a symmetric motor
    Real P_mech = 0;          // kW, mechanical power of a symmetric motor
    Real cos_phi = 0;         // power factor (inductive), shared by kinds 5 and 6
    Real eta = 0;             // efficiency
};

// Index into a consumer's pair of ConsumerEntries records and impedance sets.
enum Structure : int { star_structure = 0, delta_structure = 1 };

// One load as the user entered it. Star branch k lies between terminal k and the
// star point, delta branch kl between terminals k and l.
struct Consumer {
    bool star = true;
    bool entered = true;              // input complete and converted
    int kind = 0;                     // input kind chosen in its radio group: 0 none yet, 1 ... 6
    bool converted = false;           // converted at least once since start
    std::array<Complex, 3> star_Z{};  // ohm: Z_1, Z_2, Z_3
    std::array<Complex, 3> delta_Z{}; // ohm: Z_12, Z_23, Z_31
    std::array<ConsumerEntries, 2> entries{}; // indexed by Structure
    // Consumer B only: `entered` was set because L1, L2 and L3 were all opened while
    // its input was unfinished. Closing one of them again makes it unfinished again;
    // any entry, conversion or structure switch of its own clears this.
    bool entered_by_cut_off = false;
    // What the impedances of the structure in use were last converted from: the input
    // kind (1 ... 6, 0 while they come from no conversion: at start-up and after a
    // reset), its structure, and the values of the kind's fields as converted, by the
    // fields' slots 1 ... 6 (see entry_start_values; unused slots 0). A new entry of
    // that kind in that structure starts from these values, so that finishing it at
    // once keeps the consumer.
    int converted_kind = 0;
    bool converted_star = true;
    std::array<Real, 6> converted_values{};

    [[nodiscard]] Structure structure() const { return star ? star_structure : delta_structure; }
    // The impedances of the structure in use.
    [[nodiscard]] const std::array<Complex, 3> &Z() const { return star ? star_Z : delta_Z; }
    [[nodiscard]] std::array<Complex, 3> &Z() { return star ? star_Z : delta_Z; }
};

// The choices of the supply radio group, in the order of its items.
enum class SourcePreset : int {
    volts_230 = 0,    // "230,00 V"
    volts_230_94 = 1, // "230,94 V"
    free = 2,         // "Speziell": the six source fields are editable
};

// Which conductors are opened between consumer A and consumer B (the check boxes).
struct OpenedConductors {
    bool L1 = false;
    bool L2 = false;
    bool L3 = false;
    bool N = false;

    // Outer conductor k = 1, 2, 3; any other k is never opened.
    [[nodiscard]] bool outer(int k) const
    {
        return (k == 1 && L1) || (k == 2 && L2) || (k == 3 && L3);
    }
    friend bool operator==(const OpenedConductors &, const OpenedConductors &) = default;
};

// Everything the user entered and chose: what a circuit file holds. Derived values
// live in Solution, the editing in progress in EntrySessions.
struct Circuit {
    SourcePreset preset = SourcePreset::volts_230;
    Polar U_q1, U_q2, U_q3; // source voltages, V and degrees

    bool three_wire = false; // three conductors, no neutral conductor
    bool ideal_line = true;  // line impedances are zero
    // Line between the generator and consumer A, ohm. The neutral conductor's value
    // is kept while the line has three conductors.
    Complex Z_L1, Z_L2, Z_L3, Z_N;
    // Z_L1, Z_L2, Z_L3, Z_N as typed for the real line, ohm, kept aside while the line
    // is ideal (which zeroes them) and brought back when it is real again.
    std::array<Complex, 4> typed_line_Z{};
    OpenedConductors opened;

    std::array<Consumer, 2> consumers{}; // indexed by ConsumerId

    bool display_polar = true; // results as magnitude and angle, else re and im

    [[nodiscard]] Consumer &operator[](ConsumerId id)
    {
        return consumers[static_cast<std::size_t>(id)];
    }
    [[nodiscard]] const Consumer &operator[](ConsumerId id) const
    {
        return consumers[static_cast<std::size_t>(id)];
    }
    [[nodiscard]] bool both_entered() const { return consumers[0].entered && consumers[1].entered; }
};

// The circuit of a fresh start: 230 V sources at 0, -120, -240 degrees (the preset
// in force), ideal four-conductor line, both consumers three 1 kOhm resistors in
// star with their entry records at the reset values, magnitude-and-angle display.
[[nodiscard]] Circuit start_up_circuit();

// The impedance of every branch after a reset, ohm.
inline constexpr Complex reset_impedance{1000, 0};

// Resets both impedance sets of a consumer to 1000 + j0 ohm and its two entry
// records to Rs 1000, Ls 0, P_el 10, P_mech 10, cos_phi 0.8, eta 0.9 (C is left as
// it is). The impedances then come from no conversion any more.
void reset_consumer_values(Consumer &consumer);

} // namespace kallistor
