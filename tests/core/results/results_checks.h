/*
 * Compares two solutions without tolerance and turns recorded drawings into something a test can
 * compare. expect_same_solution hands each group of values to the expect_same overloads, which
 * break it down to single Reals and extend a label on the way, so that a failure names the value,
 * for example "A.I_conductor[1].re". The canvas helpers either search the recorded texts or write
 * whole recordings out as lines.
 */
#pragma once

// Shared checks of the solve and calculator tests: the start-up circuit as the window
// holds it, bit-for-bit comparison of solutions, and queries of a recorded canvas.

#include "network/admittances.h"
#include "painting/recording_canvas.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {

// The start-up circuit after the 230 V preset's set-up, which stores source 3 at
// +120 degrees.
inline Circuit start_up()
{
    Circuit circuit = start_up_circuit();
    circuit.U_q3.deg = 120;
    return circuit;
}

namespace detail {

// The other overloads end here. EXPECT_EQ uses ==, so there is no tolerance, and a NaN fails even
// against another NaN.
inline void expect_same(Real a, Real b, const std::string &what)
{
    EXPECT_EQ(a, b) << what;
}

inline void expect_same(Complex a, Complex b, const std::string &what)
{
    expect_same(a.re, b.re, what + ".re");
    expect_same(a.im, b.im, what + ".im");
}

inline void expect_same(Polar a, Polar b, const std::string &what)
{
    expect_same(a.abs, b.abs, what + ".abs");
    expect_same(a.deg, b.deg, what + ".deg");
}

// A Phasor stores its rectangular and polar parts separately and one can be out of date, so both
// are compared.
inline void expect_same(const Phasor &a, const Phasor &b, const std::string &what)
{
    expect_same(a.rect(), b.rect(), what);
    expect_same(Polar{a.abs, a.deg}, Polar{b.abs, b.deg}, what);
}

// Overloads for element types must be declared above this template. Unqualified lookup from its
// body finds only earlier names in detail, and argument-dependent lookup does not search this
// namespace.
template <typename T, std::size_t N>
void expect_same(const std::array<T, N> &a, const std::array<T, N> &b, const std::string &what)
{
    for (std::size_t k = 0; k < N; ++k)
        expect_same(a[k], b[k], what + "[" + std::to_string(k) + "]");
}

inline void expect_same(const std::optional<Real> &a, const std::optional<Real> &b,
                        const std::string &what)
{
    // Two empty values agree. The assertion leaves this function when only one is set, so the
    // dereference below finds both filled; the caller carries on.
    ASSERT_EQ(a.has_value(), b.has_value()) << what;
    if (a)
        expect_same(*a, *b, what);
}

inline void expect_same(const SequencePhasors &a, const SequencePhasors &b, const std::string &what)
{
    // In a failure's label, index 0 is the zero, 1 the positive and 2 the negative sequence.
    expect_same(std::array{a.zero, a.pos, a.neg}, std::array{b.zero, b.pos, b.neg}, what);
}

inline void expect_same(const UnbalanceFigures &a, const UnbalanceFigures &b,
                        const std::string &what)
{
    expect_same(a.components, b.components, what + ".components");
    expect_same(a.unbalance_percent, b.unbalance_percent, what + ".unbalance_percent");
    expect_same(a.line_voltage_deviation_percent, b.line_voltage_deviation_percent,
                what + ".line_voltage_deviation_percent");
    expect_same(a.line_voltages, b.line_voltages, what + ".line_voltages");
}

} // namespace detail

