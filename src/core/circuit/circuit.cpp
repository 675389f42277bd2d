/*
 * Builds the start-up circuit, resets a consumer's values and composes branch labels. The start-up
 * circuit takes its consumer values from the same reset that a structure switch uses, so both
 * begin from identical numbers.
 */
#include "circuit/circuit.h"

#include "circuit/network_facts.h"

namespace kallistor {

namespace {

void reset_entries(ConsumerEntries &entries)
{
    entries.Rs = {1000, 1000, 1000};
    entries.Ls = {0, 0, 0};
    entries.P_el = 10;
    entries.P_mech = 10;
    entries.cos_phi = 0.8L;
    entries.eta = 0.9L;
}

} // namespace

std::string branch_label(std::string_view prefix, ConsumerId id, bool star, int k)
{
    std::string label(prefix);
    label += branch_name(star, k);
    label += facts_of(id).letter;
    return label;
}

// Leaves star, kind, entered and converted alone; the caller sets those flags itself.
void reset_consumer_values(Consumer &consumer)
{
    consumer.star_Z.fill(reset_impedance);
    consumer.delta_Z.fill(reset_impedance);
    for (ConsumerEntries &entries : consumer.entries)
        reset_entries(entries);
    // Kind 0 marks the impedances as coming from no conversion, so converted_star can keep its old
    // value.
    consumer.converted_kind = 0;
    consumer.converted_values = {};
}

Circuit start_up_circuit()
{
    Circuit circuit;
    circuit.preset = SourcePreset::volts_230;
    circuit.U_q1 = {230, 0};
    circuit.U_q2 = {230, -120};
    circuit.U_q3 = {230, -240}; // the 230 V preset's set-up rewrites it as +120
    circuit.three_wire = false;
    circuit.ideal_line = true;
    circuit.display_polar = true;
    for (Consumer &consumer : circuit.consumers) {
        consumer.star = true;
        consumer.entered = true;
        consumer.kind = 0;
        consumer.converted = false;
        reset_consumer_values(consumer);
    }
    return circuit;
}

} // namespace kallistor
