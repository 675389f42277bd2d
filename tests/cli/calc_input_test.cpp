// The input side of kallistor-calc: every input kind reaches the window's
// conversion, and every bad input or refused circuit is refused with a reason,
// status 2 and no output.

#include "calc_run.h"
#include "files/circuit_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {
namespace {

using json = nlohmann::json;

json run_json(const std::string &input, std::string_view arguments = "--json")
{
    const CalcRun run = run_calc(arguments, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

struct KindCase {
    const char *name;
    const char *consumer; // the consumer object, for A and for B alike
    bool star;
    double re; // every branch, ohm
    double im;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

// Values as the window's equivalence panel shows them.
const KindCase kind_cases[] = {
    {"impedances", R"({"structure": "delta", "impedances": [[12.5, -3], [12.5, -3], [12.5, -3]]})",
     false, 12.5, -3},
    {"polar", R"({"polar": [[1000, 30], [1000, 30], [1000, 30]]})", true, 866.0254, 500},
    {"series_rl", R"({"series_rl": [[1000, 0.1], [1000, 0.1], [1000, 0.1]]})", true, 1000, 31.4159},
    {"capacitances", R"({"capacitances": [1e-6, 1e-6, 1e-6]})", true, 0, -3183.0989},
    // Below 1e-6 F a capacitance is converted as typed, not as 1e-6 F.
    {"capacitance_470nF", R"({"capacitances": [470e-9, 470e-9, 470e-9]})", true, 0, -6772.5508},
    {"motor_el_star", R"({"motor": {"P_el": 10, "cos_phi": 0.9}})", true, 12.8547, 6.2258},
    {"motor_el_delta", R"({"structure": "delta", "motor": {"P_el": 10, "cos_phi": 0.9}})", false,
     38.5641, 18.6774},
    {"motor_el_start_cos_phi", R"({"motor": {"P_el": 10}})", true, 12.8547, 6.2258},
    {"motor_mech_star", R"({"motor": {"P_mech": 10, "cos_phi": 0.9, "eta": 0.8}})", true, 10.2838,
     4.9807},
    {"motor_mech_delta",
     R"({"structure": "delta", "motor": {"P_mech": 10, "cos_phi": 0.9, "eta": 0.8}})", false,
     30.8513, 14.9420},
    {"bounds_inclusive", R"({"motor": {"P_mech": 1000, "cos_phi": 0.1, "eta": 1}})", true,
     0.0015870, 0.0157905},
};

class InputKind : public testing::TestWithParam<KindCase> {};

TEST_P(InputKind, ConvertsLikeTheFinishButtonForBothConsumers)
{
    const KindCase &c = GetParam();
    const json out = run_json(std::string(R"({"consumer_a": )") + c.consumer +
                              R"(, "consumer_b": )" + c.consumer + "}");
    const char *star_names[] = {"1", "2", "3"};
    const char *delta_names[] = {"12", "23", "31"};
    for (const char letter : {'A', 'B'}) {
        for (int k = 0; k < 3; ++k) {
            const std::string name =
                std::string("Z_") + (c.star ? star_names[k] : delta_names[k]) + letter;
            ASSERT_TRUE(out["impedances"].contains(name)) << out["impedances"].dump();
            EXPECT_NEAR(out["impedances"][name][0].get<double>(), c.re, 5e-5) << name;
            EXPECT_NEAR(out["impedances"][name][1].get<double>(), c.im, 5e-5) << name;
        }
    }
    EXPECT_EQ(out["impedances"].size(), 6U);
    EXPECT_TRUE(out["messages"].empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, InputKind, testing::ValuesIn(kind_cases),
                         [](const testing::TestParamInfo<KindCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(CalcInput, SourcesLineAndDisplayReachTheCircuit)
{
    const json out = run_json(R"({
        "sources": {"preset": "Speziell", "U_q": [[100, 0], [200, -90], [300, -240]]},
        "line": {"conductors": 3, "ideal": false, "Z_L1": [1, 0.5], "Z_L2": [0, 0],
                 "Z_L3": [2, -1], "opened": ["L2"]},
        "display": "rect"})");
    const json &v = out["node_potentials"];
    EXPECT_NEAR(v[1][0].get<double>(), 100, 1e-9);
    EXPECT_NEAR(v[2][1].get<double>(), -200, 1e-9);
    // -240 degrees is stored normalised as 120.
    EXPECT_NEAR(v[3][0].get<double>(), -150, 1e-9);
    EXPECT_NEAR(v[3][1].get<double>(), 150 * std::sqrt(3.0), 1e-9);
    // Three conductors: the star point of A is shown, the neutral quantities are not.
    EXPECT_TRUE(out["results"].contains("U_SPA"));
    EXPECT_FALSE(out["results"].contains("I_N"));
    // L2 opened between A and B: no current into B's terminal 2.
    EXPECT_NEAR(out["results"]["I_2B"]["abs"].get<double>(), 0, 1e-6);
    // The line drop of L1 is Z_L1 times I_1.
    const json &i1 = out["results"]["I_1"];
    const json &u1 = out["results"]["U_ZL1"];
    const double re = i1["re"].get<double>() * 1 - i1["im"].get<double>() * 0.5;
    const double im = i1["re"].get<double>() * 0.5 + i1["im"].get<double>() * 1;
    EXPECT_NEAR(u1["re"].get<double>(), re, 1e-6);
    EXPECT_NEAR(u1["im"].get<double>(), im, 1e-6);
}

TEST(CalcInput, PresetsWriteTheirOwnSourceValues)
{
    const json out = run_json(R"({"sources": {"preset": "230,94 V"}})");
    EXPECT_NEAR(out["node_potentials"][1][0].get<double>(), 230.9401, 1e-12);
    EXPECT_NEAR(out["results"]["I_1A"]["abs"].get<double>(), 0.2309401, 1e-9);
}

const char *const refused_circuit = R"({"line": {"conductors": 3},
    "consumer_a": {"impedances": [[0.0005, 0], [100, 0], [100, 0]]},
    "consumer_b": {"impedances": [[100, 0], [1000, 0], [1000, 0]]}})";

const std::string refused_message =
    "consumer_a: Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei "
    "Z_1A \nhat nur einen Betrag von    0.0005 Ohm.\n\nDieser Wert ist zu niederohmig und "
    "deutet auf einen Eingabe - Fehler hin.";

// A refused consumer stands in the answer with its message; nothing is solved, so
// every member of results is null: no number of another circuit's solution.
TEST(CalcInput, AllowRefusedJsonHasTheRefusalAndNoResults)
{
    const json out = run_json(refused_circuit, "--json --allow-refused");
    const std::string message = refused_message.substr(std::string("consumer_a: ").size());
    EXPECT_EQ(out["messages"], json::array({message}));
    EXPECT_EQ(out["refused"], json({{"A", message}, {"B", nullptr}}));
    for (const char *member : {"node_potentials", "results", "sequence", "line_voltages", "band"})
        EXPECT_TRUE(out.at(member).is_null()) << member;
    // The inputs as entered, the refused impedance included.
    EXPECT_EQ(out["impedances"]["Z_1A"], json::parse("[0.0005, 0]"));
    EXPECT_EQ(out["impedances"]["Z_3B"], json::parse("[1000, 0]"));
    EXPECT_EQ(out["table"], json::array({
                                "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM "
                                "(BEZUGS-)PUNKT  N  (KNOTEN 0)",
                                std::string(88, '='),
                                "Keine Knotenpotentiale: Verbraucher A zurückgewiesen, Z_1A zu "
                                "niederohmig: 0.0005 Ohm",
                            }));
    // The painted report: nothing below the echo but the two alert lines.
    std::vector<json> below_echo;
    for (const json &text : out["report"])
        if (text["y"].get<int>() >= 388)
            below_echo.push_back(text);
    EXPECT_EQ(below_echo,
              (std::vector<json>{
                  {{"x", 670}, {"y", 393}, {"text", "Z_1A zu niederohmig: 0.0005 Ohm"}},
                  {{"x", 670}, {"y", 408}, {"text", "keine Ergebnisse (Grenze 0.001 Ohm)"}},
              }));

    // A circuit that passes has null for each consumer.
    EXPECT_EQ(run_json("{}")["refused"], json::parse(R"({"A": null, "B": null})"));
}

// Made acceptable, the refused circuit gets a whole solution, one in which Kirchhoff's
// current law holds at consumer A's terminals and star point and each branch current
// is its voltage over its impedance: no current of a refused impedance beside
// potentials of other admittances.
TEST(CalcInput, AnAcceptedCircuitsNumbersFormOneSolution)
{
    const struct {
        const char *name;
        const char *input;
        bool four_wire;
    } cases[] = {
        {"three_wire", R"({"line": {"conductors": 3},
            "consumer_a": {"impedances": [[0.5, 0], [100, 0], [100, 0]]},
            "consumer_b": {"impedances": [[100, 0], [1000, 0], [1000, 0]]}})",
         false},
        {"four_wire_real_n_opened", R"({"line": {"conductors": 4, "ideal": false,
                "Z_L1": [0.2, 0.1], "Z_L2": [0.2, 0.1], "Z_L3": [0.2, 0.1], "Z_N": [0.3, 0],
                "opened": ["N"]},
            "consumer_a": {"impedances": [[0.5, 0.2], [100, -50], [300, 0]]},
            "consumer_b": {"impedances": [[100, 0], [1000, 0], [1000, 0]]}})",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const json out = run_json(c.input, "--json --allow-refused");
        ASSERT_TRUE(out["messages"].empty());
        const json &r = out.at("results");
        const auto z = [&](const json &q) {
            return std::complex<double>(q["re"].get<double>(), q["im"].get<double>());
        };
        const auto near = [](std::complex<double> a, std::complex<double> b, double scale) {
            EXPECT_NEAR(a.real(), b.real(), 1e-9 * scale);
            EXPECT_NEAR(a.imag(), b.imag(), 1e-9 * scale);
        };
        std::complex<double> into_a_star;
        std::complex<double> into_b_star;
        for (const char *k : {"1", "2", "3"}) {
            const std::complex<double> a = z(r.at(std::string("I_") + k + "A"));
            const std::complex<double> b = z(r.at(std::string("I_") + k + "B"));
            near(z(r.at(std::string("I_") + k)), a + b, std::abs(a) + std::abs(b));
            into_a_star += a;
            into_b_star += b;
            const json &impedance = out["impedances"][std::string("Z_") + k + "A"];
            const std::complex<double> Z(impedance[0].get<double>(), impedance[1].get<double>());
            const std::complex<double> U = z(r.at(std::string("U_Z") + k + "A"));
            near(a * Z, U, std::abs(U));
        }
        // The open connections' 1e-10 S let through some 1e-8 A.
        const double scale = 1e3 * (std::abs(into_a_star) + std::abs(into_b_star) + 1);
        if (c.four_wire) {
            // B's star point is cut off; A's feeds the neutral conductor.
            near(into_b_star, 0, scale);
            near(z(r.at("I_N")), into_a_star, scale);
        } else {
            // No neutral conductor: what enters A's star point leaves through B's.
            near(into_a_star + into_b_star, 0, scale);
        }
    }
}

