// The outputs of kallistor-calc: the painted report, the node-potential table, the
// JSON object, the ngspice deck and batches, against the window's own golden reports
// and against ngspice.

#include "calc_run.h"

#include "circuit/number_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// Keys in the order the calculator writes them.
using json = nlohmann::ordered_json;

// Runs one circuit with --json and returns the parsed answer. The checks are EXPECT because ASSERT
// needs a function returning void; after a failed run parsing still goes ahead, and output that is
// no JSON throws, which GoogleTest reports as a failure of the calling test. Input that leaves
// anything on the error stream fails here too.
json run_json(const std::string &input)
{
    const CalcRun run = run_calc("--json", input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

TEST(CalcOutput, StartUpReportIsTheWindowsBlocksInPaintingOrder)
{
    const CalcRun run = run_calc("", "{}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Starts with one empty block so that blocks.back() is valid for the first line. Each empty
    // line then opens the next block, so a stray empty line changes the count checked below.
    std::vector<std::vector<std::string>> blocks(1);
    for (const std::string &line : lines_of(run.out)) {
        if (line.empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(line);
    }
    const std::vector<std::string> expected_first{
        "Spannungs-Effektivwerte in VOLT :",
        "U_q1 =  230.0000 ·  exp(+j   0.00° )",
        "U_q2 =  230.0000 ·  exp(-j 120.00° )",
        "U_q3 =  230.0000 ·  exp(+j 120.00° )",
    };
    EXPECT_EQ(blocks.front(), expected_first);
    const std::vector<std::string> titles{
        "Spannungs-Effektivwerte in VOLT :",     "Leitungs-Impedanzen in OHM :",
        "Verbraucher A: Impedanzen in OHM :",    "Verbraucher B: Impedanzen in OHM :",
        "Verbraucher A: Ströme in AMPERE :",     "Verbraucher A: Spannungen in VOLT :",
        "Verbraucher A: Leistungen in kVA :",    "Ströme im Verbraucher B in AMPERE :",
        "Verbraucher B : Spannungen in Volt :",  "Verbraucher B : Leistungen in kVA :",
        "Generator-Ströme in AMPERE :",          "Gesamtleistung der Quellen in kVA :",
        "Leistungen der Quellen in kVA :",       "Leitungs-Ströme in AMPERE :",
        "Spannungen an den Leitungen in VOLT :", "Leistungen in den Leitungen in VA :",
    };
    // Has to be an ASSERT: the checks below index the blocks by the titles' positions and read
    // blocks 6 and 11 directly.
    ASSERT_EQ(blocks.size(), titles.size()) << run.out;
    for (std::size_t k = 0; k < titles.size(); ++k)
        EXPECT_EQ(blocks[k].front(), titles[k]) << "block " << k;
    // Three impedances of 1000 ohm at 230 V take 3 · 230² / 1000 = 158.7 VA, painted as 0.1587
    // kVA. Both consumers are alike, so the sources' total in block 11 is twice that, 0.3174 kVA.
    EXPECT_EQ(blocks[6].back(), "S_Ages=    0.1587 · exp(+j   0.00° )");
    EXPECT_EQ(blocks[11].back(), "S_ges =    0.3174 · exp(+j   0.00° )");
    // The diagram's labels are no part of the report.
    EXPECT_EQ(run.out.find("Verbraucher A\n"), std::string::npos);
}

TEST(CalcOutput, StartUpJsonValues)
{
    const json out = run_json("{}");
    ASSERT_EQ(out["node_potentials"].size(), 12U);
    EXPECT_EQ(out["node_potentials"][0], json::parse("[0, 0]"));
    // The phasors of 230 V at 0, -120 and +120 degrees in rectangular form: 230 · cos 120° = -115
    // and 230 · sin 120° = 115 · √3, about 199.19.
    const double s3 = 115 * std::sqrt(3.0);
    const double expected[][2] = {{230, 0}, {-115, -s3}, {-115, s3}};
    // Nodes 1 to 3, 4 to 6 and 8 to 10 are three runs of the phases in the same order. In the
    // start-up circuit each run has the source voltages unchanged, so one table of expected values
    // serves for all three.
    for (int node : {1, 4, 8}) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out["node_potentials"][node + k][0].get<double>(), expected[k][0], 1e-6);
            EXPECT_NEAR(out["node_potentials"][node + k][1].get<double>(), expected[k][1], 1e-6);
        }
    }
    EXPECT_EQ(out["impedances"], json::parse(R"({"Z_1A": [1000, 0], "Z_2A": [1000, 0],
        "Z_3A": [1000, 0], "Z_1B": [1000, 0], "Z_2B": [1000, 0], "Z_3B": [1000, 0]})"));

    const json &r = out["results"];
    // 230 V across 1000 ohm gives 0.23 A, at the angle of U_q2. I_1 feeds both consumers and is
    // therefore 0.46 A, and the balanced load leaves nothing in I_N.
    EXPECT_NEAR(r["I_2A"]["abs"].get<double>(), 0.23, 1e-9);
    EXPECT_NEAR(r["I_2A"]["deg"].get<double>(), -120, 1e-9);
    EXPECT_NEAR(r["I_1"]["abs"].get<double>(), 0.46, 1e-9);
    EXPECT_NEAR(r["I_N"]["abs"].get<double>(), 0, 1e-9);
    // The JSON gives powers in VA, where the painted report shows the same quantity as 0.1587 kVA.
    EXPECT_NEAR(r["S_Ages"]["re"].get<double>(), 158.7, 1e-6); // VA
    EXPECT_NEAR(r["S_ges"]["re"].get<double>(), 317.4, 1e-6);
    EXPECT_NEAR(r["S_ges"]["im"].get<double>(), 0, 1e-6);
    EXPECT_TRUE(out["messages"].empty());
    ASSERT_EQ(out["table"].size(), 13U);
    EXPECT_EQ(out["report"][0], json::parse(R"({"x": 292, "y": 26, "text": "L 1"})"));
}

// Each result under its name carries the numbers of the report line of that name
// (real and imaginary part in the rect display; powers of consumers and sources in
// kVA there, line powers in VA), and each circuit shows exactly its quantities.
struct ShownCase {
    // Also becomes the end of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only.
    const char *name;
    const char *input;
    // Listed in the order the calculator writes them; the test compares order as well as content.
    std::vector<std::string> names;
};

// GoogleTest finds this overload through the argument's namespace and names the case in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

// The circuits differ in the names they have to show. Four wires bring I_N, U_ZN and S_LN; in the
// three-wire cases these are gone and the star consumer gets U_SPA or U_SPB instead. A delta
// replaces the names of the star's branches by pairs such as I_12A and U_23A.
const ShownCase shown_cases[] = {
    {"stars_four_wire",
     R"({"display": "rect", "line": {"ideal": false, "Z_L1": [0.5, 0.2], "Z_L2": [0.4, 0],
        "Z_L3": [0.3, -0.1], "Z_N": [0.2, 0.1]},
        "consumer_a": {"impedances": [[100, 50], [220, -80], [470, 0]]}})",
     {"I_1A",   "I_2A",   "I_3A",  "U_Z1A", "U_Z2A", "U_Z3A", "S_Z1A", "S_Z2A", "S_Z3A",
      "S_Ages", "I_1B",   "I_2B",  "I_3B",  "U_Z1B", "U_Z2B", "U_Z3B", "S_Z1B", "S_Z2B",
      "S_Z3B",  "S_Bges", "I_1",   "I_2",   "I_3",   "I_N",   "S_ges", "S_q1",  "S_q2",
      "S_q3",   "U_ZL1",  "U_ZL2", "U_ZL3", "U_ZN",  "S_L1",  "S_L2",  "S_L3",  "S_LN"}},
    {"delta_a_three_wire_star_b",
     R"({"display": "rect", "line": {"conductors": 3, "opened": ["N"]},
        "consumer_a": {"structure": "delta", "polar": [[330, 20], [150, -20], [680, 1]]},
        "consumer_b": {"series_rl": [[100, 0.3], [50, 0], [270, 0.01]]}})",
     {"I_12A",  "I_23A",  "I_31A",  "I_1A",  "I_2A", "I_3A", "U_12A", "U_23A", "U_31A", "S_Z12A",
      "S_Z23A", "S_Z31A", "S_Ages", "I_1B",  "I_2B", "I_3B", "U_Z1B", "U_Z2B", "U_Z3B", "S_Z1B",
      "S_Z2B",  "S_Z3B",  "S_Bges", "U_SPB", "I_1",  "I_2",  "I_3",   "S_ges", "S_q1",  "S_q2",
      "S_q3",   "U_ZL1",  "U_ZL2",  "U_ZL3", "S_L1", "S_L2", "S_L3"}},
    {"delta_b_star_a_three_wire",
     R"({"display": "rect", "line": {"conductors": 3},
        "consumer_b": {"structure": "delta", "capacitances": [2e-6, 5e-6, 1e-5]}})",
     {"I_1A",   "I_2A",   "I_3A",   "U_Z1A", "U_Z2A", "U_Z3A", "S_Z1A", "S_Z2A", "S_Z3A", "S_Ages",
      "I_12B",  "I_23B",  "I_31B",  "I_1B",  "I_2B",  "I_3B",  "U_12B", "U_23B", "U_31B", "S_Z12B",
      "S_Z23B", "S_Z31B", "S_Bges", "U_SPA", "I_1",   "I_2",   "I_3",   "S_ges", "S_q1",  "S_q2",
      "S_q3",   "U_ZL1",  "U_ZL2",  "U_ZL3", "S_L1",  "S_L2",  "S_L3"}},
};

