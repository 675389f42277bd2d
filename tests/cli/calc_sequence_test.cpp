// kallistor-calc's "sequence" and "line_voltages" members: their layout, the worked
// cases, and agreement with the node potentials and currents of the same answer.

#include "calc_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// Keys in the order the calculator writes them.
using json = nlohmann::ordered_json;
using C = std::complex<double>;

// The status and stderr checks do not stop the test. A failed run therefore reports its error text
// first, and output that is not JSON then ends the test through the exception json::parse throws.
json run_json(const std::string &input, const std::string &arguments = "--json")
{
    const CalcRun run = run_calc(arguments, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
}

// With ordered_json the members come in the order of the text. Plain nlohmann::json sorts them by
// name, so the layout checks could no longer see the written order.
std::vector<std::string> keys_of(const json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// A missing member or a null makes at() or get() throw, which ends the test instead of comparing a
// made-up zero.
C rect_of(const json &q)
{
    return {q.at("re").get<double>(), q.at("im").get<double>()};
}

// The angle is compared as a plain number without wrapping at 360 degrees, so deg must be given as
// the calculator writes it: -90 for U_23, not 270. For a phasor of length 0 the callers pass 0, so
// the answer must hold an angle of 0 there and not that of rounding noise. The last check ties re
// and im to the same phasor.
void expect_polar(const json &q, double abs, double deg, const std::string &what)
{
    EXPECT_NEAR(q.at("abs").get<double>(), abs, 1e-6) << what;
    EXPECT_NEAR(q.at("deg").get<double>(), deg, 1e-6) << what;
    EXPECT_NEAR(std::abs(rect_of(q) - std::polar(abs, deg * std::numbers::pi / 180)), 0, 1e-6)
        << what;
}

// Phase 2 leads by 120 degrees here instead of lagging. With a = 1 at 120 degrees the positive
// sequence is 230 * (1 + a*a + a) / 3 = 0, and the whole supply lands in the negative sequence,
// 230 V at 0 degrees.
const std::string negative_supply =
    R"({"sources": {"preset": "Speziell", "U_q": [[230, 0], [230, 120], [230, -120]]}})";

TEST(CalcSequence, MembersFollowTheTableInTheirLayout)
{
    const json out = run_json("{}");
    const std::vector<std::string> top = keys_of(out);
    ASSERT_GE(top.size(), 2U);
    // Compares the tail of the member list, so members added before "table" leave this check
    // alone, while one added after "band" breaks it.
    EXPECT_EQ(std::vector<std::string>(top.end() - 4, top.end()),
              (std::vector<std::string>{"table", "sequence", "line_voltages", "band"}));

    const json &sequence = out.at("sequence");
    EXPECT_EQ(keys_of(sequence), (std::vector<std::string>{"A", "B", "currents"}));
    for (const char *consumer : {"A", "B"}) {
        EXPECT_EQ(keys_of(sequence.at(consumer)),
                  (std::vector<std::string>{"pos", "neg", "zero", "unbalance_percent",
                                            "line_voltage_deviation_percent", "load"}));
        EXPECT_EQ(keys_of(sequence.at(consumer).at("load")),
                  (std::vector<std::string>{"pos", "neg", "zero", "unbalance_percent",
                                            "zero_unbalance_percent"}));
        // One entry for each of the three branches. The start-up values leave all of them inside
        // the band.
        EXPECT_EQ(out.at("band").at(consumer), json::array({"ok", "ok", "ok"}));
        EXPECT_EQ(keys_of(sequence.at(consumer).at("pos")),
                  (std::vector<std::string>{"re", "im", "abs", "deg"}));
        EXPECT_EQ(keys_of(out.at("line_voltages").at(consumer)),
                  (std::vector<std::string>{"U_12", "U_23", "U_31"}));
    }
    EXPECT_EQ(keys_of(sequence.at("currents")),
              (std::vector<std::string>{"pos", "neg", "zero", "unbalance_percent"}));
}

TEST(CalcSequence, StartUpIsBalanced)
{
    const json out = run_json("{}");
    // The difference of two 230 V phasors 120 degrees apart is 230 * sqrt(3), about 398.4 V. U_12
    // leads U_1 by 30 degrees, and the other two follow at steps of -120 degrees: -90 and,
    // wrapped, 150.
    const double line = 230 * std::numbers::sqrt3;
    for (const char *consumer : {"A", "B"}) {
        const json &s = out.at("sequence").at(consumer);
        expect_polar(s.at("pos"), 230, 0, consumer);
        expect_polar(s.at("neg"), 0, 0, consumer);
        expect_polar(s.at("zero"), 0, 0, consumer);
        EXPECT_NEAR(s.at("unbalance_percent").get<double>(), 0, 1e-9);
        EXPECT_NEAR(s.at("line_voltage_deviation_percent").get<double>(), 0, 1e-9);
        const json &lines = out.at("line_voltages").at(consumer);
        expect_polar(lines.at("U_12"), line, 30, consumer);
        expect_polar(lines.at("U_23"), line, -90, consumer);
        expect_polar(lines.at("U_31"), line, 150, consumer);
    }
    const json &currents = out.at("sequence").at("currents");
    // 0.46 A in phase with 230 V is what 500 ohm per phase would draw, so both consumers together
    // look like a balanced resistive load of that size.
    expect_polar(currents.at("pos"), 0.46, 0, "currents");
    EXPECT_NEAR(currents.at("unbalance_percent").get<double>(), 0, 1e-9);
}

TEST(CalcSequence, PercentagesAreNullWithoutPositiveSequence)
{
    const json out = run_json(negative_supply);
    for (const char *consumer : {"A", "B"}) {
        const json &s = out.at("sequence").at(consumer);
        // Shows that the supply really is a pure negative sequence, so the nulls below come from a
        // missing positive sequence and not from an unsolved circuit.
        expect_polar(s.at("neg"), 230, 0, consumer);
        // The percentage divides by the positive sequence. As that is 0 here, the member stays in
        // the answer but holds null instead of a huge or infinite number.
        EXPECT_TRUE(s.at("unbalance_percent").is_null()) << consumer;
        EXPECT_TRUE(s.at("line_voltage_deviation_percent").is_null()) << consumer;
    }
    EXPECT_TRUE(out.at("sequence").at("currents").at("unbalance_percent").is_null());
}

// The components of each answer against the node potentials and generator currents
// in the same answer, worked out here by their definitions.
TEST(CalcSequence, AgreesWithTheAnswersOwnPotentialsAndCurrents)
{
    // Between them the first two circuits give A and B one star and one delta each, with an opened
    // phase, an opened neutral and unequal line impedances, so no component is zero merely by
    // symmetry. The third covers the supply whose percentages are null.
    const std::string circuits[] = {
        R"({"line": {"conductors": 3, "opened": ["L1"]},
            "consumer_a": {"impedances": [[100, 50], [220, -80], [470, 0]]},
            "consumer_b": {"structure": "delta", "polar": [[400, 30], [200, -10], [300, 0]]}})",
        R"({"line": {"ideal": false, "Z_L1": [0.5, 0.25], "Z_L2": [0.75, 0.3],
                     "Z_L3": [1.2, -0.1], "Z_N": [0.4, 0.2], "opened": ["N"]},
            "sources": {"preset": "Speziell", "U_q": [[230, 0], [200, -100], [250, 130]]},
            "consumer_a": {"structure": "delta", "series_rl": [[100, 0.3], [50, 0], [270, 0.01]]},
            "consumer_b": {"capacitances": [2e-6, 5e-6, 1e-5]}})",
        negative_supply,
    };
    // The operator that turns a phasor by 120 degrees. Multiplying phase 2 by a and phase 3 by a*a
    // brings a positive sequence into line with phase 1, so it adds up while the other two
    // sequences cancel.
    const C a = std::polar(1.0, 2 * std::numbers::pi / 3);
    // Takes three phasors in phase order and holds the answer's components against them. Swapping
    // two arguments would exchange the positive and negative sequence.
    const auto check = [&](const json &s, C x1, C x2, C x3, const std::string &what) {
        // Tolerances grow with the largest phasor, so one lambda serves volts and amperes. At
        // least one phasor must be nonzero: with a scale of 0 even an exact match would fail, as 0
        // is not less than 0.
        const double scale = std::max({std::abs(x1), std::abs(x2), std::abs(x3)});
        const C zero = (x1 + x2 + x3) / 3.0;
        const C pos = (x1 + a * x2 + a * a * x3) / 3.0;
        const C neg = (x1 + a * a * x2 + a * x3) / 3.0;
        EXPECT_LT(std::abs(rect_of(s.at("zero")) - zero), 1e-9 * scale) << what;
        EXPECT_LT(std::abs(rect_of(s.at("pos")) - pos), 1e-9 * scale) << what;
        EXPECT_LT(std::abs(rect_of(s.at("neg")) - neg), 1e-9 * scale) << what;
        // With next to no positive sequence the ratio is rounding noise or null, and get<double>()
        // would throw on null. The negative supply takes this way out.
        if (std::abs(pos) > 1e-3 * scale) {
            EXPECT_NEAR(s.at("unbalance_percent").get<double>(),
                        100 * std::abs(neg) / std::abs(pos), 1e-6)
                << what;
        }
    };
    for (const std::string &circuit : circuits) {
        SCOPED_TRACE(circuit);
        const json out = run_json(circuit);
        const json &V = out.at("node_potentials");
        const auto potential = [&](int node) {
            return C{V.at(node).at(0).get<double>(), V.at(node).at(1).get<double>()};
        };
        const json input = json::parse(circuit);
        // Each consumer has four nodes in a row: terminals 4 to 6 and star point 7 for A,
        // terminals 8 to 10 and star point 11 for B.
        for (const auto &[consumer, first] : {std::pair{"A", 4}, std::pair{"B", 8}}) {
            const C v1 = potential(first);
            const C v2 = potential(first + 1);
            const C v3 = potential(first + 2);
            check(out.at("sequence").at(consumer), v1, v2, v3, consumer);
            // The load's own branch voltages: from its star point (node 7 or 11), or
            // line-to-line across a delta.
            const std::string key = std::string("consumer_") + (consumer[0] == 'A' ? "a" : "b");
            // A consumer that is left out, or that names no structure, counts as a star, so the
            // expected branch voltages follow the calculator's default.
            const bool star = !input.contains(key) || !input.at(key).contains("structure") ||
                              input.at(key).at("structure") != "delta";
            // Read for a delta too, although its value is then not used, so the answer has to list
            // this node for either structure.
            const C star_point = potential(first + 3);
            const json &load = out.at("sequence").at(consumer).at("load");
            if (star) {
                check(load, v1 - star_point, v2 - star_point, v3 - star_point,
                      std::string(consumer) + " load");
            } else {
                check(load, v1 - v2, v2 - v3, v3 - v1, std::string(consumer) + " load");
                // The three differences around a delta sum to zero whatever the terminals do, so
                // its branches can have no zero sequence.
                EXPECT_LT(load.at("zero").at("abs").get<double>(), 1e-9);
            }
            if (!load.at("unbalance_percent").is_null()) {
                EXPECT_NEAR(load.at("zero_unbalance_percent").get<double>(),
                            100 * load.at("zero").at("abs").get<double>() /
                                load.at("pos").at("abs").get<double>(),
                            1e-9);
            }
            // Each branch against the band, in branch order.
            const std::array<C, 3> branch =
                star ? std::array{v1 - star_point, v2 - star_point, v3 - star_point}
                     : std::array{v1 - v2, v2 - v3, v3 - v1};
            for (std::size_t k = 0; k < 3; ++k) {
                // 10 percent either side of 230 V for a star and of 400 V for a delta. The limits
                // themselves count as "ok": 207 V passes, 206.9 V is "low".
                const double low = star ? 207 : 360;
                const double high = star ? 253 : 440;
                const double u = std::abs(branch[k]);
                EXPECT_EQ(out.at("band").at(consumer).at(k),
                          u < low ? "low" : u > high ? "high" : "ok")
                    << consumer << k;
            }
            // Line voltages are terminal differences for both structures. For a delta they are the
            // same three values as its branch voltages.
            const json &lines = out.at("line_voltages").at(consumer);
            EXPECT_LT(std::abs(rect_of(lines.at("U_12")) - (v1 - v2)), 1e-9);
            EXPECT_LT(std::abs(rect_of(lines.at("U_23")) - (v2 - v3)), 1e-9);
            EXPECT_LT(std::abs(rect_of(lines.at("U_31")) - (v3 - v1)), 1e-9);
        }
        const json &r = out.at("results");
        check(out.at("sequence").at("currents"), rect_of(r.at("I_1")), rect_of(r.at("I_2")),
              rect_of(r.at("I_3")), "currents");
    }
}

