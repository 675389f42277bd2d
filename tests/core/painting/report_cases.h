#pragma once

// The circuits whose whole reports are checked against files: as painted texts with
// their positions, and as kallistor-calc's text. Each starts from the start-up
// circuit; the comments give the same circuit as kallistor-calc input.

#include "circuit/circuit.h"

#include <functional>
#include <ostream>
#include <vector>

namespace kallistor::test {

struct ReportCase {
    const char *name;
    std::function<void(Circuit &)> set_up;
};

inline void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

// {"consumer_a": {"impedances": [[100, 50], [220, -80], [470, 0]]}, "consumer_b":
// {"impedances": [[1000, 300], [50, 0], [270, -270]]}} and the same values for the
// "structure": "delta" consumers.
inline void unbalance(Circuit &circuit)
{
    Consumer &a = circuit[ConsumerId::A];
    a.star_Z = {{{100, 50}, {220, -80}, {470, 0}}};
    a.delta_Z = {{{330, 120}, {150, -60}, {680, 10}}};
    Consumer &b = circuit[ConsumerId::B];
    b.star_Z = {{{1000, 300}, {50, 0}, {270, -270}}};
    b.delta_Z = {{{120, 90}, {560, -20}, {82, 40}}};
}

// "line": {"ideal": false, "Z_L1": [0.5, 0.25], "Z_L2": [0.75, 0.3], "Z_L3": [1.2,
// -0.1], "Z_N": [0.4, 0.2]}
inline void real_line(Circuit &circuit)
{
    circuit.ideal_line = false;
    circuit.Z_L1 = {0.5L, 0.25L};
    circuit.Z_L2 = {0.75L, 0.3L};
    circuit.Z_L3 = {1.2L, -0.1L};
    circuit.Z_N = {0.4L, 0.2L};
}

// Every kind of block: both structures, real and ideal line, three and four
// conductors, opened conductors, both display forms.
inline const std::vector<ReportCase> &report_cases()
{
    static const std::vector<ReportCase> cases{
        {"start_up_polar", [](Circuit &) {}},
        {"start_up_rect", [](Circuit &c) { c.display_polar = false; }},
        {"three_wire_real_stars_rect",
         [](Circuit &c) {
             unbalance(c);
             real_line(c);
             c.three_wire = true;
             c.display_polar = false;
         }},
        {"delta_a_star_b_n_opened_polar",
         [](Circuit &c) {
             unbalance(c);
             real_line(c);
             c[ConsumerId::A].star = false;
             c.opened.N = true;
         }},
        {"star_a_delta_b_three_wire_l2_opened_rect",
         [](Circuit &c) {
             unbalance(c);
             c.three_wire = true;
             c[ConsumerId::B].star = false;
             c.display_polar = false;
             c.opened.L2 = true;
         }},
        {"deltas_real_four_wire_l1_opened_polar",
         [](Circuit &c) {
             unbalance(c);
             real_line(c);
             c[ConsumerId::A].star = false;
             c[ConsumerId::B].star = false;
             c.opened.L1 = true;
         }},
        {"deltas_real_four_wire_rect",
         [](Circuit &c) {
             unbalance(c);
             real_line(c);
             c[ConsumerId::A].star = false;
             c[ConsumerId::B].star = false;
             c.display_polar = false;
         }},
    };
    return cases;
}

} // namespace kallistor::test
