/*
 * Pins two starting points of the circuit state: a newly built object, which holds zeros while
 * both consumers count as entered, and the same object once assign_start_values has run.
 */
#include "circuit/circuit_state.h"

#include <gtest/gtest.h>

namespace kallistor {
namespace {

TEST(CircuitState, FreshStateIsZeroedButBothConsumersCountAsEntered)
{
    const CircuitState state;
    EXPECT_TRUE(state.consumer_a_entered);
    EXPECT_TRUE(state.consumer_b_entered);
    EXPECT_FALSE(state.consumer_a_star);
    EXPECT_EQ(state.U_q1.abs, 0);
    EXPECT_EQ(state.frequency, 0);
}

TEST(CircuitState, StartValuesDescribeTwoStarsOfOneKiloOhmOnAnIdealFourWireLine)
{
    CircuitState state;
    assign_start_values(state);
    EXPECT_TRUE(state.consumer_a_star && state.consumer_b_star);
    EXPECT_TRUE(state.ideal_line);
    EXPECT_FALSE(state.three_wire);
    EXPECT_EQ(state.U_q3.deg, -240);
    // The member tables hold pointers to members, so one loop serves both consumers. -> and []
    // bind tighter than .*, so the pointer for branch k is picked first and then applied to state.
    for (const ConsumerMembers *consumer : {&consumer_a_members, &consumer_b_members}) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((state.*consumer->star_Z[k]).re, 1000);
            EXPECT_EQ((state.*consumer->delta_Z[k]).abs, 1000);
        }
        EXPECT_EQ((state.*consumer->entries)[delta_structure].cos_phi, 0.8L);
    }
    EXPECT_EQ(state.entry_start_values[5][4], 0.8L);
    EXPECT_NEAR(static_cast<double>(state.omega), 314.159265, 1e-6);
}

} // namespace
} // namespace kallistor