// The new members are listed like the others, and need no painting.
TEST(CalcSequence, FieldsListTheNewMembers)
{
    // The opened L2 makes the answer unsymmetrical, so the compared members hold more than the
    // balanced values. The text is a single line because the --batch cases send it as one line of
    // input.
    const std::string circuit = R"({"line": {"conductors": 3, "opened": ["L2"]}})";
    const json full = run_json(circuit);
    const struct {
        const char *arguments;
        std::vector<std::string> members;
    } cases[] = {
        {"--json --fields sequence", {"sequence"}},
        {"--json --fields line_voltages,results", {"results", "line_voltages"}},
        {"--batch --fields=line_voltages,sequence,table", {"table", "sequence", "line_voltages"}},
        {"--json --fields band,refused", {"refused", "band"}},
        {"--batch --fields=band,line_voltages", {"line_voltages", "band"}},
    };
    for (const auto &c : cases) {
        // Comparing ordered_json objects also compares the order of their members. The lists in
        // cases are thus in the order of the full answer, not of the request: asking for
        // line_voltages,results gives results first.
        const json answer = run_json(circuit + "\n", c.arguments);
        json expected = json::object();
        for (const std::string &member : c.members)
            expected[member] = full.at(member);
        EXPECT_EQ(answer, expected) << c.arguments;
    }
    // A name that is nearly right is refused as a whole, with status 2 and nothing on stdout.
    const CalcRun unknown = run_calc("--json --fields sequences", "{}");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
}

