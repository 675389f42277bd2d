// kallistor-calc --sweep: its rows against single --json runs of the same values, its
// refused points, its refusals of arguments and its pictures.

#include "calc_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {
namespace {

// A broken neutral's neighbour: A unbalanced in star on a real line, B in delta.
constexpr std::string_view circuit = R"({
  "line": {"conductors": 4, "ideal": false, "Z_L1": [0.4, 0.1], "Z_L2": [0.4, 0.1],
           "Z_L3": [0.4, 0.1], "Z_N": [2, 0.5]},
  "consumer_a": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]},
  "consumer_b": {"structure": "delta", "polar": [[400, 30], [400, 30], [400, 30]]}
})";

// Mixes magnitudes, an angle, a signed real part and a percentage, from the star and the delta.
// The same text serves as the --select list and as the end of the CSV header.
constexpr std::string_view chosen =
    "I_N.abs,U_Z2A.abs,U_Z1A.deg,I_1A.abs,I_12B.re,sequence.A.unbalance_percent";

// Empty cells are kept, so n separators give n + 1 cells: "0,," becomes "0", "" and "". An empty
// text gives one empty cell.
std::vector<std::string> split(std::string_view line, char separator)
{
    std::vector<std::string> cells;
    while (true) {
        const std::size_t at = line.find(separator);
        cells.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos)
            return cells;
        line.remove_prefix(at + 1);
    }
}

// The piece after the last line end must be empty and is dropped, so the size is the number of
// lines. An empty text gives an empty list, on which front() and back() must not be called.
std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines = split(text, '\n');
    EXPECT_EQ(lines.back(), "") << "the output ends in a line end";
    lines.pop_back();
    return lines;
}

// The text of each chosen number as --json --select writes it ("" for null), read
// from the answer's text itself, not from a parse that could rewrite it.
std::vector<std::string> json_cells(const std::string &answer, std::string_view names)
{
    std::vector<std::string> cells;
    for (const std::string &name : split(names, ',')) {
        // The quotes and the colon keep a name from matching inside a longer one. They also
        // require the answer to have no space between key and value.
        const std::string key = "\"" + name + "\":";
        const std::size_t at = answer.find(key);
        EXPECT_NE(at, std::string::npos) << name << " in " << answer;
        if (at == std::string::npos) {
            // An empty cell holds the place, so the later names still line up with their columns
            // after the failure is recorded.
            cells.emplace_back();
            continue;
        }
        const std::size_t from = at + key.size();
        // The value runs to the next comma or closing brace, which fits plain numbers and null but
        // not strings or nested values.
        const std::string text = answer.substr(from, answer.find_first_of(",}", from) - from);
        cells.push_back(text == "null" ? "" : text);
    }
    return cells;
}