TEST(CalcInput, AllOuterConductorsOpenedCutsConsumerBOff)
{
    const json out = run_json(R"({"line": {"opened": ["L1", "L2", "L3"]}})");
    for (const char *name : {"I_1B", "I_2B", "I_3B"})
        EXPECT_NEAR(out["results"][name]["abs"].get<double>(), 0, 1e-6) << name;
    EXPECT_NEAR(out["results"]["I_1"]["abs"].get<double>(), 0.23, 1e-6);
}

// What the window would show for a refused circuit is no result of the circuit asked
// for: every mode refuses it as a bad input, with the message under the consumer's
// JSON path.
TEST(CalcInput, ARefusedCircuitIsABadInputInEveryMode)
{
    for (const char *mode : {"", "--json", "--table", "--netlist", "--json --fields results"}) {
        SCOPED_TRACE(mode);
        const CalcRun run = run_calc(mode, refused_circuit);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("kallistor-calc: " + refused_message + "\n", 0), 0U) << run.err;
        EXPECT_NE(run.err.find("--allow-refused"), std::string::npos);
    }
}

// With --allow-refused the text report is the echo, the refusal lines and the
// message; the table says there are no potentials; the pictures show no results.
TEST(CalcInput, AllowRefusedAnswersWithTheInputsAndTheRefusalButNoResults)
{
    const CalcRun report = run_calc("--allow-refused", refused_circuit);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.err, "");
    std::vector<std::string> titles;
    bool block_start = true;
    for (const std::string &line : lines_of(report.out)) {
        if (block_start && !line.empty())
            titles.push_back(line);
        block_start = line.empty();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "Spannungs-Effektivwerte in VOLT :",
                          "Leitungs-Impedanzen in OHM :",
                          "Verbraucher A: Impedanzen in OHM :",
                          "Verbraucher B: Impedanzen in OHM :",
                          "Z_1A zu niederohmig: 0.0005 Ohm",
                          "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente "
                          "Impedanz bei Z_1A ",
                          "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler "
                          "hin.",
                      }))
        << report.out;
    EXPECT_NE(report.out.find("Z_1A =    0.0005 · exp(+j   0.00° )\n"), std::string::npos);
    EXPECT_NE(report.out.find("\nZ_1A zu niederohmig: 0.0005 Ohm\nkeine Ergebnisse (Grenze "
                              "0.001 Ohm)\n"),
              std::string::npos);

    const CalcRun table = run_calc("--table --allow-refused", refused_circuit);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.err, "kallistor-calc: " + refused_message.substr(12) + "\n");
    const std::vector<std::string> lines = lines_of(table.out);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[2],
              "Keine Knotenpotentiale: Verbraucher A zurückgewiesen, Z_1A zu niederohmig: 0.0005 "
              "Ohm");

    const std::filesystem::path dir = test::fresh_directory();
    const std::string svg = (dir / "window.svg").string();
    const std::string phasors = (dir / "phasors.svg").string();
    const CalcRun pictures =
        run_calc("--allow-refused --svg " + svg + " --phasors " + phasors, refused_circuit);
    ASSERT_EQ(pictures.status, 0) << pictures.err;
    const std::string window = read_whole_file(svg);
    for (const char *text : {"Verbraucher A: Impedanzen in OHM :", "Z_1A zu niederohmig"})
        EXPECT_NE(window.find(text), std::string::npos) << text;
    for (const char *text : {"Ströme in AMPERE", "Generator-Ströme", "U_Z1A =", "S_Ages="})
        EXPECT_EQ(window.find(text), std::string::npos) << text;
    const std::string diagram = read_whole_file(phasors);
    EXPECT_NE(diagram.find("Verbraucher A zurückgewiesen (Z_1A zu niederohmig)"),
              std::string::npos);
    for (const char *text : {">U_q1<", ">I_1A<", ">Spannungen<"})
        EXPECT_EQ(diagram.find(text), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

TEST(CalcInput, BatchAnswersARefusedLineWithTheMessageAsError)
{
    std::string line = refused_circuit;
    std::erase(line, '\n');
    const std::string input = line + "\n{}\n";
    const CalcRun run = run_calc("--batch --fields messages", input);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2U) << run.out;
    EXPECT_EQ(json::parse(lines[0]), json({{"error", refused_message}}));
    EXPECT_EQ(json::parse(lines[1]), json::parse(R"({"messages": []})"));

    const CalcRun allowed = run_calc("--batch --fields messages --allow-refused", input);
    EXPECT_EQ(json::parse(lines_of(allowed.out).at(0))["messages"].size(), 1U);
}