// True for names that start with S_ but not with S_L. S_Ages, S_Z1A and S_q1 are therefore divided
// by 1000 before they are looked up, while S_L1 and S_LN, like voltages and currents, are taken as
// they are.
bool in_kva(const std::string &name)
{
    return name.rfind("S_L", 0) != 0 && name.rfind("S_", 0) == 0;
}

class ShownResults : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownResults, AreTheReportsValueLines)
{
    const ShownCase &c = GetParam();
    const json out = run_json(c.input);
    std::vector<std::string> names;
    // The ordered JSON type keeps the members as written, so the keys come out in the calculator's
    // own order.
    for (const auto &item : out["results"].items())
        names.push_back(item.key());
    EXPECT_EQ(names, c.names);

    for (const auto &item : out["results"].items()) {
        const double scale = in_kva(item.key()) ? 1000 : 1;
        const std::string re = format_fixed(item.value()["re"].get<double>() / scale, 9, 4);
        // Only the magnitude is searched for, so this test does not compare the sign of the
        // imaginary part.
        const std::string im =
            format_fixed(std::fabs(item.value()["im"].get<double>()) / scale, 9, 4);
        bool found = false;
        for (const json &text : out["report"]) {
            const std::string line = text["text"].get<std::string>();
            // The character after the name has to end it, or I_1 would also match the line of
            // I_1A. Both a space and an equals sign count, since the report writes "U_q1 =" but
            // "S_Ages=". When the name fills the whole line, the index equals the length and reads
            // the terminating null, which std::string allows.
            const bool labelled =
                line.rfind(item.key(), 0) == 0 &&
                (line[item.key().size()] == ' ' || line[item.key().size()] == '=');
            const std::size_t at_re = line.find(re);
            // The imaginary part is searched for behind the end of the real part, so two parts
            // with equal digits, such as 0.0000 and 0.0000, need two places in the line. One
            // matching line is enough.
            found = found || (labelled && at_re != std::string::npos &&
                              line.find(im, at_re + re.size()) != std::string::npos);
        }
        EXPECT_TRUE(found) << item.key() << " " << re << " " << im;
    }
}