TEST(CalcSweep, RowsEqualSingleJsonRunsOfTheSameValues)
{
    // The plan has the form path=from:to:count. The tests cut the path off at the equals sign and
    // the count off after the last colon, so neither may hold these characters itself.
    struct Case {
        std::string plan;
        bool logarithmic;
    };
    // A linear sweep of a star resistance, a logarithmic one of the neutral conductor and one over
    // negative and positive angles in the delta.
    const std::vector<Case> cases{
        {"consumer_a.impedances[0][0]=5:400:4", false},
        {"line.Z_N[0]=0.01:1000:4", true},
        {"consumer_b.polar[1][1]=-60:60:3", false},
    };
    const nlohmann::json base = nlohmann::json::parse(circuit);
    for (const Case &c : cases) {
        const CalcRun sweep =
            run_calc(std::string("--sweep '") + c.plan + "' " + (c.logarithmic ? "--log " : "") +
                         "--select " + std::string(chosen),
                     circuit);
        ASSERT_EQ(sweep.status, 0) << c.plan << ": " << sweep.err;
        EXPECT_EQ(sweep.err, "");
        const std::vector<std::string> rows = lines_of(sweep.out);
        const std::string path = c.plan.substr(0, c.plan.find('='));
        // One header line and one row per point: a plan ending in ":4" must give 5 lines.
        ASSERT_EQ(rows.size(), 1 + std::stoul(c.plan.substr(c.plan.rfind(':') + 1)));
        EXPECT_EQ(rows[0], path + "," + std::string(chosen));
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // A fresh copy for each row, so that the value of one point cannot remain in the next.
            const std::vector<std::string> cells = split(rows[r], ',');
            // The point's circuit file, written by hand from the CSV's value.
            nlohmann::json file = base;
            // Turns the sweep path into a JSON pointer: '.' and '[' become '/', and ']' becomes a
            // null character that is erased afterwards. "consumer_a.impedances[0][0]" ends as
            // "/consumer_a/impedances/0/0".
            const std::string json_pointer = [&] {
                std::string pointer;
                for (const char ch : path)
                    pointer += ch == '.' || ch == '[' ? '/' : ch == ']' ? '\0' : ch;
                std::erase(pointer, '\0');
                return "/" + pointer;
            }();
            // at() throws if the path is not in the circuit, so a plan can sweep only a value that
            // the circuit text spells out.
            nlohmann::json *const at = &file.at(nlohmann::json::json_pointer(json_pointer));
            double value = 0;
            // The value comes from the CSV text and not from a second calculation of the steps.
            // The single run therefore gets the printed number, and the rows can match only if
            // that text carries the value in full.
            ASSERT_EQ(std::from_chars(cells[0].data(), cells[0].data() + cells[0].size(), value).ec,
                      std::errc());
            *at = value;
            const CalcRun single = run_calc("--json --select " + std::string(chosen), file.dump());
            ASSERT_EQ(single.status, 0) << single.err;
            std::vector<std::string> expected{cells[0]};
            for (const std::string &cell : json_cells(single.out, chosen))
                expected.push_back(cell);
            // Cells are compared as text, without a tolerance, so a different number of digits in
            // the CSV fails as well. A null in the JSON answer stands as an empty cell.
            EXPECT_EQ(cells, expected) << c.plan << " row " << r;
        }
    }
}