TEST(CalcInput, AnInputOverOneMebibyteIsRefusedWithoutAnAnswer)
{
    std::string large = R"({"display": "rect"})";
    large.resize(3 * 1024 * 1024, ' ');
    const CalcRun run = run_calc("--json", large);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kallistor-calc: Die Eingabe ist größer als 1 MiB (1048576 Byte) und wird "
                       "nicht gelesen.\n");

    // In a batch the limit holds per line; the next line is answered.
    const CalcRun batch = run_calc("--batch --fields messages", large + "\n{}\n");
    EXPECT_EQ(batch.status, 0);
    const std::vector<std::string> lines = lines_of(batch.out);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(json::parse(lines[0])["error"].get<std::string>().rfind("Die Eingabe ist größer", 0),
              0U);
    EXPECT_EQ(json::parse(lines[1]), json::parse(R"({"messages": []})"));
}

TEST(CalcInput, PresetSpellings)
{
    const struct {
        const char *preset;
        double volts; // source 1
    } cases[] = {
        {"230,94 V", 230.9401}, {"230.94 V", 230.9401}, {"230,00 V", 230}, {"230.00 V", 230},
        {"230", 230},           {"Speziell", 100},      {"free", 100},
    };
    for (const auto &c : cases) {
        json input = {{"sources", {{"preset", c.preset}}}};
        if (c.volts == 100)
            input["sources"]["U_q"] = json::parse("[[100, 0], [100, -120], [100, 120]]");
        const json out = run_json(input.dump());
        EXPECT_NEAR(out["node_potentials"][1][0].get<double>(), c.volts, 1e-12) << c.preset;
    }
}

