/*
 * Checks the netlist text made from solved circuits and compares the solver with ngspice. The text
 * tests solve a circuit from empty_solution() and look for the lines that netlist_elements()
 * should or should not write. The NgspiceOracle fixture writes many solved circuits into one deck,
 * runs ngspice on it and reads the node potentials back in the same order. Its test compares them
 * with the solver's own potentials and is skipped where ngspice is not installed.
 */
#include "network/netlist.h"
#include "network/physical_network.h"

#include "circuit/complex_ops.h"
#include "network_setup.h"
#include "ngspice_output.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kallistor {
namespace {

using test::lines_of;
using test::start_up;

TEST(Netlist, StartUpNetworkIsSourcesShortsAndStarResistors)
{
    Circuit circuit = start_up();
    // Opening L3 removes the line VAB3_, but node 10 still reaches the rest through R3B_, so no
    // resistor to ground is added.
    circuit.opened.L3 = true;
    const Solution solution = solve(circuit, empty_solution());
    // Node 0 is ground, 1 to 3 are the sources, 4 to 6 the terminals of A and 7 its star point, 8
    // to 10 the terminals of B and 11 its star point. A closed connection is written as a voltage
    // source of zero volts.
    const std::vector<std::string> expected = {
        "Vq1_ 1 0 DC 0 AC 230 0",
        "Vq2_ 2 0 DC 0 AC 230 -120",
        "Vq3_ 3 0 DC 0 AC 230 120",
        "VN_ 0 7 DC 0 AC 0",
        "VL1_ 1 4 DC 0 AC 0",
        "VL2_ 2 5 DC 0 AC 0",
        "VL3_ 3 6 DC 0 AC 0",
        "R1A_ 4 7 1000",
        "R2A_ 5 7 1000",
        "R3A_ 6 7 1000",
        "VAB1_ 4 8 DC 0 AC 0",
        "VAB2_ 5 9 DC 0 AC 0",
        "VABN_ 7 11 DC 0 AC 0",
        "R1B_ 8 11 1000",
        "R2B_ 9 11 1000",
        "R3B_ 10 11 1000",
    };
    const std::vector<std::string> actual = lines_of(netlist_elements(solution, ""));
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(actual.size(), expected.size()) << netlist_elements(solution, "");
    // The first 20 characters of a source line, such as "Vq2_ 2 0 DC 0 AC 230", hold everything
    // but the phase.
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Source phases pass through to_polar and may carry the last bit of rounding.
        if (k < 3)
            EXPECT_EQ(actual[k].substr(0, 20), expected[k].substr(0, 20));
        else
            EXPECT_EQ(actual[k], expected[k]);
    }
}

TEST(Netlist, ReactiveBranchesBecomeResistorInSeriesWithInductorOrCapacitor)
{
    Circuit circuit = start_up();
    Consumer &a = circuit[ConsumerId::A];
    a.star = false;
    a.delta_Z = {Complex{0, 100},   // pure inductance: no resistor at all
                 Complex{30, -40},  // resistor and capacitor
                 Complex{0, -100}}; // pure capacitance
    circuit.three_wire = true;
    // The p ends up behind the element names and in front of the node numbers, as in L12A_p and
    // p4.
    const std::string text = netlist_elements(solve(circuit, empty_solution()), "p");
    // At 50 Hz omega is about 314.16, so j100 becomes 100 / 314.16 = 0.318 H, -j40 becomes 1 / (40
    // * 314.16) = 79.6 microfarad and -j100 becomes 31.8 microfarad.
    const double omega = 2 * 3.14159265358979323846 * 50;
    // Reads the last field of the element's line as its value. ASSERT cannot be used in a function
    // that returns a value, so a missing element is reported and then answered with 0 before
    // substr could throw.
    const auto value_of = [&](const std::string &element) {
        const std::size_t at = text.find(element + " ");
        EXPECT_NE(at, std::string::npos) << element << "\n" << text;
        if (at == std::string::npos)
            return 0.0;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        return std::stod(line.substr(line.rfind(' ') + 1));
    };
    EXPECT_EQ(text.find("R12A_p "), std::string::npos);
    EXPECT_NE(text.find("L12A_p p4 p5 "), std::string::npos) << text;
    EXPECT_NEAR(value_of("L12A_p"), 100 / omega, 1e-15);
    // Two parts in series need a node between them, here pm23A; a pure inductance or capacitance
    // goes straight from terminal to terminal.
    EXPECT_NE(text.find("R23A_p p5 pm23A 30"), std::string::npos) << text;
    EXPECT_NE(text.find("C23A_p pm23A p6 "), std::string::npos) << text;
    // Scaled to microfarad, so the tolerance of 1e-9 stands for 1e-15 F.
    EXPECT_NEAR(value_of("C23A_p") * 1e6, 1e6 / (40 * omega), 1e-9);
    EXPECT_NEAR(value_of("C31A_p") * 1e6, 1e6 / (100 * omega), 1e-9);
    EXPECT_EQ(text.find("RN_p"), std::string::npos) << "an absent conductor is left out";
    EXPECT_EQ(text.find("Rfloat"), std::string::npos) << "every node reaches the sources";
    // Without its first letter, R1A_p and the following space give "1A_p ", while L12A_p gives
    // "12A_p", so the delta branches do not match.
    for (const std::string &line : lines_of(text))
        for (const char *star_branch : {"1A_p ", "2A_p ", "3A_p "})
            EXPECT_NE(line.substr(1, 5), star_branch) << "unused star branches are left out";
}