TEST(CalcSweep, ValuesAreTheNumbersTypedAndNeverInfiniteWhateverTheRange)
{
    struct Case {
        std::string plan;
        bool logarithmic;
        std::vector<std::string> values; // the first cell of each row; empty: any finite
    };
    // Each range has its trap. In doubles 0.2 + 0.4 is 0.6000000000000001, yet the cell must read
    // 0.6. From 1e308 to -1e308 the difference exceeds the largest double, about 1.8e308, and so
    // does the span of the last plan. From 1e-307 to 1000 the ratio is 1e310, which overflows too.
    // Stepping by a plain difference or quotient would give infinities.
    const std::vector<Case> cases{
        {"consumer_a.impedances[0][0]=0.2:0.8:4", false, {"0.2", "0.4", "0.6", "0.8"}},
        {"consumer_a.impedances[0][0]=1:1000:4", true, {"1", "10", "100", "1000"}},
        {"consumer_a.impedances[0][0]=1e308:-1e308:3", false, {"1e+308", "0", "-1e+308"}},
        {"consumer_a.impedances[0][0]=1e-307:1000:4", true, {}},
        {"line.Z_N[1]=-1.7976931348623157e308:1.7976931348623157e308:5", false, {}},
    };
    for (const Case &c : cases) {
        const std::filesystem::path dir = fresh_directory();
        const std::string plot = (dir / "plot.svg").string();
        const CalcRun run = run_calc("--sweep '" + c.plan + "' " + (c.logarithmic ? "--log " : "") +
                                         "--select I_N.abs,U_Z1A.deg --plot '" + plot + "'",
                                     circuit);
        ASSERT_EQ(run.status, 0) << c.plan << ": " << run.err;
        const std::vector<std::string> rows = lines_of(run.out);
        const std::size_t points = std::stoul(c.plan.substr(c.plan.rfind(':') + 1));
        ASSERT_EQ(rows.size(), 1 + points) << c.plan;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const std::string cell = split(rows[r], ',')[0];
            // Row 0 is the header, so row r belongs to values[r - 1]. Plans without a list are
            // checked just for their number of rows and for finite values.
            if (!c.values.empty()) {
                EXPECT_EQ(cell, c.values[r - 1]) << c.plan << " row " << r;
            }
            double value = 0;
            const auto [end, error] =
                std::from_chars(cell.data(), cell.data() + cell.size(), value);
            // The whole cell must be used up, otherwise "1e" or "5 Ohm" would pass as the number
            // at its start.
            EXPECT_TRUE(error == std::errc() && end == cell.data() + cell.size())
                << c.plan << " row " << r << ": " << cell;
            // Needed on top of the parse, because from_chars accepts "inf" and "nan" as valid
            // numbers.
            EXPECT_TRUE(std::isfinite(value)) << c.plan << " row " << r << ": " << cell;
        }
        // Looks through the table, the messages and the plot, as an overflow could also show up in
        // the results or in the plot's coordinates. The search is for bare letters, so any text
        // with "inf" or "nan" inside a word would fail too.
        for (const std::string_view word : {"inf", "nan"}) {
            EXPECT_EQ(run.out.find(word), std::string::npos) << c.plan << ":\n" << run.out;
            EXPECT_EQ(run.err.find(word), std::string::npos) << c.plan << ":\n" << run.err;
            EXPECT_EQ(read_whole_file(plot).find(word), std::string::npos) << c.plan;
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(CalcSweep, ARefusedPointIsAnEmptyRowAndOneMessage)
{
    // The three points are 0, 10 and 20 ohm, and the first is refused.
    const CalcRun run = run_calc(
        "--sweep 'consumer_a.impedances[0][0]=0:20:3' --select I_N.abs,U_Z1A.abs", circuit);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> rows = lines_of(run.out);
    ASSERT_EQ(rows.size(), 4U);
    // The swept value stays, followed by one empty cell per selected name, so the row keeps its
    // place and its number of columns. The sweep goes on and ends with status 0.
    EXPECT_EQ(rows[1], "0,,");
    EXPECT_NE(rows[2].find("10,"), std::string::npos);
    EXPECT_EQ(split(rows[2], ',').size(), 3U);
    EXPECT_NE(split(rows[2], ',')[1], "");
    // The full text of stderr is compared, which also shows that 10 and 20 ohm add no message of
    // their own.
    EXPECT_EQ(run.err,
              "kallistor-calc: consumer_a.impedances[0][0] = 0: Z_1A zu niederohmig: 0.0000 Ohm\n");

    // A value its field refuses is told with the field's message.
    const CalcRun motor = run_calc("--sweep consumer_a.motor.cos_phi=0.5:1.5:2 --select I_N.abs",
                                   R"({"consumer_a": {"structure": "star",
                                         "motor": {"P_el": 2, "cos_phi": 0.9}}})");
    EXPECT_EQ(motor.status, 0);
    EXPECT_EQ(lines_of(motor.out).size(), 3U);
    EXPECT_EQ(lines_of(motor.out).back(), "1.5,");
    EXPECT_EQ(lines_of(motor.err).size(), 1U) << motor.err;
    EXPECT_TRUE(motor.err.starts_with("kallistor-calc: consumer_a.motor.cos_phi = 1.5: "))
        << motor.err;
}