// A circuit file is an input like any other and gives the report of the circuit it
// was written from.
TEST(CalcInput, ACircuitFileGivesTheReportOfItsCircuit)
{
    const std::string input = R"({"sources": {"preset": "free",
            "U_q": [[231, 315.5], [229, -120], [230, 119.5]]},
        "line": {"conductors": 3, "ideal": false, "Z_L1": [0.5, 0.25], "Z_L2": [0.75, 0.3],
                 "Z_L3": [1.2, -0.1], "Z_N": [0.4, 0.2], "opened": ["L3"]},
        "consumer_a": {"structure": "delta", "motor": {"P_mech": 7.5, "eta": 0.87}},
        "consumer_b": {"series_rl": [[10, 0.1], [20, 0.05], [30, 0]]},
        "display": "rect"})";
    const std::string file = write_circuit(read_circuit(input, start_up_calculator()));
    const CalcRun from_input = run_calc("", input);
    const CalcRun from_file = run_calc("", file);
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_FALSE(from_input.out.empty());
    EXPECT_EQ(from_file.out, from_input.out);
}

// The pictures come with the normal answer, which they do not change.
TEST(CalcInput, SvgAndPhasorsWriteThePicturesBesideTheReport)
{
    const std::filesystem::path dir = test::fresh_directory();
    const std::string svg = (dir / "window.svg").string();
    const std::string phasors = (dir / "phasors.svg").string();
    const std::string input = R"({"line": {"opened": ["N"]},
        "consumer_b": {"impedances": [[100, 0], [1000, 0], [1000, 0]]}})";
    const test::CalcRun plain = test::run_calc("", input);
    const test::CalcRun run = test::run_calc("--svg " + svg + " --phasors=" + phasors, input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);

    const std::string window = test::read_whole_file(svg);
    EXPECT_TRUE(window.starts_with("<?xml")) << window.substr(0, 40);
    // The opened conductors' check boxes are controls in the window; the picture draws
    // all four, as the window's SVG export does.
    for (const char *text : {"Spannungs-Effektivwerte in VOLT :", "U_SPB", "Verbraucher B",
                             "L1 aufgetrennt", "N aufgetrennt"})
        EXPECT_NE(window.find(text), std::string::npos) << text;
    const std::string diagram = test::read_whole_file(phasors);
    for (const char *text : {"U_q1", "U_SPB", "I_1B", "</svg>"})
        EXPECT_NE(diagram.find(text), std::string::npos) << text;
    EXPECT_EQ(diagram.find("Mitsystem"), std::string::npos);
    const test::CalcRun with_table =
        test::run_calc("--phasors " + phasors + " --phasor-table", input);
    ASSERT_EQ(with_table.status, 0) << with_table.err;
    EXPECT_NE(test::read_whole_file(phasors).find("Mitsystem"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(svg + ".part"));

    const test::CalcRun unwritable =
        test::run_calc("--svg " + (dir / "missing" / "x.svg").string(), input);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("kann nicht geschrieben werden"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(CalcInput, VersionIsTheProjectVersion)
{
    const CalcRun run = run_calc("--version", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "kallistor-calc " KALLISTOR_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

struct BadInput {
    const char *name;
    const char *arguments;
    std::string input;
    std::string reason; // expected within standard error
};

void PrintTo(const BadInput &c, std::ostream *os)
{
    *os << c.name;
}

const std::string blanks_23(23, ' ');

const BadInput bad_inputs[] = {
    {"empty", "", "", "Die Eingabe ist leer"},
    {"truncated", "--json", "{\"line\": {", "kein lesbares JSON: Fehler in Zeile 1, Spalte 11"},
    {"trailing_text", "", "{} x", "kein lesbares JSON: Fehler in Zeile 1, Spalte 4"},
    {"not_an_object", "", "[1, 2]",
     "Die Eingabe muss ein JSON-Objekt sein, gefunden wurde ein Array."},
    {"unknown_key", "", R"({"lines": {}})", "lines: Unbekannter Schlüssel"},
    {"unknown_nested_key", "", R"({"line": {"Z_L4": [1, 0]}})",
     "line.Z_L4: Unbekannter Schlüssel; in line sind nur"},
    {"wrong_type", "", R"({"line": {"ideal": "no"}})",
     "line.ideal: Erwartet wird true oder false, gefunden wurde die Zeichenkette \"no\"."},
    {"conductors", "", R"({"line": {"conductors": 5}})", "line.conductors: Erwartet wird 3 oder 4"},
    {"conductors_overflowing_int", "", R"({"line": {"conductors": 4294967299}})",
     "line.conductors: Erwartet wird 3 oder 4"},
    {"opened_name", "", R"({"line": {"opened": ["L4"]}})", "line.opened[0]: Erwartet wird"},
    {"impedance_on_ideal_line", "", R"({"line": {"Z_L1": [1, 0]}})",
     "line.Z_L1: Leitungsimpedanzen gibt es nur bei einer realen Leitung"},
    {"sources_without_free_preset", "",
     R"({"sources": {"U_q": [[230, 0], [230, -120], [230, 120]]}})",
     "sources.U_q: Quellenspannungen lassen sich nur mit \"preset\": \"Speziell\" eingeben"},
    {"preset_name", "", R"({"sources": {"preset": "400 V"}})", "sources.preset: Erwartet wird"},
    {"no_kind", "", R"({"consumer_a": {"structure": "delta"}})",
     "consumer_a: Keine Eingabeart angegeben"},
    {"two_kinds", "",
     R"({"consumer_b": {"impedances": [[1, 0], [1, 0], [1, 0]], "capacitances": [1e-6, 1e-6, 1e-6]}})",
     "consumer_b: Zwei Eingabearten angegeben, \"impedances\" und \"capacitances\""},
    {"two_branches", "", R"({"consumer_a": {"impedances": [[1, 0], [1, 0]]}})",
     "consumer_a.impedances: Erwartet wird ein Array mit 3 Einträgen, es hat aber 2."},
    {"string_number", "", R"({"consumer_a": {"polar": [[1, 0], [1, "0"], [1, 0]]}})",
     "consumer_a.polar[1][1]: Erwartet wird eine Zahl"},
    {"motor_both_powers", "", R"({"consumer_a": {"motor": {"P_el": 1, "P_mech": 1}}})",
     "consumer_a.motor: \"P_el\" und \"P_mech\" zugleich angegeben"},
    {"eta_of_electrical_motor", "", R"({"consumer_a": {"motor": {"P_el": 1, "eta": 0.9}}})",
     "consumer_a.motor.eta: Ein Wirkungsgrad gehört nur zur mechanischen Leistung"},
    {"display", "", R"({"display": "both"})", "display: Erwartet wird \"polar\" oder \"rect\""},
    {"source_range", "",
     R"({"sources": {"preset": "Speziell", "U_q": [[600, 0], [230, -120], [230, 120]]}})",
     "sources.U_q[0][0]: Ihre Eingabe   600   liegt ausserhalb des zulässigen "
     "Wertebereiches!\n" +
         blanks_23 + "0.00E+000 <= Zahl <= 5.00E+002"},
    {"rs_of_b_above_1e7", "", R"({"consumer_b": {"series_rl": [[1000, 0], [2e7, 0], [1000, 0]]}})",
     "consumer_b.series_rl[1][0]: Ihre Eingabe   2e+07   liegt ausserhalb des "
     "zulässigen Wertebereiches!\n" +
         blanks_23 + "0.00E+000 <= Zahl <= 1.00E+007"},
    {"capacitance_range", "--json", R"({"consumer_a": {"capacitances": [1e-6, 1e-13, 1e-6]}})",
     "consumer_a.capacitances[1]: Ihre Eingabe   1e-13   liegt ausserhalb des zulässigen "
     "Wertebereiches!\n" +
         blanks_23 + "1.00E-012 <= Zahl <= 1.00E+002"},
    {"cos_phi_range", "--table", R"({"consumer_a": {"motor": {"P_el": 1, "cos_phi": 0.05}}})",
     "consumer_a.motor.cos_phi: Ihre Eingabe   0.05   liegt ausserhalb des zulässigen "
     "Wertebereiches!\n" +
         blanks_23 + "1.00E-001 <= Zahl <= 1.00E+000"},
    {"line_range", "--netlist", R"({"line": {"ideal": false, "Z_N": [-1, 0]}})",
     "line.Z_N[0]: Ihre Eingabe   -1   liegt ausserhalb"},
    {"number_beyond_double", "", R"({"line": {"ideal": false, "Z_N": [1e400, 0]}})",
     "Die Eingabe ist kein lesbares JSON: Die Zahl 1e400 ist zu groß."},
    {"invalid_utf8", "", "{\"display\": \"p\xff\xfe\"}", "kein lesbares JSON: Fehler in Zeile 1"},
    {"deep_nesting", "", std::string(100000, '[') + std::string(100000, ']'),
     "Die Eingabe muss ein JSON-Objekt sein"},
    {"unknown_option", "--frobnicate", "{}", "unbekannte Option --frobnicate"},
    {"two_modes", "--json --table", "{}", "nur eine von --json, --table, --netlist, --batch"},
    {"fields_unknown_name", "--json --fields results,voltages", "{}",
     "--fields nimmt eine Komma-Liste aus node_potentials, impedances, results, messages, "
     "refused, report, table, sequence, line_voltages, band, powers; nicht results,voltages"},
    {"svg_without_file", "--svg", "{}", "--svg braucht einen Dateinamen"},
    {"svg_in_batch", "--batch --svg x.svg", "{}", "nicht zu --batch"},
    {"fields_empty_list", "--batch --fields=", "{}", "--fields nimmt eine Komma-Liste"},
    {"fields_without_list", "--batch --fields", "{}", "--fields braucht eine Liste"},
    {"fields_with_the_report", "--fields results", "{}", "--fields gehört zu --json oder --batch"},
    {"fields_with_the_table", "--table --fields table", "{}",
     "--fields gehört zu --json oder --batch"},
    {"missing_file", "/nonexistent/circuit.json", "{}",
     "/nonexistent/circuit.json kann nicht geöffnet werden"},
    {"directory", "--batch /", "{}", "/ ist ein Ordner"},
    {"language_unknown", "--lang fr", "{}", "--lang nimmt de oder en, nicht fr"},
    {"language_without_name", "--json --lang", "{}", "--lang braucht eine Sprache"},
};

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, AreRefusedWithAReasonAndNoOutput)
{
    const BadInput &c = GetParam();
    const CalcRun run = run_calc(c.arguments, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, testing::ValuesIn(bad_inputs),
                         [](const testing::TestParamInfo<BadInput> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kallistor::test