INSTANTIATE_TEST_SUITE_P(Circuits, ShownResults, testing::ValuesIn(shown_cases),
                         [](const testing::TestParamInfo<ShownCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(CalcOutput, TableIsTheThirteenLinesOfTheJson)
{
    const std::string input = R"({"line": {"conductors": 3, "opened": ["L3"]},
        "consumer_b": {"motor": {"P_el": 5, "cos_phi": 0.8}}})";
    const CalcRun run = run_calc("--table", input);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 13U);
    EXPECT_EQ(lines[0], "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM (BEZUGS-)PUNKT  N  "
                        "(KNOTEN 0)");
    // The nodes start at the third line, so node k stands at index k + 1 and node 11 closes the
    // table at index 12. rfind with position 0 tests for a prefix only.
    EXPECT_EQ(lines[2].rfind("Knoten Nr. 1 : U_ 1 N =  230.0000 V  ", 0), 0U) << lines[2];
    EXPECT_EQ(lines[12].rfind("Knoten Nr.11 : U_11 N = ", 0), 0U) << lines[12];
    const json out = run_json(input);
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k], out["table"][k].get<std::string>());
}

TEST(CalcOutput, OutputDoesNotFollowTheLocale)
{
    // The fraction 2.5 makes the input depend on the decimal point too: under a locale with a
    // decimal comma it has to be read as the same number.
    const std::string input = R"({"display": "rect", "consumer_a": {"motor": {"P_el": 2.5}}})";
    const CalcRun plain = run_calc("", input);
    const CalcRun german = run_calc("", input, "LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8");
    ASSERT_EQ(german.status, 0) << german.err;
    EXPECT_EQ(german.out, plain.out);
    // Makes sure the two equal outputs really contain a report with a value line, and are not
    // equal only because both are empty.
    EXPECT_NE(plain.out.find("I_1A =   "), std::string::npos);
}