TEST(CalcSweep, RefusesWhatCannotBeSweptWithExitStatusTwo)
{
    // Every case must end with status 2 and an empty stdout, so no header or partial table may be
    // written before the refusal. The expected parts are in German, the language used when --lang
    // is not given.
    struct Case {
        std::string arguments;
        std::string input;
        std::string says; // a part of the message
    };
    const std::string path = "'consumer_a.impedances[0][0]=10:20:3'";
    // A path must name a number that the input holds: "{}" has no Z_N, and structure is a string.
    // The "x=" plans pass through no such path, yet the message wanted there is about the form or
    // the count. A logarithmic sweep cannot start at -1, and --log and --plot need --sweep.
    // Amperes, volts and degrees in one plot are one unit too many.
    const std::vector<Case> cases{
        {"--sweep line.Z_N[1]=0:1:3 --select I_N.abs", "{}", "line.Z_N[1] nennt keine Zahl"},
        {"--sweep consumer_a.structure=0:1:3 --select I_N.abs", std::string(circuit),
         "consumer_a.structure nennt keine Zahl"},
        {"--sweep " + path, std::string(circuit), "--select"},
        {"--sweep " + path + " --select I_N.abs --json", std::string(circuit), "--json"},
        {"--batch --sweep " + path + " --select I_N.abs", std::string(circuit), "--batch"},
        {"--sweep " + path + " --select I_N.abs --csv", std::string(circuit), "--csv"},
        {"--sweep " + path + " --select I_N.abs --table", std::string(circuit), "--table"},
        {"--sweep " + path + " --select I_N.abs --netlist", std::string(circuit), "--netlist"},
        {"--sweep " + path + " --select I_N.abs --svg x.svg", std::string(circuit), "--svg"},
        {"--sweep " + path + " --select I_N.abs --allow-refused", std::string(circuit),
         "--allow-refused"},
        {"--sweep x=1:2 --select I_N.abs", std::string(circuit), "PFAD=VON:BIS:N"},
        {"--sweep x=1:2:1 --select I_N.abs", std::string(circuit), "zwischen 2 und 2000"},
        {"--sweep line.Z_N[0]=-1:1:3 --log --select I_N.abs", std::string(circuit),
         "logarithmisch"},
        {"--json --log", std::string(circuit), "--log"},
        {"--json --plot p.svg", std::string(circuit), "--plot"},
        {"--sweep " + path + " --select I_N.abs,U_SPA.abs,U_SPA.deg --plot p.svg",
         std::string(circuit), "zwei Einheiten"},
        {"--sweep " + path + " --select I_X.abs", std::string(circuit), "--select"},
        {"--sweep", std::string(circuit), "--sweep"},
        {"--sweep " + path + " --select I_N.abs", "{\"line\": 3}", "line"},
    };
    for (const Case &c : cases) {
        const CalcRun run = run_calc(c.arguments, c.input);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST(CalcSweep, WritesItsPlotAndThePhasorsOfTheGivenCircuit)
{
    const std::filesystem::path dir = fresh_directory();
    const std::string plot = (dir / "plot.svg").string();
    const std::string phasors = (dir / "phasors.svg").string();
    const CalcRun run = run_calc("--sweep 'consumer_a.impedances[0][0]=10:1000:20' --log "
                                 "--select I_N.abs,U_Z1A.abs --plot '" +
                                     plot + "' --phasors '" + phasors + "' --phasor-table",
                                 circuit);
    ASSERT_EQ(run.status, 0) << run.err;
    // The header and 20 points.
    EXPECT_EQ(lines_of(run.out).size(), 21U);
    const std::string svg = read_whole_file(plot);
    EXPECT_TRUE(svg.starts_with("<?xml") || svg.starts_with("<svg")) << svg.substr(0, 80);
    EXPECT_NE(svg.find(R"(width="800")"), std::string::npos);
    // The angle brackets belong to the tags around the text, so the label must be the whole
    // content of its element and not a part of a longer one.
    EXPECT_NE(svg.find(">Verbraucher A: Z_1 Realteil (Ohm)<"), std::string::npos);
    EXPECT_NE(svg.find(">|I_N| (A)<"), std::string::npos);
    // The closing tag shows that the phasor picture was written to its end.
    EXPECT_NE(read_whole_file(phasors).find("</svg>"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The plot speaks in the names a person reads, in the language chosen; the table keeps
// the machine names that --select and --sweep take.
TEST(CalcSweep, ThePlotNamesWhatItShowsInTheLanguageChosen)
{
    struct Case {
        const char *language;
        std::vector<std::string> texts;
    };
    // polar[0][1] is the angle of the first delta branch, hence Z_12 in the axis title. The symbol
    // |U_Z1A| is the same in both languages, while the words around the other quantities change.
    const std::vector<Case> cases{
        {"de",
         {">Verbraucher B: Z_12 Winkel (°)<", ">|U_Z1A| (V)<",
          ">Nullsystem-Unsymmetriegrad Zweigspannungen A (%)<"}},
        {"en",
         {">Load B: Z_12 angle (°)<", ">|U_Z1A| (V)<",
          ">Zero-sequence unbalance factor of branch voltages A (%)<"}},
    };
    for (const Case &c : cases) {
        const std::filesystem::path dir = fresh_directory();
        const std::string plot = (dir / "plot.svg").string();
        const CalcRun run =
            run_calc(std::string("--lang ") + c.language +
                         " --sweep 'consumer_b.polar[0][1]=0:60:4' --select "
                         "U_Z1A.abs,sequence.A.load.zero_unbalance_percent --plot '" +
                         plot + "'",
                     circuit);
        ASSERT_EQ(run.status, 0) << run.err;
        // The header keeps the machine names whatever --lang says, so a script reading the table
        // does not depend on the language.
        EXPECT_EQ(lines_of(run.out).front(),
                  "consumer_b.polar[0][1],U_Z1A.abs,sequence.A.load.zero_unbalance_percent");
        const std::string svg = read_whole_file(plot);
        for (const std::string &text : c.texts)
            EXPECT_NE(svg.find(text), std::string::npos) << c.language << ": " << text;
        // Fragments of the path and of the selected names. If one appeared in the picture, a label
        // would have fallen back to the machine name.
        for (const char *machine : {".abs", "consumer_b.polar", "_percent"})
            EXPECT_EQ(svg.find(machine), std::string::npos) << c.language << ": " << machine;
        std::filesystem::remove_all(dir);
    }
}

// The ends as engineers type them: an SI prefix after the number or as its point.
TEST(CalcSweep, TakesEndsWithSiPrefixes)
{
    // "4k7" has the prefix in the place of the decimal point and means 4700, and "10k" means
    // 10000. The middle point is (4700 + 10000) / 2 = 7350, and the cells show plain numbers
    // without prefixes.
    const CalcRun run =
        run_calc("--sweep 'consumer_a.impedances[0][0]=4k7:10k:3' --select I_N.abs", circuit);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines_of(run.out);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(split(rows[1], ',')[0], "4700");
    EXPECT_EQ(split(rows[2], ',')[0], "7350");
    EXPECT_EQ(split(rows[3], ',')[0], "10000");
    // Case matters: a capital K is not taken as kilo. The plan is refused with status 2, and the
    // message repeats the text as typed.
    const CalcRun upper =
        run_calc("--sweep 'consumer_a.impedances[0][0]=4K7:10k:3' --select I_N.abs", circuit);
    EXPECT_EQ(upper.status, 2);
    EXPECT_NE(upper.err.find("4K7"), std::string::npos) << upper.err;
}

TEST(CalcSweep, TheHelpListsItsOptionsInBothLanguages)
{
    for (const char *language : {"de", "en"}) {
        const CalcRun run = run_calc(std::string("--help --lang ") + language, "");
        ASSERT_EQ(run.status, 0);
        // The two leading spaces and the trailing one match an option at the start of its entry,
        // so a mention in running text does not count. The last string looks for a call that uses
        // --sweep.
        for (const char *option :
             {"  --sweep ", "  --log ", "  --plot ", "kallistor-calc --sweep "})
            EXPECT_NE(run.out.find(option), std::string::npos) << language << ": " << option;
    }
}

} // namespace
} // namespace kallistor::test
