// Every text a recalculation paints, with its position, against a checked-in file.
// Set KALLISTOR_UPDATE_GOLDEN=1 to rewrite the files from the current output; then
// read the diff line by line before committing it.

#include "calculator.h"
#include "painting/recording_canvas.h"
#include "painting/report.h"
#include "results/solution.h"

#include "../in_language.h"
#include "painting/report_grid.h"
#include "report_cases.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// German in golden/, English in golden/en/.
std::string golden_path(const GoldenCase &c, Language language = Language::german)
{
    return std::string(KALLISTOR_TEST_DATA_DIR) +
           (language == Language::english ? "/golden/en/" : "/golden/") + c.name + ".txt";
}

std::string read_golden(const GoldenCase &c, Language language = Language::german)
{
    return test::read_whole_file(golden_path(c, language));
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

// The same circuits painted in English: the same positions, the words translated.
TEST_P(GoldenReport, PaintsTheCheckedInTextsInEnglish)
{
    const GoldenCase &c = GetParam();
    const test::InLanguage english(Language::english);
    ASSERT_TRUE(english.found()) << "no English catalog beside the test";
    const std::string actual = painted_texts(c);
    const char *update = std::getenv("KALLISTOR_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(golden_path(c, Language::english), std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden_path(c, Language::english);
    }
    ASSERT_TRUE(std::ifstream(golden_path(c, Language::english)))
        << "missing " << golden_path(c, Language::english)
        << " (run with KALLISTOR_UPDATE_GOLDEN=1)";
    expect_same_lines(actual, read_golden(c, Language::english));
}

// One line of a golden file: "x y text".
struct GoldenLine {
    int x = 0;
    int y = 0;
    std::string text;
};

GoldenLine parse_golden_line(const std::string &line)
{
    GoldenLine parsed;
    std::istringstream in(line);
    in >> parsed.x >> parsed.y;
    in.get();
    std::getline(in, parsed.text);
    return parsed;
}

std::size_t characters(std::string_view utf8)
{
    return static_cast<std::size_t>(std::ranges::count_if(
        utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// The report is painted in a fixed-pitch font of 6.6 px a character into cells 280 px
// wide (the consumer columns' cells reach 281 px). An English report text either ends
// within its cell or is no longer than the German text at its place, which the grid
// was laid out for; the diagram's words (above the report) no longer than the German.
TEST_P(GoldenReport, EnglishTextsFitWhereTheGermanOnesStand)
{
    const GoldenCase &c = GetParam();
    const std::vector<std::string> german = test::lines_of(read_golden(c));
    const std::vector<std::string> english = test::lines_of(read_golden(c, Language::english));
    ASSERT_EQ(english.size(), german.size());
    constexpr double pitch = 6.6;   // px a character
    constexpr int cell_width = 280; // px
    for (std::size_t i = 0; i < german.size(); ++i) {
        const GoldenLine de = parse_golden_line(german[i]);
        const GoldenLine en = parse_golden_line(english[i]);
        ASSERT_EQ(en.x, de.x) << english[i];
        ASSERT_EQ(en.y, de.y) << english[i];
        if (characters(en.text) <= characters(de.text))
            continue;
        ASSERT_GE(en.y, report_rows[0]) << "longer than the German in the diagram: " << en.text;
        int cell_left = report_columns[0];
        for (const int left : report_columns)
            if (left <= en.x)
                cell_left = left;
        EXPECT_LE(en.x + static_cast<double>(characters(en.text)) * pitch,
                  cell_left + cell_width)
            << "runs out of its cell: " << en.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Circuits, GoldenReport, testing::ValuesIn(test::report_cases()),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kallistor
