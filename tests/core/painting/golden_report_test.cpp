// Every text a recalculation paints, with its position, against a checked-in file.
// Set KALLISTOR_UPDATE_GOLDEN=1 to rewrite the files from the current output; then
// read the diff line by line before committing it.

#include "calculator.h"
#include "painting/recording_canvas.h"
#include "painting/report.h"
#include "results/solution.h"

#include "test_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kallistor {
namespace {

struct GoldenCase {
    const char *name;
    std::function<void(Circuit &)> set_up;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

void unbalance(Circuit &circuit)
{
    Consumer &a = circuit[ConsumerId::A];
    a.star_Z = {{{100, 50}, {220, -80}, {470, 0}}};
    a.delta_Z = {{{330, 120}, {150, -60}, {680, 10}}};
    Consumer &b = circuit[ConsumerId::B];
    b.star_Z = {{{1000, 300}, {50, 0}, {270, -270}}};
    b.delta_Z = {{{120, 90}, {560, -20}, {82, 40}}};
}

void real_line(Circuit &circuit)
{
    circuit.ideal_line = false;
    circuit.Z_L1 = {0.5L, 0.25L};
    circuit.Z_L2 = {0.75L, 0.3L};
    circuit.Z_L3 = {1.2L, -0.1L};
    circuit.Z_N = {0.4L, 0.2L};
}

const std::vector<GoldenCase> &golden_cases()
{
    static const std::vector<GoldenCase> cases{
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

Circuit circuit_of(const GoldenCase &c)
{
    Circuit circuit = start_up_circuit();
    circuit.U_q3.deg = 120; // as the 230 V preset stores it
    c.set_up(circuit);
    return circuit;
}

std::string texts_with_positions(const RecordingCanvas &canvas)
{
    std::string out;
    for (const CanvasOp &op : canvas.texts())
        out += std::to_string(op.x1) + ' ' + std::to_string(op.y1) + ' ' + op.text + '\n';
    return out;
}

// The first recalculation of the circuit, solved and painted directly.
std::string painted_texts(const GoldenCase &c)
{
    const Circuit circuit = circuit_of(c);
    RecordingCanvas canvas;
    paint_recalculation(circuit, solve(circuit, empty_solution()), canvas);
    return texts_with_positions(canvas);
}

std::string golden_path(const GoldenCase &c)
{
    return std::string(KALLISTOR_TEST_DATA_DIR) + "/golden/" + c.name + ".txt";
}

std::string read_golden(const GoldenCase &c)
{
    return test::read_whole_file(golden_path(c));
}

// Compares line by line so that a failure names the first text that moved or changed.
void expect_same_lines(const std::string &actual, const std::string &expected)
{
    const std::vector<std::string> want = test::lines_of(expected);
    const std::vector<std::string> got = test::lines_of(actual);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(actual, expected) << "same lines, different bytes (line ends?)";
}

class GoldenReport : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReport, PaintsExactlyTheCheckedInTexts)
{
    const GoldenCase &c = GetParam();
    const std::string actual = painted_texts(c);
    const char *update = std::getenv("KALLISTOR_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(golden_path(c), std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden_path(c);
    }

    ASSERT_TRUE(std::ifstream(golden_path(c)))
        << "missing " << golden_path(c) << " (run with KALLISTOR_UPDATE_GOLDEN=1)";
    expect_same_lines(actual, read_golden(c));
}

// The window and the headless calculator paint through the Calculator; its first
// recalculation must paint what solve and paint_recalculation paint.
TEST_P(GoldenReport, CalculatorPaintsTheSameTexts)
{
    const GoldenCase &c = GetParam();
    Calculator calculator(circuit_of(c));
    RecordingCanvas canvas;
    calculator.recalculate(&canvas);
    expect_same_lines(texts_with_positions(canvas), read_golden(c));
}

INSTANTIATE_TEST_SUITE_P(Circuits, GoldenReport, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kallistor