// Every value of two solutions agrees to the last bit.
inline void expect_same_solution(const Solution &a, const Solution &b)
{
    using detail::expect_same;
    // Members numbered from 1 are packed into arrays counted from 0, so "U_q[0]" in a message
    // means U_q1.
    expect_same(std::array{a.U_q1, a.U_q2, a.U_q3}, std::array{b.U_q1, b.U_q2, b.U_q3}, "U_q");
    expect_same(std::array{a.Z_L1, a.Z_L2, a.Z_L3, a.Z_N},
                std::array{b.Z_L1, b.Z_L2, b.Z_L3, b.Z_N}, "Z_L");
    expect_same(branch_admittances(a.admittances), branch_admittances(b.admittances), "Y");
    expect_same(a.node_potential, b.node_potential, "node_potential");
    for (const ConsumerId id : consumer_ids) {
        const ConsumerSolution &ca = a[id];
        const ConsumerSolution &cb = b[id];
        // The count-and-character constructor makes a one-letter string; braces would select the
        // initializer list and give two characters.
        const std::string name(1, facts_of(id).letter);
        expect_same(ca.Z_polar, cb.Z_polar, name + ".Z_polar");
        expect_same(ca.I_conductor, cb.I_conductor, name + ".I_conductor");
        expect_same(ca.I_delta, cb.I_delta, name + ".I_delta");
        expect_same(ca.U_branch, cb.U_branch, name + ".U_branch");
        expect_same(ca.S_star, cb.S_star, name + ".S_star");
        expect_same(ca.S_delta, cb.S_delta, name + ".S_delta");
        expect_same(ca.S_total, cb.S_total, name + ".S_total");
        expect_same(ca.U_SP, cb.U_SP, name + ".U_SP");
        expect_same(ca.unbalance, cb.unbalance, name + ".unbalance");
        // Returns from the whole comparison on a mismatch, because the lines below dereference
        // both refusals. Whatever follows, the currents and messages included, is then not
        // compared.
        ASSERT_EQ(ca.refusal.has_value(), cb.refusal.has_value()) << name << ".refusal";
        if (ca.refusal) {
            EXPECT_EQ(ca.refusal->message.text, cb.refusal->message.text) << name;
            EXPECT_EQ(ca.refusal->star, cb.refusal->star) << name;
            expect_same(ca.refusal->Z, cb.refusal->Z, name + ".refusal.Z");
        }
    }
    // The neutral comes last, so "I[3]" in a message is I_N.
    expect_same(std::array{a.I_1, a.I_2, a.I_3, a.I_N}, std::array{b.I_1, b.I_2, b.I_3, b.I_N},
                "I");
    expect_same(a.I_unbalance.components, b.I_unbalance.components, "I_unbalance");
    expect_same(a.I_unbalance.unbalance_percent, b.I_unbalance.unbalance_percent,
                "I_unbalance.unbalance_percent");
    expect_same(std::array{a.U_ZL1, a.U_ZL2, a.U_ZL3, a.U_ZN},
                std::array{b.U_ZL1, b.U_ZL2, b.U_ZL3, b.U_ZN}, "U_Z");
    expect_same(std::array{a.S_L1, a.S_L2, a.S_L3, a.S_LN},
                std::array{b.S_L1, b.S_L2, b.S_L3, b.S_LN}, "S_L");
    expect_same(std::array{a.S_q1, a.S_q2, a.S_q3, a.S_ges},
                std::array{b.S_q1, b.S_q2, b.S_q3, b.S_ges}, "S_q");
    // The loop indexes both lists by the size of the first, so unequal sizes have to stop here.
    ASSERT_EQ(a.messages.size(), b.messages.size());
    for (std::size_t k = 0; k < a.messages.size(); ++k) {
        EXPECT_EQ(a.messages[k].branch, b.messages[k].branch);
        EXPECT_EQ(a.messages[k].magnitude, b.messages[k].magnitude);
        EXPECT_EQ(a.messages[k].field, b.messages[k].field);
        EXPECT_EQ(a.messages[k].text, b.messages[k].text);
    }
}

// One drawing operation with every detail that shows on the window, as one line,
// so that two recordings compare with a readable difference.
inline std::vector<std::string> describe(const std::vector<CanvasOp> &ops)
{
    // The result keeps the order of ops, one line for each, so a changed drawing order shows up as
    // a difference too.
    std::vector<std::string> lines;
    for (const CanvasOp &op : ops) {
        std::ostringstream line;
        // The int conversions print the kind and the colour channels as numbers; a channel of
        // character size would otherwise come out as a character. Coordinates, text, pen, brush
        // and font all go into the line, so a change in one of them is enough to make two lines
        // differ.
        line << static_cast<int>(op.kind) << " (" << op.x1 << ',' << op.y1 << ")-(" << op.x2 << ','
             << op.y2 << ") \"" << op.text << "\" pen " << int{op.pen_color.r} << '/'
             << int{op.pen_color.g} << '/' << int{op.pen_color.b} << " w" << op.pen_width
             << " brush " << int{op.brush_color.r} << '/' << int{op.brush_color.g} << '/'
             << int{op.brush_color.b} << (op.brush_style == BrushStyle::clear ? " clear" : " solid")
             << ' ' << op.font_name;
        lines.push_back(line.str());
    }
    return lines;
}

// The text drawn at (x, y), or "" when there is none.
inline std::string text_at(const RecordingCanvas &canvas, int x, int y)
{
    // The first match in the list is returned. An empty result can also mean that an empty text
    // was drawn there.
    for (const CanvasOp &op : canvas.texts())
        if (op.x1 == x && op.y1 == y)
            return op.text;
    return {};
}

inline bool has_text(const RecordingCanvas &canvas, std::string_view text)
{
    // The whole text has to match, not a part of it, and its position plays no role.
    for (const CanvasOp &op : canvas.texts())
        if (op.text == text)
            return true;
    return false;
}

} // namespace kallistor::test