// The case to look at: N opened, B a star of 20, 200 and 200 ohm. B's star point
// runs 172.5 V towards L1: its terminals see the sources, its branches a zero
// sequence of 172.5 V, U_Z1B 57.5 V and U_Z2B, U_Z3B 350 V. --select gives the
// numbers --json writes.
TEST(CalcSequence, ABrokenNeutralPushesTwoOfBsBranchesHigh)
{
    // The star point follows from the branch conductances: (230/20 - 230/200) / (1/20 + 2/200) =
    // 10.35 / 0.06 = 172.5 V, since the sources of phases 2 and 3 add up to -230 V.
    const std::string circuit =
        R"({"line": {"opened": ["N"]}, "consumer_b": {"impedances": [[20, 0], [200, 0], [200, 0]]}})";
    const json out = run_json(circuit);
    // Two-element lists that start with a string become object members, while the inner lists of
    // three strings stay arrays. 57.5 V lies below 207 V and 350 V above 253 V, hence low, high,
    // high.
    EXPECT_EQ(out.at("band"), json({{"A", {"ok", "ok", "ok"}}, {"B", {"low", "high", "high"}}}));
    const json &b = out.at("sequence").at("B");
    // The shifted star point does not show at the terminals, nor in the load's negative sequence,
    // because a shift common to all three branches is pure zero sequence. It appears in
    // zero_unbalance_percent alone: 172.5 / 230 = 75 percent.
    EXPECT_NEAR(b.at("unbalance_percent").get<double>(), 0, 1e-6);
    expect_polar(b.at("load").at("pos"), 230, 0, "pos");
    EXPECT_NEAR(b.at("load").at("zero").at("abs").get<double>(), 172.5, 1e-6);
    EXPECT_NEAR(b.at("load").at("unbalance_percent").get<double>(), 0, 1e-6);
    EXPECT_NEAR(b.at("load").at("zero_unbalance_percent").get<double>(), 75, 1e-6);

    const std::vector<std::string> names{"sequence.B.load.pos.abs",
                                         "sequence.B.load.zero.deg",
                                         "sequence.A.load.neg.re",
                                         "sequence.B.load.unbalance_percent",
                                         "sequence.B.load.zero_unbalance_percent",
                                         "sequence.A.load.zero_unbalance_percent"};
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "" : ",") + name;
    const json selected = run_json(circuit, "--json --select " + list);
    // The selected answer is flat: each full dotted name is one key, in the order asked for. The
    // ASSERT guards the lookups by name below.
    ASSERT_EQ(keys_of(selected), names);
    for (const std::string &name : names) {
        // "sequence.B.load.pos.abs" -> /sequence/B/load/pos/abs
        std::string pointer = "/" + name;
        std::ranges::replace(pointer, '.', '/');
        // Compared without a tolerance, since both runs must write the very same number.
        EXPECT_EQ(selected.at(name), out.at(json::json_pointer(pointer))) << name;
    }
}

// While a consumer is refused nothing is solved: no band either.
TEST(CalcSequence, ARefusedConsumerHasNoBand)
{
    // 0.0005 ohm is what gets A refused. With --allow-refused the run still ends with status 0 and
    // an empty stderr, which run_json checks.
    const std::string refused = R"({"line": {"conductors": 3},
        "consumer_a": {"impedances": [[0.0005, 0], [100, 0], [100, 0]]}})";
    const json out = run_json(refused, "--json --allow-refused");
    // at() throws on a missing member, so both must be present and null rather than left out.
    EXPECT_TRUE(out.at("band").is_null());
    EXPECT_TRUE(out.at("sequence").is_null());
}

} // namespace
} // namespace kallistor::test