TEST(CalcOutput, BatchAnswersEveryLineAndGoesOnAfterABadOne)
{
    const std::string first = R"({"display": "rect"})";
    const std::string bad = R"({"consumer_a": {"capacitances": [1e-6, 1e-6]}})";
    const std::string third = R"({"line": {"conductors": 3}, "consumer_b": {"structure": "delta",
        "impedances": [[10, 0], [20, 5], [30, -5]]}})";
    std::string third_line = third;
    // A batch takes one circuit per line, so the line break inside the raw string has to go. It is
    // mere whitespace to JSON, which is why the unchanged text can be used for the single run
    // below.
    std::erase(third_line, '\n');
    // Four input lines: a good circuit, a bad one, an empty line and another good one. Each gets
    // an answer line at its own position, and the run still ends with status 0 and an empty error
    // stream, because the errors are part of the answers.
    const CalcRun run = run_calc("--batch", first + "\n" + bad + "\n\n" + third_line + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 4U) << run.out;
    EXPECT_EQ(json::parse(lines[0]), run_json(first));
    EXPECT_EQ(json::parse(lines[1]),
              json::parse(R"({"error": "consumer_a.capacitances: Erwartet wird ein Array mit 3 )"
                          R"(Einträgen, es hat aber 2."})"));
    // The empty input line is not skipped: it takes up its own answer line with an error, so that
    // answers can be matched to inputs by position.
    EXPECT_TRUE(json::parse(lines[2]).contains("error")) << lines[2];
    EXPECT_EQ(json::parse(lines[3]), run_json(third));
}

