// The report as text against checked-in files: the default output of kallistor-calc
// for the same circuits (the files are its output for the inputs named in each
// case).

#include "calculator.h"
#include "painting/report.h"
#include "painting/report_text.h"
#include "results/solution.h"

#include "report_cases.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::ReportCase;

// The report cases, and one the plausibility check refuses.
std::vector<ReportCase> text_cases()
{
    std::vector<ReportCase> cases = test::report_cases();
    // {"consumer_a": {"impedances": [[0, 0], [220, -80], [470, 0]]}, "consumer_b":
    // {"structure": "delta", "impedances": [[0.0001, 0], [50, 0], [270, -270]]}}:
    // a message for each consumer (kallistor-calc --allow-refused), the inputs as
    // entered and the refusal lines, no results.
    cases.push_back({"implausible_a_star_b_delta_polar", [](Circuit &c) {
                         c[ConsumerId::A].star_Z = {{{0, 0}, {220, -80}, {470, 0}}};
                         c[ConsumerId::B].star = false;
                         c[ConsumerId::B].delta_Z = {{{0.0001L, 0}, {50, 0}, {270, -270}}};
                     }});
    return cases;
}

class ReportText : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportText, IsWhatTheCalculatorPrints)
{
    const ReportCase &c = GetParam();
    // The calculator starts as the window does: sources set up, recalculated once, so
    // that a refusal is new to it.
    Calculator start_up;
    start_up.set_up_sources();
    start_up.recalculate(nullptr);
    Circuit circuit = start_up.circuit();
    c.set_up(circuit);
    const Solution solution = solve(circuit, start_up.solution());
    const std::string text = report_text(circuit, solution, solution.messages);

    const std::string path =
        std::string(KALLISTOR_TEST_DATA_DIR) + "/golden/text/" + c.name + ".txt";
    // As the golden reports: KALLISTOR_UPDATE_GOLDEN=1 rewrites the file.
    if (const char *update = std::getenv("KALLISTOR_UPDATE_GOLDEN");
        update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        GTEST_SKIP() << "rewrote " << path;
    }
    const std::string expected = test::read_whole_file(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    const std::vector<std::string> want = test::lines_of(expected);
    const std::vector<std::string> got = test::lines_of(text);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(text, expected) << "same lines, different bytes";
}

INSTANTIATE_TEST_SUITE_P(Circuits, ReportText, ::testing::ValuesIn(text_cases()),
                         [](const ::testing::TestParamInfo<ReportCase> &info) {
                             return std::string(info.param.name);
                         });

// Each line the report paints is a line of the text, block by block, and nothing
// else is but the blank lines between blocks.
TEST(ReportText, HoldsThePaintedLinesInPaintingOrder)
{
    Calculator calculator;
    calculator.recalculate(nullptr);
    const Report report = make_report(calculator.circuit(), calculator.solution());
    std::vector<std::string> painted;
    for (const std::vector<ReportBlock> *blocks : {&report.inputs, &report.results})
        for (const ReportBlock &block : *blocks)
            for (const PlacedText &line : block.lines)
                painted.push_back(line.text);
    std::vector<std::string> lines =
        test::lines_of(report_text(calculator.circuit(), calculator.solution(), {}));
    std::erase(lines, std::string());
    EXPECT_EQ(lines, painted);
}

// The messages' carriage returns become line feeds; nothing of a message is lost.
TEST(ReportText, EndsWithTheMessagesOnLinesOfTheirOwn)
{
    Calculator calculator;
    calculator.recalculate(nullptr);
    const std::vector<PlausibilityMessage> messages{
        {"Z_1A", 0, "E_a11", "first\rsecond"},
        {"Z_2B", 0, "E_b21", "third"},
    };
    const std::string text = report_text(calculator.circuit(), calculator.solution(), messages);
    const std::string plain = report_text(calculator.circuit(), calculator.solution(), {});
    EXPECT_EQ(text, plain + "\nfirst\nsecond\n\nthird\n");
}

} // namespace
} // namespace kallistor
