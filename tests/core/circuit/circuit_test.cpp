/*
 * Checks what a default-built Circuit holds, what start_up_circuit and reset_consumer_values
 * write, and how the small helpers choose a structure, name a branch and tell outer conductors
 * from the rest. Each consumer keeps star and delta impedances side by side, and its star flag
 * decides which set Z() hands out. The tests build their own objects, so they share no state and
 * can run in any order.
 */
#include "circuit/circuit.h"
#include "circuit/network_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace kallistor {
namespace {

void expect_complex(const Complex &z, Real re, Real im)
{
    EXPECT_EQ(z.re, re);
    EXPECT_EQ(z.im, im);
}

void expect_polar(const Polar &p, Real abs, Real deg)
{
    EXPECT_EQ(p.abs, abs);
    EXPECT_EQ(p.deg, deg);
}

// A circuit that was never given the start-up values has no sources and no
// impedances, yet neither consumer holds a calculation back.
TEST(Circuit, FreshCircuitIsZeroedButBothConsumersCountAsEntered)
{
    const Circuit circuit;
    EXPECT_TRUE(circuit[ConsumerId::A].entered);
    EXPECT_TRUE(circuit[ConsumerId::B].entered);
    EXPECT_TRUE(circuit.both_entered());
    expect_polar(circuit.U_q1, 0, 0);
    expect_complex(circuit[ConsumerId::A].star_Z[0], 0, 0);
    expect_complex(circuit[ConsumerId::B].delta_Z[2], 0, 0);
    EXPECT_EQ(circuit[ConsumerId::A].entries[star_structure].cos_phi, 0);
}

TEST(Circuit, StartUpDescribesTwoStarsOfOneKiloOhmOnAnIdealFourWireLine)
{
    const Circuit circuit = start_up_circuit();
    EXPECT_EQ(circuit.preset, SourcePreset::volts_230);
    expect_polar(circuit.U_q1, 230, 0);
    expect_polar(circuit.U_q2, 230, -120);
    expect_polar(circuit.U_q3, 230, -240); // +120 only once the preset sets the fields up
    EXPECT_TRUE(circuit.ideal_line);
    EXPECT_FALSE(circuit.three_wire);
    for (const Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N})
        expect_complex(*z, 0, 0);
    EXPECT_EQ(circuit.opened, OpenedConductors{});
    EXPECT_TRUE(circuit.display_polar);

    for (const ConsumerId id : consumer_ids) {
        SCOPED_TRACE(facts_of(id).letter);
        const Consumer &consumer = circuit[id];
        EXPECT_TRUE(consumer.star);
        EXPECT_TRUE(consumer.entered);
        EXPECT_EQ(consumer.kind, 0);
        EXPECT_FALSE(consumer.converted);
        for (int k = 0; k < 3; ++k) {
            expect_complex(consumer.star_Z[k], 1000, 0);
            expect_complex(consumer.delta_Z[k], 1000, 0);
        }
        EXPECT_EQ(consumer.entries[delta_structure].cos_phi, 0.8L);
    }
    // The expected value is 2 * pi * 50, and the tolerance only covers the digits cut off here.
    EXPECT_NEAR(static_cast<double>(angular_frequency), 314.159265, 1e-6);
}

TEST(Circuit, ResetRestoresBothStructuresButLeavesTheCapacitances)
{
    Consumer consumer;
    consumer.star_Z = {Complex{1, 2}, Complex{3, 4}, Complex{5, 6}};
    consumer.delta_Z[1] = {-7, 8};
    for (ConsumerEntries &e : consumer.entries) {
        // The initialiser relies on the field order: the third array lands in C, which the checks
        // after the reset depend on. Both structures get values unlike the defaults, so that
        // resetting just one of them would show.
        e = {{1, 2, 3}, {0.1L, 0.2L, 0.3L}, {4e-6L, 5e-6L, 6e-6L}, 1, 2, 0.5L, 0.6L};
    }

    reset_consumer_values(consumer);

    for (int k = 0; k < 3; ++k) {
        expect_complex(consumer.star_Z[k], 1000, 0);
        expect_complex(consumer.delta_Z[k], 1000, 0);
    }
    for (const ConsumerEntries &e : consumer.entries) {
        EXPECT_EQ(e.Rs, (std::array<Real, 3>{1000, 1000, 1000}));
        EXPECT_EQ(e.Ls, (std::array<Real, 3>{0, 0, 0}));
        // The reset must leave C alone: 4e-6 stays, while in the same entry Rs goes from 1 back to
        // 1000 and Ls from 0.1 back to 0.
        EXPECT_EQ(e.C, (std::array<Real, 3>{4e-6L, 5e-6L, 6e-6L}));
        EXPECT_EQ(e.P_el, 10);
        EXPECT_EQ(e.P_mech, 10);
        EXPECT_EQ(e.cos_phi, 0.8L);
        EXPECT_EQ(e.eta, 0.9L);
    }
}

TEST(Circuit, TheStructureInUseDecidesWhichImpedancesAConsumerShows)
{
    Circuit circuit = start_up_circuit();
    Consumer &b = circuit[ConsumerId::B];
    b.star_Z[0] = {1, 0};
    b.delta_Z[0] = {2, 0};
    EXPECT_EQ(b.structure(), star_structure);
    EXPECT_EQ(b.Z()[0].re, 1);
    b.star = false;
    EXPECT_EQ(b.structure(), delta_structure);
    EXPECT_EQ(b.Z()[0].re, 2);
    // Z() has to return the stored array by reference. With a returned copy this line would still
    // compile, but the 3 would be lost and delta_Z[1] would stay at 1000.
    b.Z()[1] = {3, 0};
    EXPECT_EQ(b.delta_Z[1].re, 3);
    EXPECT_EQ(circuit[ConsumerId::A].delta_Z[1].re, 1000); // the other consumer is separate
}

TEST(Circuit, BranchLabelsNameTheBranchOfTheStructureAndTheConsumer)
{
    // k counts from zero. A star branch is named k + 1, so k = 2 gives 3; a delta branch is named
    // by its two conductors, so k = 2 wraps round to 31. The prefix goes in front unchanged, with
    // no separator added.
    const struct {
        std::string_view prefix;
        ConsumerId id;
        bool star;
        int k;
        std::string_view label;
    } cases[] = {
        {"Z_", ConsumerId::A, true, 0, "Z_1A"},     {"Z_", ConsumerId::B, false, 1, "Z_23B"},
        {"I_", ConsumerId::A, false, 2, "I_31A"},   {"Y_", ConsumerId::B, true, 2, "Y_3B"},
        {"S_Z", ConsumerId::A, false, 0, "S_Z12A"}, {"", ConsumerId::B, true, 1, "2B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(branch_label(c.prefix, c.id, c.star, c.k), c.label);
}

TEST(Circuit, OnlyTheThreeOuterConductorsCountAsOuter)
{
    // The initialisers stand for L1, L2, L3 and N in that order, while outer() counts from 1.
    // Numbers outside 1 to 3 must answer false rather than read a neighbouring flag.
    const OpenedConductors opened{true, false, true, true};
    EXPECT_TRUE(opened.outer(1));
    EXPECT_FALSE(opened.outer(2));
    EXPECT_TRUE(opened.outer(3));
    EXPECT_FALSE(opened.outer(0));
    EXPECT_FALSE(opened.outer(4)); // N is opened, but it is no outer conductor
}

} // namespace
} // namespace kallistor