// --fields keeps the listed members of the full answer, in the full answer's order,
// whether the report is painted or not.
TEST(CalcOutput, FieldsKeepTheListedMembersOfTheFullAnswer)
{
    // Z_1A of 0.0001 ohm gets the circuit refused, so the messages member has something in it to
    // compare.
    const std::string circuit = R"({"line": {"conductors": 3, "opened": ["N"]},
        "consumer_a": {"impedances": [[0.0001, 0], [10, 5], [10, -5]]},
        "consumer_b": {"structure": "delta", "polar": [[400, 30], [200, -10], [300, 0]]}})";
    std::string line = circuit;
    std::erase(line, '\n');
    // run_json cannot pass further options, so the full answer is fetched directly.
    const CalcRun full_run = run_calc("--json --allow-refused", circuit);
    ASSERT_EQ(full_run.status, 0) << full_run.err;
    const json full = json::parse(full_run.out);
    ASSERT_FALSE(full.at("messages").empty()) << "the circuit should be refused for Z_1A";

    // members is the expected order, not the requested one: the second case asks for messages
    // before results and the third for table before node_potentials, yet both expect the order of
    // the full answer.
    const struct {
        const char *arguments;
        std::vector<std::string> members;
    } cases[] = {
        {"--batch --allow-refused --fields results,messages", {"results", "messages"}},
        {"--batch --allow-refused --fields=messages,results", {"results", "messages"}},
        {"--json --allow-refused --fields table,node_potentials", {"node_potentials", "table"}},
        {"--json --allow-refused --fields report", {"report"}},
        {"--batch --allow-refused --fields impedances,report,results",
         {"impedances", "results", "report"}},
    };
    for (const auto &c : cases) {
        // The circuit without line breaks is valid input both for a batch of one line and for a
        // single --json run, so all cases can share it.
        const CalcRun run = run_calc(c.arguments, line + "\n");
        ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.err;
        const json answer = json::parse(run.out);
        json expected = json::object();
        // at() throws on a name the full answer does not have, so a misspelt member fails the
        // test. Members are inserted in the order of c.members, and the ordered JSON type compares
        // objects in order, so a wrong order in the answer fails as well.
        for (const std::string &member : c.members)
            expected[member] = full.at(member);
        EXPECT_EQ(answer, expected) << c.arguments;
    }
}

// The window's golden reports (every text a recalculation paints, with its position)
// come from the same recalculation: the same circuits given as input reproduce them.
struct GoldenCircuit {
    // The golden file's name without directory and extension; it also serves as the end of the
    // test's name and so follows the same rules as ShownCase's name.
    const char *file;
    const char *input;
};

void PrintTo(const GoldenCircuit &c, std::ostream *os)
{
    *os << c.file;
}

// These are macros because the compiler joins only adjacent string literals, not variables. Each
// consumer macro is one complete member without surrounding braces or comma; the entry that uses
// it supplies them.
#define UNBALANCED_A_STAR R"("consumer_a": {"impedances": [[100, 50], [220, -80], [470, 0]]})"
#define UNBALANCED_A_DELTA                                                                         \
    R"("consumer_a": {"structure": "delta", "impedances": [[330, 120], [150, -60], [680, 10]]})"
#define UNBALANCED_B_STAR R"("consumer_b": {"impedances": [[1000, 300], [50, 0], [270, -270]]})"
#define UNBALANCED_B_DELTA                                                                         \
    R"("consumer_b": {"structure": "delta", "impedances": [[120, 90], [560, -20], [82, 40]]})"
// The inside of the line object without its braces, so that an entry can put "conductors" before
// it or "opened" after it.
#define REAL_LINE                                                                                  \
    R"("ideal": false, "Z_L1": [0.5, 0.25], "Z_L2": [0.75, 0.3], "Z_L3": [1.2, -0.1], "Z_N": [0.4, 0.2])"

