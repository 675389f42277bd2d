// Every text a recalculation paints, with its position, against a checked-in file.
// Set KALLISTOR_UPDATE_GOLDEN=1 to rewrite the files from the current output; then
// read the diff line by line before committing it.

#include "results/recalculate.h"

#include "painting/recording_canvas.h"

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
    std::function<void(CircuitState &, OpenedConductors &)> set_up;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

void unbalance(CircuitState &state)
{
    state.Z_1A = {100, 50, 0, 0};
    state.Z_2A = {220, -80, 0, 0};
    state.Z_3A = {470, 0, 0, 0};
    state.Z_12A = {330, 120, 0, 0};
    state.Z_23A = {150, -60, 0, 0};
    state.Z_31A = {680, 10, 0, 0};
    state.Z_1B = {1000, 300, 0, 0};
    state.Z_2B = {50, 0, 0, 0};
    state.Z_3B = {270, -270, 0, 0};
    state.Z_12B = {120, 90, 0, 0};
    state.Z_23B = {560, -20, 0, 0};
    state.Z_31B = {82, 40, 0, 0};
}

void real_line(CircuitState &state)
{
    state.ideal_line = false;
    state.Z_L1 = {0.5L, 0.25L, 0, 0};
    state.Z_L2 = {0.75L, 0.3L, 0, 0};
    state.Z_L3 = {1.2L, -0.1L, 0, 0};
    state.Z_N = {0.4L, 0.2L, 0, 0};
}

const std::vector<GoldenCase> &golden_cases()
{
    static const std::vector<GoldenCase> cases{
        {"start_up_polar", [](CircuitState &, OpenedConductors &) {}},
        {"start_up_rect", [](CircuitState &s, OpenedConductors &) { s.display_polar = false; }},
        {"three_wire_real_stars_rect",
         [](CircuitState &s, OpenedConductors &) {
             unbalance(s);
             real_line(s);
             s.three_wire = true;
             s.display_polar = false;
         }},
        {"delta_a_star_b_n_opened_polar",
         [](CircuitState &s, OpenedConductors &o) {
             unbalance(s);
             real_line(s);
             s.consumer_a_star = false;
             o.N = true;
         }},
        {"star_a_delta_b_three_wire_l2_opened_rect",
         [](CircuitState &s, OpenedConductors &o) {
             unbalance(s);
             s.three_wire = true;
             s.consumer_b_star = false;
             s.display_polar = false;
             o.L2 = true;
         }},
        {"deltas_real_four_wire_l1_opened_polar",
         [](CircuitState &s, OpenedConductors &o) {
             unbalance(s);
             real_line(s);
             s.consumer_a_star = false;
             s.consumer_b_star = false;
             o.L1 = true;
         }},
        {"deltas_real_four_wire_rect",
         [](CircuitState &s, OpenedConductors &) {
             unbalance(s);
             real_line(s);
             s.consumer_a_star = false;
             s.consumer_b_star = false;
             s.display_polar = false;
         }},
    };
    return cases;
}

std::string painted_texts(const GoldenCase &c)
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120; // as the 230 V preset stores it
    OpenedConductors opened;
    c.set_up(state, opened);
    RecordingCanvas canvas;
    recalculate(state, canvas, opened);
    std::string out;
    for (const CanvasOp &op : canvas.texts())
        out += std::to_string(op.x1) + ' ' + std::to_string(op.y1) + ' ' + op.text + '\n';
    return out;
}

std::string golden_path(const GoldenCase &c)
{
    return std::string(KALLISTOR_TEST_DATA_DIR) + "/golden/" + c.name + ".txt";
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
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

    std::ifstream file(golden_path(c), std::ios::binary);
    ASSERT_TRUE(file) << "missing " << golden_path(c) << " (run with KALLISTOR_UPDATE_GOLDEN=1)";
    std::stringstream expected;
    expected << file.rdbuf();

    const std::vector<std::string> want = split_lines(expected.str());
    const std::vector<std::string> got = split_lines(actual);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

INSTANTIATE_TEST_SUITE_P(Circuits, GoldenReport, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kallistor