TEST(Netlist, APartNoSourceReachesIsTiedToGroundOnce)
{
    // Consumer B in delta behind three opened conductors: its terminals are one
    // floating part, its unused star point another.
    Circuit circuit = start_up();
    circuit[ConsumerId::B].star = false;
    circuit.opened = {true, true, true, false};
    const std::string text = netlist_elements(solve(circuit, empty_solution()), "");
    // The delta joins nodes 8, 9 and 10, so one resistor at node 8 serves all three; node 11
    // stands alone and needs its own. SPICE needs a path to ground from each node, and 1e12 Ohm
    // gives it one with next to no current.
    EXPECT_NE(text.find("Rfloat0_ 8 0 1e12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Rfloat1_ 11 0 1e12\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Rfloat2"), std::string::npos) << text;
    EXPECT_EQ(text.find("AB1_"), std::string::npos) << "opened conductors are left out";
}

class NgspiceOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // After a skip the test body does not run but TearDown does; dir_ is still empty then, so
        // nothing is removed.
        if (std::system("command -v ngspice >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ngspice is not installed (./test.sh installs it); oracle test skipped";
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("kallistor-oracle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        // The deck, the log and the output stay after a failure, or when the variable is set, so
        // that the run can be looked into.
        if (!dir_.empty() && !HasFailure() && std::getenv("KALLISTOR_KEEP_ORACLE") == nullptr)
            std::filesystem::remove_all(dir_);
    }

    // Runs one deck of all circuits; an empty result when ngspice fails.
    std::vector<NodePotentials> simulate(const std::vector<Solution> &circuits)
    {
        const std::filesystem::path deck_path = dir_ / "networks.cir";
        const std::filesystem::path output_path = dir_ / "potentials.raw";
        // Output left from an earlier run must not pass for the result of this one.
        std::filesystem::remove(output_path);
        // The stream is a temporary and is closed at the end of this statement, so the deck is
        // complete before ngspice reads it.
        std::ofstream(deck_path) << netlist_deck(circuits, output_path.string());
        const std::string command = "ngspice -b '" + deck_path.string() + "' >'" +
                                    (dir_ / "ngspice.log").string() + "' 2>&1";
        if (std::system(command.c_str()) != 0)
            return {};
        return test::read_ngspice_potentials(output_path.string(), circuits.size());
    }

    // Stays empty until SetUp has found ngspice; TearDown relies on that.
    std::filesystem::path dir_;
};

TEST_F(NgspiceOracle, SolverAgreesWithAcAnalysisOfRandomNetworks)
{
    constexpr int circuit_count = 400;
    test::RandomCircuits random;
    std::vector<Circuit> circuits;
    std::vector<Solution> solutions;
    for (int i = 0; i < circuit_count; ++i) {
        circuits.push_back(random.next());
        solutions.push_back(solve(circuits.back(), empty_solution()));
        ASSERT_TRUE(solutions.back().messages.empty()) << "circuit " << i;
    }

    const std::vector<NodePotentials> spice = simulate(solutions);
    // An empty result means that ngspice failed. The test must stop here, because the loop below
    // indexes both lists with the same number.
    ASSERT_EQ(spice.size(), circuits.size()) << "ngspice failed, see " << dir_;

    // The worst deviation relative to the circuit's largest source magnitude, so that a
    // fault is reported once with its place instead of for every node. A part no source
    // reaches is tied to ground in the deck; only circuits without one compare.
    double worst = 0;
    int worst_circuit = -1;
    int worst_node = -1;
    int compared = 0;
    for (int i = 0; i < circuit_count; ++i) {
        if (network_structure(solutions[i].admittances).floating_part_count > 0)
            continue;
        ++compared;
        const Circuit &circuit = circuits[i];
        const NodePotentials &V = solutions[i].node_potential;
        const double largest =
            static_cast<double>(std::max({circuit.U_q1.abs, circuit.U_q2.abs, circuit.U_q3.abs}));
        // Starts at 1, since node 0 is the ground that the other potentials refer to.
        for (int k = 1; k < node_count; ++k) {
            // The larger of the two deviations, in the real and the imaginary part, relative to
            // the largest source. With 230 V the limit of 1e-9 allows 0.23 microvolt.
            const double deviation =
                std::max(std::fabs(static_cast<double>(V[k].re - spice[i][k].re)),
                         std::fabs(static_cast<double>(V[k].im - spice[i][k].im))) /
                largest;
            if (!(deviation <= worst)) {
                worst = deviation;
                worst_circuit = i;
                worst_node = k;
            }
        }
    }
    std::ostringstream worst_text;
    worst_text << worst;
    RecordProperty("worst_relative_deviation", worst_text.str());
    // More than 133 of the 400 circuits must have been compared, so the test cannot pass by
    // leaving nearly all of them out.
    EXPECT_GT(compared, circuit_count / 3);
    // worst_circuit stays -1 when no node deviates at all, so it is tested before it is used as an
    // index.
    EXPECT_LE(worst, 1e-9) << "circuit " << worst_circuit << " node " << worst_node << ":\n"
                           << (worst_circuit >= 0 ? netlist_elements(solutions[worst_circuit], "")
                                                  : "");
}

} // namespace
} // namespace kallistor