// The third entry, for example, joins to consumer_a, consumer_b, a line object with "conductors":
// 3 followed by the real impedances, and "display": "rect". Entries for polar files name no
// display, as polar is the default.
const GoldenCircuit golden_circuits[] = {
    {"start_up_polar", "{}"},
    {"start_up_rect", R"({"display": "rect"})"},
    {"three_wire_real_stars_rect",
     "{" UNBALANCED_A_STAR ", " UNBALANCED_B_STAR R"(, "line": {"conductors": 3, )" REAL_LINE
     R"(}, "display": "rect"})"},
    {"delta_a_star_b_n_opened_polar", "{" UNBALANCED_A_DELTA ", " UNBALANCED_B_STAR
                                      R"(, "line": {)" REAL_LINE R"(, "opened": ["N"]}})"},
    {"star_a_delta_b_three_wire_l2_opened_rect",
     "{" UNBALANCED_A_STAR ", " UNBALANCED_B_DELTA
     R"(, "line": {"conductors": 3, "opened": ["L2"]}, "display": "rect"})"},
    {"deltas_real_four_wire_l1_opened_polar", "{" UNBALANCED_A_DELTA ", " UNBALANCED_B_DELTA
                                              R"(, "line": {)" REAL_LINE R"(, "opened": ["L1"]}})"},
    {"deltas_real_four_wire_rect", "{" UNBALANCED_A_DELTA ", " UNBALANCED_B_DELTA
                                   R"(, "line": {)" REAL_LINE R"(}, "display": "rect"})"},
};

class GoldenReports : public testing::TestWithParam<GoldenCircuit> {};

