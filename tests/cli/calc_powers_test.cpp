// kallistor-calc's "powers" member: its layout for every shape of circuit, the
// hand-worked start-up figures, the balance within one answer, and the power figures
// chosen by name with --select, --csv and --sweep.

#include "../core/files/random_circuits.h"
#include "calc_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// Keys in the order the calculator writes them.
using json = nlohmann::ordered_json;

json run_json(const std::string &input, const std::string &arguments = "--json")
{
    const CalcRun run = run_calc(arguments, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

std::vector<std::string> keys_of(const json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

using Keys = std::vector<std::string>;
const Keys figure_keys{"P", "Q", "S", "cos_phi", "sense"};

Keys with_figure(Keys keys)
{
    keys.insert(keys.end(), figure_keys.begin(), figure_keys.end());
    return keys;
}

// The members of "powers" follow the circuit as "results" does: a load's branches
// under the report's names of its structure, N only with four conductors; "powers"
// stands after "results".
TEST(CalcPowers, TheMemberFollowsTheCircuitsShape)
{
    const struct {
        const char *name;
        std::string circuit;
        Keys a;
        Keys b;
        Keys line;
    } cases[] = {
        {"start-up", "{}", {"Z1", "Z2", "Z3"}, {"Z1", "Z2", "Z3"}, {"L1", "L2", "L3", "N"}},
        {"A in delta, three conductors",
         R"({"line": {"conductors": 3}, "consumer_a": {"structure": "delta",)"
         R"( "impedances": [[400, 0], [400, 0], [400, 0]]}})",
         {"Z12", "Z23", "Z31"},
         {"Z1", "Z2", "Z3"},
         {"L1", "L2", "L3"}},
        {"B in delta, real line, N opened",
         R"({"line": {"ideal": false, "Z_L1": [1, 1], "Z_L2": [1, 1], "Z_L3": [1, 1],)"
         R"( "Z_N": [1, 1], "opened": ["N"]}, "consumer_b": {"structure": "delta",)"
         R"( "capacitances": [1e-5, 1e-5, 1e-5]}})",
         {"Z1", "Z2", "Z3"},
         {"Z12", "Z23", "Z31"},
         {"L1", "L2", "L3", "N"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const json out = run_json(c.circuit);
        const Keys top = keys_of(out);
        const auto results = std::ranges::find(top, "results");
        ASSERT_NE(results, top.end());
        ASSERT_NE(results + 1, top.end());
        EXPECT_EQ(*(results + 1), "powers");

        const json &powers = out.at("powers");
        EXPECT_EQ(keys_of(powers), (Keys{"A", "B", "sources", "line"}));
        EXPECT_EQ(keys_of(powers.at("A")), with_figure(c.a));
        EXPECT_EQ(keys_of(powers.at("B")), with_figure(c.b));
        EXPECT_EQ(keys_of(powers.at("sources")), with_figure({"q1", "q2", "q3"}));
        Keys line = c.line;
        line.emplace_back("losses");
        EXPECT_EQ(keys_of(powers.at("line")), line);
        for (const char *load : {"A", "B"})
            for (const std::string &branch : load == std::string("A") ? c.a : c.b)
                EXPECT_EQ(keys_of(powers.at(load).at(branch)), figure_keys);
        for (const std::string &conductor : c.line)
            EXPECT_EQ(keys_of(powers.at("line").at(conductor)), figure_keys);
        EXPECT_TRUE(powers.at("line").at("losses").is_number());
    }
}

// The start-up circuit, by hand: 230 V across each 1 kOhm branch, 52.9 W at cos φ 1;
// each source feeds two branches, 105.8 W; the ideal line takes up nothing, so it has
// no cos φ. An R-L branch of 300 + j400 ohm takes 63.48 W and 84.64 var at cos φ 0.6,
// inductive; its mirror 300 - j400 ohm the same, capacitive.
TEST(CalcPowers, HandWorkedFigures)
{
    const json start_up = run_json("{}").at("powers");
    for (const char *load : {"A", "B"}) {
        for (const char *branch : {"Z1", "Z2", "Z3"}) {
            const json &f = start_up.at(load).at(branch);
            EXPECT_NEAR(f.at("P").get<double>(), 52.9, 1e-9) << load << branch;
            EXPECT_NEAR(f.at("Q").get<double>(), 0, 1e-9);
            EXPECT_NEAR(f.at("S").get<double>(), 52.9, 1e-9);
            EXPECT_EQ(f.at("cos_phi"), json(1.0));
            EXPECT_TRUE(f.at("sense").is_null());
        }
        EXPECT_NEAR(start_up.at(load).at("P").get<double>(), 158.7, 1e-9);
    }
    for (const char *source : {"q1", "q2", "q3"})
        EXPECT_NEAR(start_up.at("sources").at(source).at("P").get<double>(), 105.8, 1e-9);
    EXPECT_NEAR(start_up.at("sources").at("P").get<double>(), 317.4, 1e-9);
    for (const char *conductor : {"L1", "L2", "L3", "N"}) {
        const json &f = start_up.at("line").at(conductor);
        EXPECT_EQ(f, json({{"P", 0}, {"Q", 0}, {"S", 0}, {"cos_phi", nullptr}, {"sense", nullptr}}))
            << conductor;
    }
    EXPECT_EQ(start_up.at("line").at("losses"), json(0));

    const json mixed = run_json(R"({"consumer_a": {"structure": "star",)"
                                R"( "impedances": [[300, 400], [300, -400], [0, 1000]]}})")
                           .at("powers")
                           .at("A");
    const struct {
        const char *branch;
        double P;
        double Q;
        double cos_phi;
        const char *sense;
    } rows[] = {
        {"Z1", 63.48, 84.64, 0.6, "inductive"},
        {"Z2", 63.48, -84.64, 0.6, "capacitive"},
        {"Z3", 0, 52.9, 0, "inductive"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.branch);
        const json &f = mixed.at(row.branch);
        EXPECT_NEAR(f.at("P").get<double>(), row.P, 1e-9);
        EXPECT_NEAR(f.at("Q").get<double>(), row.Q, 1e-9);
        EXPECT_NEAR(f.at("S").get<double>(), std::hypot(row.P, row.Q), 1e-9);
        EXPECT_NEAR(f.at("cos_phi").get<double>(), row.cos_phi, 1e-12);
        EXPECT_EQ(f.at("sense"), row.sense);
    }
}

// Within one answer of a random circuit: the sources deliver the loads' P and Q and
// the line's, the losses are the conductors' P, a refused circuit has null powers.
TEST(CalcPowers, OneAnswerBalancesAndARefusedOneHasNone)
{
    RandomInputs random(2929);
    std::string input;
    constexpr int count = 200;
    for (int i = 0; i < count; ++i)
        input += random.circuit().dump() + '\n';
    const CalcRun batch = run_calc("--batch --allow-refused --fields powers,refused", input);
    ASSERT_EQ(batch.status, 0) << batch.err;
    int balanced = 0;
    for (const std::string &line : lines_of(batch.out)) {
        SCOPED_TRACE(line);
        const json answer = json::parse(line);
        if (answer.contains("error"))
            continue;
        const bool refused =
            !answer.at("refused").at("A").is_null() || !answer.at("refused").at("B").is_null();
        const json &powers = answer.at("powers");
        ASSERT_EQ(powers.is_null(), refused);
        if (refused)
            continue;
        double losses = 0;
        double line_Q = 0;
        double scale = 0;
        for (const auto &[name, conductor] : powers.at("line").items()) {
            if (name == "losses")
                continue;
            losses += conductor.at("P").get<double>();
            line_Q += conductor.at("Q").get<double>();
        }
        for (const char *owner : {"A", "B", "sources"})
            scale = std::max(scale, powers.at(owner).at("S").get<double>());
        EXPECT_NEAR(powers.at("line").at("losses").get<double>(), losses, 1e-12 * (1 + scale));
        const double P =
            powers.at("A").at("P").get<double>() + powers.at("B").at("P").get<double>() + losses;
        const double Q =
            powers.at("A").at("Q").get<double>() + powers.at("B").at("Q").get<double>() + line_Q;
        // Doubles in the answer: their rounding, and the neutral conductor's power
        // below 1e-10 VA that counts as P alone.
        EXPECT_NEAR(powers.at("sources").at("P").get<double>(), P, 1e-12 * scale + 1e-10);
        EXPECT_NEAR(powers.at("sources").at("Q").get<double>(), Q, 1e-12 * scale + 1e-10);
        ++balanced;
    }
    EXPECT_GT(balanced, count / 2);

    const std::string refused_circuit =
        R"({"consumer_a": {"structure": "star", "impedances": [[0.0005, 0], [1000, 0], [1000, 0]]}})";
    EXPECT_TRUE(run_json(refused_circuit, "--json --allow-refused").at("powers").is_null());
}

// --fields names the member; --select, --csv and --sweep choose its figures by their
// path, "powers.B.Z12.Q", with the value the full answer has there and a gap where
// the circuit has none (a branch of the other structure, N on three conductors, cos φ
// of no power).
TEST(CalcPowers, FiguresAreChosenByTheirPath)
{
    const std::string circuit =
        R"({"line": {"conductors": 3, "ideal": false, "Z_L1": [1, 2], "Z_L2": [1, 2],)"
        R"( "Z_L3": [1, 2], "Z_N": [1, 2]}, "consumer_b": {"structure": "delta",)"
        R"( "series_rl": [[100, 0.5], [200, 0], [300, 1]]}})";
    const json full = run_json(circuit);
    EXPECT_EQ(run_json(circuit, "--json --fields powers"), json({{"powers", full.at("powers")}}));
    EXPECT_EQ(keys_of(run_json(circuit, "--json --fields powers,results")),
              (Keys{"results", "powers"}));

    const std::vector<std::string> names{
        "powers.A.P",           "powers.A.cos_phi", "powers.A.Z2.S",      "powers.B.Z12.Q",
        "powers.B.Z31.cos_phi", "powers.B.Z1.Q",    "powers.sources.P",   "powers.sources.q3.Q",
        "powers.line.L2.P",     "powers.line.N.P",  "powers.line.losses",
    };
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "" : ",") + name;
    const json selected = run_json(circuit, "--json --select " + list);
    const CalcRun csv = run_calc("--csv --select " + list, circuit);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], list);
    std::vector<std::string> cells(1);
    for (const char c : rows[1]) {
        if (c == ',')
            cells.emplace_back();
        else
            cells.back() += c;
    }
    ASSERT_EQ(cells.size(), names.size());
    EXPECT_EQ(keys_of(selected), names);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string &name = names[k];
        SCOPED_TRACE(name);
        std::string pointer = name;
        std::ranges::replace(pointer, '.', '/');
        const json::json_pointer path("/" + pointer);
        const bool lacking = name == "powers.B.Z1.Q" || name == "powers.line.N.P";
        EXPECT_EQ(full.contains(path), !lacking);
        if (lacking) {
            EXPECT_TRUE(selected.at(name).is_null());
            EXPECT_EQ(cells[k], "");
        } else {
            EXPECT_EQ(selected.at(name), full.at(path));
            EXPECT_EQ(json::parse(cells[k]), full.at(path));
        }
    }
    // An inductive and a lossy line: figures with values.
    EXPECT_GT(full.at("/powers/line/losses"_json_pointer).get<double>(), 0);
    EXPECT_EQ(full.at("/powers/B/Z12/sense"_json_pointer), "inductive");
    EXPECT_NEAR(full.at("/powers/B/Z23/cos_phi"_json_pointer).get<double>(), 1, 1e-15);

    // A sweep writes them as --csv does; a plot takes W and cos φ on two axes.
    const std::filesystem::path dir = fresh_directory();
    std::ofstream(dir / "c.json") << circuit;
    const CalcRun sweep =
        run_calc("--sweep 'consumer_b.series_rl[0][1]=0:1:3' --select "
                 "powers.B.P,powers.B.cos_phi --plot '" +
                     (dir / "p.svg").string() + "' '" + (dir / "c.json").string() + "'",
                 "");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> swept = lines_of(sweep.out);
    ASSERT_EQ(swept.size(), 4U);
    EXPECT_EQ(swept[0], "consumer_b.series_rl[0][1],powers.B.P,powers.B.cos_phi");
    EXPECT_TRUE(std::filesystem::file_size(dir / "p.svg") > 0);
    const std::string svg = read_whole_file(dir / "p.svg");
    EXPECT_NE(svg.find(">W<"), std::string::npos);
    // Three units are one too many for a plot: refused with them named.
    const CalcRun three =
        run_calc("--sweep 'consumer_b.series_rl[0][1]=0:1:3' --select "
                 "powers.B.P,powers.B.Q,powers.B.S --plot '" +
                     (dir / "q.svg").string() + "' '" + (dir / "c.json").string() + "'",
                 "");
    EXPECT_EQ(three.status, 2);
    EXPECT_NE(three.err.find("W, var, VA"), std::string::npos) << three.err;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kallistor::test
