// Every text a recalculation paints, with its position, against a checked-in file.
// Set KALLISTOR_UPDATE_GOLDEN=1 to rewrite the files from the current output; then
// read the diff line by line before committing it.

#include "calculator.h"
#include "painting/recording_canvas.h"
#include "painting/report.h"
#include "results/solution.h"

#include "report_cases.h"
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

using GoldenCase = test::ReportCase;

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

INSTANTIATE_TEST_SUITE_P(Circuits, GoldenReport, testing::ValuesIn(test::report_cases()),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kallistor