TEST_P(GoldenReports, AreWhatTheCalculatorPaints)
{
    const GoldenCircuit &c = GetParam();
    const std::string path =
        std::string(KALLISTOR_TEST_DATA_DIR) + "/../core/painting/golden/" + c.file + ".txt";
    const std::string golden = read_whole_file(path);
    ASSERT_FALSE(golden.empty()) << "missing " << path;

    const json out = run_json(c.input);
    std::string painted;
    // Rebuilds the golden file's line format, x, y and text with single spaces between them; the
    // start-up circuit's first label becomes "292 26 L 1".
    for (const json &text : out["report"])
        painted += std::to_string(text["x"].get<int>()) + ' ' +
                   std::to_string(text["y"].get<int>()) + ' ' + text["text"].get<std::string>() +
                   '\n';
    const std::vector<std::string> want = lines_of(golden);
    const std::vector<std::string> got = lines_of(painted);
    // Compares only as far as both lists reach and stops at the first difference, which tells more
    // than the many that follow a shifted line. The size check after the loop catches missing or
    // extra lines at the end.
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

INSTANTIATE_TEST_SUITE_P(Circuits, GoldenReports, testing::ValuesIn(golden_circuits),
                         [](const testing::TestParamInfo<GoldenCircuit> &info) {
                             return std::string(info.param.file);
                         });

// "v(7) = 7.544283019075834e+00,-1.18842126456712e+02" for every printed node.
std::vector<std::pair<double, double>> printed_potentials(const std::string &output)
{
    // The index is the node number. Nodes that ngspice does not print stay NAN, and since
    // EXPECT_NEAR fails for NAN, a missing node cannot pass unnoticed. Node 0 is the reference and
    // is set to zero by hand.
    std::vector<std::pair<double, double>> potentials(12, {NAN, NAN});
    potentials[0] = {0, 0};
    for (const std::string &line : lines_of(output)) {
        int node = 0;
        double re = 0;
        double im = 0;
        // All three conversions have to succeed, which passes over the other lines of the ngspice
        // output; the range check keeps the index inside the twelve entries.
        if (std::sscanf(line.c_str(), "v(%d) = %lf,%lf", &node, &re, &im) == 3 && node >= 1 &&
            node < 12)
            potentials[node] = {re, im};
    }
    return potentials;
}

TEST(CalcOutput, NetlistRunThroughNgspiceGivesTheSamePotentials)
{
    // The shell's command -v returns nonzero when the program is not found; the test is then
    // reported as skipped, not as failed.
    if (std::system("command -v ngspice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ngspice is not installed";
    // The first circuit opens N between a delta and a star on a real line. The second has
    // unbalanced sources, three conductors with L2 opened, a motor and capacitors, so that the
    // deck has to carry complex impedances of several origins.
    const char *inputs[] = {
        "{" UNBALANCED_A_DELTA ", " UNBALANCED_B_STAR R"(, "line": {)" REAL_LINE
        R"(, "opened": ["N"]}})",
        R"({"sources": {"preset": "Speziell", "U_q": [[220, 10], [240, -100], [200, 130]]},
            "line": {"conductors": 3, "ideal": false, "Z_L1": [1, 2], "Z_L2": [0, 0.5],
                     "Z_L3": [0.3, 0], "opened": ["L2"]},
            "consumer_a": {"motor": {"P_mech": 7.5, "cos_phi": 0.85, "eta": 0.9}},
            "consumer_b": {"structure": "delta", "capacitances": [3e-6, 1e-6, 2e-5]}})",
    };
    for (const char *input : inputs) {
        const CalcRun deck = run_calc("--netlist", input);
        ASSERT_EQ(deck.status, 0) << deck.err;
        const std::filesystem::path dir = fresh_directory();
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the deck before ngspice opens it.
        std::ofstream(dir / "deck.cir") << deck.out;
        const std::string command = "ngspice -b '" + (dir / "deck.cir").string() + "' > '" +
                                    (dir / "ngspice.out").string() + "' 2>&1";
        // Error output goes to the same file, so a failed run shows its reason here. The ASSERT
        // returns before remove_all, and the directory with the deck stays for inspection.
        ASSERT_EQ(std::system(command.c_str()), 0) << read_whole_file(dir / "ngspice.out");
        const auto spice = printed_potentials(read_whole_file(dir / "ngspice.out"));
        std::filesystem::remove_all(dir);

        const json ours = run_json(input);
        for (int node = 1; node < 12; ++node) {
            // A node no source reaches is tied to ground in the deck ("Rfloat0_ 11 0
            // 1e12": consumer B's star point, unused in delta); the program puts it
            // where its open links pull it.
            std::string tie = " ";
            tie += std::to_string(node);
            tie += " 0 1e12\n";
            // The leading space keeps node 1 from matching the line of node 11: "1 0 1e12" is
            // contained in "11 0 1e12", but " 1 0 1e12" is not.
            if (deck.out.find(tie) != std::string::npos)
                continue;
            // Within 1e-9 of the 230 V scale; ngspice computes in double.
            EXPECT_NEAR(spice[node].first, ours["node_potentials"][node][0].get<double>(), 2.3e-7)
                << "node " << node << "\n"
                << deck.out;
            EXPECT_NEAR(spice[node].second, ours["node_potentials"][node][1].get<double>(), 2.3e-7)
                << "node " << node;
        }
    }
}

TEST(CalcOutput, HelpDescribesTheUsage)
{
    const CalcRun run = run_calc("--help", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Aufruf:\n  kallistor-calc [--json | --table | --netlist] [DATEI]", 0),
              0U)
        << run.out;
    const CalcRun english = run_calc("--help --lang en", "");
    EXPECT_EQ(english.status, 0);
    EXPECT_EQ(
        english.out.rfind("Usage:\n  kallistor-calc [--json | --table | --netlist] [FILE]", 0), 0U)
        << english.out;
    // The option's values and the field names are the same in both languages; only the words
    // around them are translated.
    for (const std::string &help : {run.out, english.out}) {
        EXPECT_NE(help.find("--lang de|en"), std::string::npos);
        EXPECT_NE(help.find("table,sequence,line_voltages"), std::string::npos);
    }
}

} // namespace
} // namespace kallistor::test
