/*
 * Checks what a text typed into a field of the window does: how it is read as a number, held
 * against the field's range, stored in the right member and answered with a message, a field text
 * or requests for follow-up work. Desk bundles the Circuit and EntrySessions that commit_edit and
 * start_entry work on, and its inputs() snapshot shows whether a refused or ignored edit left the
 * state alone. Entry fields need a start_entry of their kind first, or their edits are ignored.
 * The last tests carry the edits on into the conversion, once through a whole Calculator with a
 * recalculation in between.
 */
#include "calculator.h"
#include "circuit/number_text.h"
#include "entry/conversion.h"
#include "entry/entry_fields.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {
namespace {

const std::string blanks_23(23, ' ');

// Builds the message that a range refusal must carry. The text is passed the way the message
// quotes it, with points for commas: for a typed 600,5 the caller gives 600.5. The carriage return
// starts the second line, which the blanks indent.
std::string range_message(std::string_view text, std::string_view lower, std::string_view upper)
{
    return "Ihre Eingabe   " + std::string{text} +
           "   liegt ausserhalb des zulässigen Wertebereiches!\r" + blanks_23 + std::string{lower} +
           " <= Zahl <= " + std::string{upper};
}

// The third character names the consumer, so E_b4_1 gives B. Everything else gives A, including
// E_u1, which belongs to neither. The name must have at least three characters.
ConsumerId consumer_of(std::string_view field)
{
    return field[2] == 'b' ? ConsumerId::B : ConsumerId::A;
}

// A window's worth of state: the circuit at its start-up values and no entry running.
struct Desk {
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;

    CommitResult commit(std::string_view field, std::string_view text)
    {
        return commit_edit(circuit, sessions, field, text);
    }
    void start(ConsumerId consumer, int kind) { start_entry(circuit, sessions, consumer, kind); }

    // Every input value a commit could touch, flattened.
    [[nodiscard]] std::vector<Real> inputs() const
    {
        // The order is fixed, so two snapshots can be compared as whole vectors. Besides the
        // numbers it takes in the entered flags, the chosen kinds and the running entries with
        // their polar values. An input member added to the circuit has to be added here too, or
        // the tests for unchanged state will not notice writes to it.
        std::vector<Real> v;
        for (const Polar *p : {&circuit.U_q1, &circuit.U_q2, &circuit.U_q3})
            v.insert(v.end(), {p->abs, p->deg});
        for (const Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N})
            v.insert(v.end(), {z->re, z->im});
        for (const Consumer &c : circuit.consumers) {
            for (const auto *set : {&c.star_Z, &c.delta_Z})
                for (const Complex &z : *set)
                    v.insert(v.end(), {z.re, z.im});
            for (const ConsumerEntries &e : c.entries) {
                for (int i = 0; i < 3; ++i)
                    v.insert(v.end(), {e.Rs[i], e.Ls[i], e.C[i]});
                v.insert(v.end(), {e.P_el, e.P_mech, e.cos_phi, e.eta});
            }
            v.insert(v.end(), {Real(c.entered), Real(c.kind)});
        }
        for (const ConsumerEntrySession &s : sessions.consumer) {
            v.push_back(s.kind);
            for (const TypedPolar &p : s.polar)
                for (int i = 0; i < 3; ++i)
                    v.insert(v.end(), {p.Z_abs[i], p.Z_deg[i]});
        }
        return v;
    }
};

// The counts add up from the kinds: 6 + 6 + 6 + 3 + 2 + 3 = 26 entry fields per consumer. With the
// 12 equivalence fields, which store nothing, and the 14 for the sources, lines and neutral, that
// makes 78.
TEST(FieldTable, HoldsTheSeventyEightUniqueFieldsOfTheWindow)
{
    std::set<std::string_view> names;
    int entry_fields[2] = {0, 0};
    int unstored = 0;
    for (const FieldSpec &f : field_table()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        // Compares addresses: the lookup has to return the table's own element and not an equal
        // one, which would also reveal a name that finds a different row.
        EXPECT_EQ(find_field(f.name), &f);
        if (f.kind != 0)
            ++entry_fields[static_cast<int>(f.consumer)];
        if (f.quantity == FieldQuantity::none)
            ++unstored;
    }
    EXPECT_EQ(names.size(), 78u);
    EXPECT_EQ(entry_fields[0], 26);
    EXPECT_EQ(entry_fields[1], 26);
    EXPECT_EQ(unstored, 12);
    EXPECT_EQ(find_field("E_x1"), nullptr);
    EXPECT_EQ(find_field(""), nullptr);
}

// Each group: its fields, the bounds typed as text (both
// accepted), texts just outside them, and the bounds as the message shows them.
struct RangeGroup {
    std::vector<std::string_view> fields;
    std::string_view lower, upper, below, above, lower_text, upper_text;
};

// clang-format off
const std::vector<RangeGroup> range_groups{
    {{"E_u1", "E_u2", "E_u3"}, "0", "500", "-1e-30", "500.0000001", "0.00E+000", "5.00E+002"},
    {{"E_p1", "E_p2", "E_p3"}, "-360", "360", "-360.000001", "360.000001", "-3.60E+002", "3.60E+002"},
    {{"E_zl1re", "E_zl2re", "E_zl3re", "E_znre"}, "0", "1e10", "-1e-30", "1.0000001e10", "0.00E+000", "1.00E+010"},
    {{"E_zl1im", "E_zl2im", "E_zl3im", "E_znim"}, "-1e10", "1e10", "-1.0000001e10", "1.0000001e10", "-1.00E+010", "1.00E+010"},
    {{"E_a1_11", "E_a1_21", "E_a1_31", "E_b1_11", "E_b1_21", "E_b1_31"}, "0", "1e10", "-1e-30", "1.0000001e10", "0.00E+000", "1.00E+010"},
    {{"E_a1_12", "E_a1_22", "E_a1_32", "E_b1_12", "E_b1_22", "E_b1_32"}, "-1e10", "1e10", "-1.0000001e10", "1.0000001e10", "-1.00E+010", "1.00E+010"},
    {{"E_a2_11", "E_a2_21", "E_a2_31", "E_b2_11", "E_b2_21", "E_b2_31"}, "0", "1e10", "-1e-30", "1.0000001e10", "0.00E+000", "1.00E+010"},
    {{"E_a2_12", "E_a2_22", "E_a2_32", "E_b2_12", "E_b2_22", "E_b2_32"}, "-360", "360", "-360.000001", "360.000001", "-3.60E+002", "3.60E+002"},
    {{"E_a3_11", "E_a3_21", "E_a3_31"}, "0", "1e10", "-1e-30", "1.0000001e10", "0.00E+000", "1.00E+010"},
    {{"E_b3_11", "E_b3_21", "E_b3_31"}, "0", "1e7", "-1e-30", "10000000.001", "0.00E+000", "1.00E+007"},
    {{"E_a3_12", "E_a3_22", "E_a3_32", "E_b3_12", "E_b3_22", "E_b3_32"}, "0", "10000", "-1e-30", "10000.0001", "0.00E+000", "1.00E+004"},
    {{"E_a4_1", "E_a4_2", "E_a4_3", "E_b4_1", "E_b4_2", "E_b4_3"}, "1e-12", "100", "0.9999999e-12", "100.0001", "1.00E-012", "1.00E+002"},
    {{"E_a5_1", "E_b5_1"}, "1e-6", "1000", "0.9999999e-6", "1000.0001", "1.00E-006", "1.00E+003"},
    {{"E_a6_1", "E_b6_1"}, "1e-6", "1000", "0.9999999e-6", "1000.0001", "1.00E-006", "1.00E+003"},
    {{"E_a5_2", "E_b5_2", "E_a6_2", "E_b6_2", "E_a6_3", "E_b6_3"}, "0.1", "1", "0.0999999", "1.0000001", "1.00E-001", "1.00E+000"},
};
// clang-format on

TEST(FieldRanges, BoundsAreInclusiveAndValuesJustOutsideAreRefusedWithTheRangeMessage)
{
    // Counts the fields gone through, so that one missing from range_groups shows up at the end:
    // 78 in the table less the 12 that store nothing are 66.
    int checked = 0;
    for (const RangeGroup &g : range_groups) {
        for (std::string_view name : g.fields) {
            SCOPED_TRACE(std::string{name});
            Desk desk;
            // Dereferenced at once, so each name in range_groups must exist in the field table;
            // find_field returns nullptr for others.
            const FieldSpec &field = *find_field(name);
            if (field.kind != 0)
                desk.start(field.consumer, field.kind);
            // Source angles are brought into one turn when stored, so both of their bounds, -360
            // and 360, end up as 0 and cannot be compared with the typed number.
            const bool normalised = field.quantity == FieldQuantity::source_deg;

            for (std::string_view outside : {g.below, g.above}) {
                // Taken anew for each attempt and after the start, since the start itself writes
                // values.
                const std::vector<Real> before = desk.inputs();
                const CommitResult r = desk.commit(name, outside);
                EXPECT_EQ(r.status, CommitStatus::refused_range);
                EXPECT_EQ(r.message, range_message(outside, g.lower_text, g.upper_text));
                EXPECT_TRUE(r.field_text.empty());
                EXPECT_FALSE(r.clear_results || r.recalculate);
                EXPECT_EQ(desk.inputs(), before);
            }
            for (std::string_view bound : {g.lower, g.upper}) {
                const CommitResult r = desk.commit(name, bound);
                ASSERT_EQ(r.status, CommitStatus::stored) << r.message;
                const Real expected = normalised ? 0 : parse_number(bound).value;
                EXPECT_EQ(*stored_value(desk.circuit, desk.sessions, field), expected);
                // The field shows the value that was stored, not the text that was typed: 360 in
                // E_p1 comes back as the text of 0.
                EXPECT_EQ(r.field_text, format_number(expected));
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 66); // every field that stores a value
}

// Where a commit lands, read straight from the members (star, then delta).
struct Landing {
    // star is the structure both consumers are put into; read fetches the one member the edit must
    // reach, without going through stored_value, so that an error in that function cannot hide
    // here.
    std::string_view field;
    bool star;
    std::function<Real(const Desk &)> read;
};

TEST(FieldCommit, StoresIntoTheMemberOfTheConsumersCurrentStructure)
{
    constexpr ConsumerId A = ConsumerId::A;
    constexpr ConsumerId B = ConsumerId::B;
    // clang-format off
    const std::vector<Landing> landings{
        {"E_u2", true, [](const Desk &d) { return d.circuit.U_q2.abs; }},
        {"E_p3", true, [](const Desk &d) { return d.circuit.U_q3.deg; }},
        {"E_znre", true, [](const Desk &d) { return d.circuit.Z_N.re; }},
        {"E_zl2im", true, [](const Desk &d) { return d.circuit.Z_L2.im; }},
        {"E_a1_21", true, [](const Desk &d) { return d.circuit[A].star_Z[1].re; }},
        {"E_a1_32", false, [](const Desk &d) { return d.circuit[A].delta_Z[2].im; }},
        {"E_b1_11", false, [](const Desk &d) { return d.circuit[B].delta_Z[0].re; }},
        {"E_a2_31", true, [](const Desk &d) { return d.sessions[A].polar[star_structure].Z_abs[2]; }},
        {"E_b2_22", false, [](const Desk &d) { return d.sessions[B].polar[delta_structure].Z_deg[1]; }},
        {"E_a3_21", false, [](const Desk &d) { return d.circuit[A].entries[delta_structure].Rs[1]; }},
        {"E_b3_32", true, [](const Desk &d) { return d.circuit[B].entries[star_structure].Ls[2]; }},
        {"E_a4_3", false, [](const Desk &d) { return d.circuit[A].entries[delta_structure].C[2]; }},
        {"E_b5_1", true, [](const Desk &d) { return d.circuit[B].entries[star_structure].P_el; }},
        {"E_b5_2", false, [](const Desk &d) { return d.circuit[B].entries[delta_structure].cos_phi; }},
        {"E_a6_1", false, [](const Desk &d) { return d.circuit[A].entries[delta_structure].P_mech; }},
        {"E_a6_2", true, [](const Desk &d) { return d.circuit[A].entries[star_structure].cos_phi; }},
        {"E_b6_3", true, [](const Desk &d) { return d.circuit[B].entries[star_structure].eta; }},
    };
    // clang-format on
    for (const Landing &l : landings) {
        SCOPED_TRACE(std::string{l.field});
        Desk desk;
        // Set before the start, because the start writes its values into the structure that is
        // current then.
        desk.circuit[ConsumerId::A].star = desk.circuit[ConsumerId::B].star = l.star;
        const FieldSpec &field = *find_field(l.field);
        if (field.kind != 0)
            desk.start(field.consumer, field.kind);
        // 0.25 lies inside the range of all the fields listed, is no start value of theirs, and is
        // exact in binary, so the comparison below needs no tolerance and cannot pass on a value
        // left from the start.
        ASSERT_EQ(desk.commit(l.field, "0,25").status, CommitStatus::stored);
        EXPECT_EQ(l.read(desk), 0.25L);
    }
}

// -300 degrees at a source becomes -300 + 360 = 60, and the field shows 60 as well. The same text
// in an entry of kind 2 stays -300 in the session and on show.
TEST(FieldCommit, SourceAnglesAreStoredNormalisedAndConsumerAnglesAsTyped)
{
    Desk desk;
    CommitResult r = desk.commit("E_p1", "-300");
    EXPECT_EQ(desk.circuit.U_q1.deg, 60);
    EXPECT_EQ(r.field_text, "    60.0000");
    r = desk.commit("E_p2", "-360");
    EXPECT_EQ(desk.circuit.U_q2.deg, 0);

    desk.start(ConsumerId::A, 2);
    r = desk.commit("E_a2_12", "-300");
    EXPECT_EQ(desk.sessions[ConsumerId::A].polar[star_structure].Z_deg[0], -300);
    EXPECT_EQ(r.field_text, "  -300.0000");
}

// One text typed into one field, with the answer expected. quoted differs from text where a comma
// was typed, since the message shows the number with points.
struct ParseCase {
    std::string_view text;
    std::string_view field;
    CommitStatus status;
    std::string_view field_text; // when stored
    std::string_view quoted;     // the text the message quotes, when refused
};

// Reading and range check are separate steps, which 1e-5000 brings out: it underflows to 0, so
// E_u1 stores it, whereas the capacitance field refuses 0 as below its lower bound of 1e-12. At
// the other end 1e5000 has the form of a number but is too large to hold, and gets a message of
// its own.
TEST(FieldCommit, ReadsCommasAsPointsAndAcceptsOnlyTheNumberGrammar)
{
    using enum CommitStatus;
    // clang-format off
    const std::vector<ParseCase> cases{
        {"230", "E_u1", stored, "   230.0000", ""},
        {"1,5", "E_u1", stored, "     1.5000", ""},
        {",5", "E_u1", stored, "     0.5000", ""},
        {"   12", "E_u1", stored, "    12.0000", ""},
        {"+12", "E_u1", stored, "    12.0000", ""},
        {"1E3", "E_zl1re", stored, "  1000.0000", ""},
        {"1e3", "E_zl1re", stored, "  1000.0000", ""},
        {"2,5e+2", "E_zl1re", stored, "   250.0000", ""},
        {"5.", "E_u1", stored, "     5.0000", ""},
        {".", "E_u1", stored, "     0.0000", ""},
        {"-0", "E_u1", stored, "     0.0000", ""},
        {"1e-5000", "E_u1", stored, "     0.0000", ""},
        {"1e-9", "E_a4_1", stored, "1.000E-009", ""},
        {"0,05", "E_a4_1", stored, "5.000E-002", ""},
        {"1,000.5", "E_u1", refused_invalid, "", "1.000.5"},
        {"1,2,3", "E_u1", refused_invalid, "", "1.2.3"},
        {"", "E_u1", refused_invalid, "", ""},
        {"   ", "E_u1", refused_invalid, "", "   "},
        {"12 ", "E_u1", refused_invalid, "", "12 "},
        {"1e", "E_u1", refused_invalid, "", "1e"},
        {"abc", "E_u1", refused_invalid, "", "abc"},
        {"-", "E_u1", refused_invalid, "", "-"},
        {"+-1", "E_u1", refused_invalid, "", "+-1"},
        {"inf", "E_u1", refused_invalid, "", "inf"},
        {"nan", "E_u1", refused_invalid, "", "nan"},
        {"0x10", "E_u1", refused_invalid, "", "0x10"},
        {"1e5000", "E_u1", refused_too_large, "", "1e5000"},
        {"-1,5e5000", "E_zl1im", refused_too_large, "", "-1.5e5000"},
        {"1e-5000", "E_a4_1", refused_range, "", "1e-5000"},
        {"1e-5000", "E_a5_1", refused_range, "", "1e-5000"},
    };
    // clang-format on
    for (const ParseCase &c : cases) {
        SCOPED_TRACE("text \"" + std::string{c.text} + "\" in " + std::string{c.field});
        Desk desk;
        // E_a4_1 and E_a5_1 need a running entry of their own kind. The source and line fields in
        // the table do not depend on it, so kind 4 serves for them as well.
        desk.start(consumer_of(c.field), c.field == "E_a5_1" ? 5 : 4);
        const std::vector<Real> before = desk.inputs();
        const CommitResult r = desk.commit(c.field, c.text);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.field_text, c.field_text);
        const std::string quoted = "Ihre Eingabe   " + std::string{c.quoted};
        if (c.status == refused_invalid) {
            EXPECT_EQ(r.message, quoted + "\renthält unzulässige Zeichen!");
        } else if (c.status == refused_too_large) {
            EXPECT_EQ(r.message, quoted + "\rist keine zulässige Zahl!");
        } else if (c.status == refused_range) {
            // rfind with position 0 tests for a prefix. The bounds that follow in the message are
            // covered by the FieldRanges test.
            EXPECT_EQ(r.message.rfind(quoted + "   liegt", 0), 0u);
        }
        if (r.refused()) {
            EXPECT_EQ(desk.inputs(), before);
        }
    }
}

// The message is spelled out here instead of being built by range_message, so that a mistake in
// that helper cannot confirm itself. The voltage keeps its start-up value of 230.
TEST(FieldCommit, MessageForSixHundredVoltsMatchesTheWindowText)
{
    Desk desk;
    const CommitResult r = desk.commit("E_u1", "600");
    EXPECT_EQ(r.message, "Ihre Eingabe   600   liegt ausserhalb des zulässigen Wertebereiches!\r"
                         "                       0.00E+000 <= Zahl <= 5.00E+002");
    EXPECT_EQ(desk.circuit.U_q1.abs, 230);
}

// The two consumers have different upper bounds for the series resistance, 1e10 ohm for A and 1e7
// ohm for B, so 2e7 tells them apart. Both entries have to run, or the edits would be ignored
// instead of being judged. B keeps the start value of 1000.
TEST(FieldCommit, SeriesResistanceOfTwentyMegaOhmIsAcceptedForAButNotForB)
{
    Desk desk;
    desk.start(ConsumerId::A, 3);
    desk.start(ConsumerId::B, 3);
    EXPECT_EQ(desk.commit("E_a3_11", "2e7").status, CommitStatus::stored);
    const CommitResult b = desk.commit("E_b3_11", "2e7");
    EXPECT_EQ(b.status, CommitStatus::refused_range);
    EXPECT_EQ(b.message, range_message("2e7", "0.00E+000", "1.00E+007"));
    EXPECT_EQ(desk.circuit[ConsumerId::B].entries[star_structure].Rs[0], 1000);
}

// The entered flags of both consumers at the time of the edit, and the two follow-ups the commit
// must then report.
struct FollowUpCase {
    std::string_view field;
    bool a_entered, b_entered;
    bool clear_results, recalculate;
};

// Source, line and neutral fields clear the results whatever the flags are; fields of an entry do
// not clear them. A recalculation is asked for when both consumers are entered, in either group:
// E_b1_11 asks for one with both flags set and not with A alone.
TEST(FieldCommit, FollowUpsDependOnTheFieldGroupAndOnBothConsumersBeingEntered)
{
    // clang-format off
    const std::vector<FollowUpCase> cases{
        {"E_u1", true, true, true, true},      {"E_p2", true, false, true, false},
        {"E_u3", false, true, true, false},    {"E_p1", true, true, true, true},
        {"E_zl1re", true, true, true, true},   {"E_znim", true, false, true, false},
        {"E_zl3im", false, true, true, false}, {"E_b1_11", true, true, false, true},
        {"E_b1_11", true, false, false, false}, {"E_a4_1", false, true, false, false},
    };
    // clang-format on
    for (const FollowUpCase &c : cases) {
        SCOPED_TRACE(std::string{c.field});
        Desk desk;
        if (const FieldSpec &f = *find_field(c.field); f.kind != 0)
            desk.start(f.consumer, f.kind);
        // An entry is running and yet its consumer counts as entered, as after all
        // three outer conductors to consumer B were opened.
        desk.circuit[ConsumerId::A].entered = c.a_entered;
        // Both flags are set after the start, because starting an entry clears the flag of its
        // consumer and would undo them.
        desk.circuit[ConsumerId::B].entered = c.b_entered;
        const CommitResult r = desk.commit(c.field, "1");
        ASSERT_EQ(r.status, CommitStatus::stored);
        EXPECT_EQ(r.clear_results, c.clear_results);
        EXPECT_EQ(r.recalculate, c.recalculate);
    }
}

// The equivalence fields have names without a second underscore, such as E_a11 beside the entry
// field E_a1_11. Their text is still read, so 12a is refused, but a proper number has no member to
// go to and is answered with ignored, no text and no message.
TEST(FieldCommit, EquivalenceFieldsRefuseNonNumbersAndIgnoreNumbers)
{
    Desk desk;
    const std::vector<Real> before = desk.inputs();
    for (std::string_view name : {"E_a11", "E_a32", "E_b21", "E_b12"}) {
        const CommitResult ok = desk.commit(name, "12");
        EXPECT_EQ(ok.status, CommitStatus::ignored);
        EXPECT_TRUE(ok.field_text.empty() && ok.message.empty());
        EXPECT_FALSE(ok.clear_results || ok.recalculate);
        EXPECT_EQ(desk.commit(name, "12a").status, CommitStatus::refused_invalid);
    }
    EXPECT_EQ(desk.inputs(), before);
}

// An edit needs both the right kind and the right consumer. With kind 3 running for A, E_a1_11 has
// the wrong kind and E_b3_11 the wrong consumer, and both are ignored without a message.
TEST(FieldCommit, EntryFieldsStoreNothingWhileNoEntryOfTheirKindRuns)
{
    Desk desk;
    const std::vector<Real> before = desk.inputs();
    EXPECT_EQ(desk.commit("E_a1_11", "5").status, CommitStatus::ignored);
    desk.start(ConsumerId::A, 3);
    const std::vector<Real> started = desk.inputs();
    EXPECT_EQ(desk.commit("E_a1_11", "5").status, CommitStatus::ignored);
    EXPECT_EQ(desk.commit("E_b3_11", "5").status, CommitStatus::ignored);
    EXPECT_EQ(desk.inputs(), started);
    EXPECT_NE(started, before); // the start itself did write (entered, kind)
}

TEST(FieldCommit, WildTextsNeverCrashAndAlwaysGiveAConsistentResult)
{
    // Extremes of length and exponent, digits outside ASCII, bytes that are not UTF-8, control
    // characters and broken number forms. The text with an embedded NUL needs its length of 3
    // given, as it would otherwise end after the 1, and its literal is split so that the 2 is not
    // read as part of the octal escape.
    std::vector<std::string> texts{
        std::string(10000, '1'),
        "0." + std::string(10000, '0') + "1",
        "1e" + std::string(10000, '9'),
        "1e-" + std::string(10000, '9'),
        "-1e-99999999999999999999999999",
        "1e+99999999999999999999999999",
        std::string(10000, 'a'),
        std::string(10000, ','),
        std::string(10000, ' '),
        std::string(9999, ' ') + "5",
        "Ärger",
        "１２",
        "½",
        "٣",
        "\xff\xfe\xfd",
        std::string("1\0"
                    "2",
                    3),
        "\t12",
        "12\n",
        "1..2",
        ".e1",
        "e5",
        "--1",
        "1e+",
        "1e-",
        "0x1p3",
        "1_000",
        "NaN",
        "INF",
        "+",
        ",",
        ",,",
        "1,",
        ",e3",
    };
    // A fixed seed, so a failing text turns up again in the next run. The distributions may draw
    // different numbers in another standard library, so the texts can vary between platforms.
    std::mt19937 random(20190417);
    // Drawn as int and cast afterwards, since the standard does not allow char types for
    // uniform_int_distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int n = 0; n < 300; ++n) {
        std::string t;
        for (int k = length(random); k > 0; --k)
            t += static_cast<char>(byte(random));
        texts.push_back(t);
    }

    std::vector<std::string_view> names;
    for (const FieldSpec &f : field_table())
        names.push_back(f.name);
    // A name outside the table has to get a consistent answer too.
    names.push_back("no such field");

    // Shared by all rounds, so the edits build on whatever the earlier ones have stored. The loop
    // starts every kind for both consumers, which gives the fields of each kind a round in which
    // they can store.
    Desk desk;
    for (int kind : {1, 2, 3, 4, 5, 6}) {
        desk.start(ConsumerId::A, kind);
        desk.start(ConsumerId::B, kind);
        for (std::string_view name : names)
            for (const std::string &t : texts) {
                const std::vector<Real> before = desk.inputs();
                const CommitResult r = desk.commit(name, t);
                // The contract callers rely on, whatever the text: there is a message exactly when
                // the edit was refused, and a field text exactly when it was stored. An ignored
                // edit has neither.
                EXPECT_EQ(r.refused(), !r.message.empty());
                EXPECT_EQ(r.status == CommitStatus::stored, !r.field_text.empty());
                if (r.status != CommitStatus::stored) {
                    EXPECT_EQ(desk.inputs(), before);
                }
            }
    }
}

TEST(FieldCommit, PointStaysThePointUnderAGermanLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the buffer this pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    Desk desk;
    const CommitResult r = desk.commit("E_u1", "1,5");
    const CommitResult range = desk.commit("E_u2", "600,5");
    // Restored before the checks, since the locale belongs to the whole process and would
    // otherwise leak into the tests that follow. Under the German locale the C library would read
    // and print a comma, which both the stored value and the message have to be free of.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(desk.circuit.U_q1.abs, 1.5L);
    EXPECT_EQ(r.field_text, "     1.5000");
    EXPECT_EQ(range.message, range_message("600.5", "0.00E+000", "5.00E+002"));
}

// A start writes into the current structure's entries, returns the texts in tab order, clears the
// entered flag and records the kind. B is put into delta first, so that the star entries can show
// they were left alone, and A stays entered throughout the start of B.
TEST(StartEntry, WritesTheKindsStartValuesIntoStateAndFields)
{
    Desk desk;
    Consumer &b = desk.circuit[ConsumerId::B];
    b.star = false;
    auto texts = start_entry(desk.circuit, desk.sessions, ConsumerId::B, 6);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].field, "E_b6_1");
    EXPECT_EQ(texts[0].text, "    10.0000");
    EXPECT_EQ(texts[1].field, "E_b6_2");
    EXPECT_EQ(texts[1].text, "     0.9000");
    EXPECT_EQ(texts[2].field, "E_b6_3");
    EXPECT_EQ(texts[2].text, "     0.8000");
    const ConsumerEntries &delta = b.entries[delta_structure];
    EXPECT_EQ(delta.P_mech, 10);
    EXPECT_EQ(delta.cos_phi, 0.9L);
    EXPECT_EQ(delta.eta, 0.8L);
    EXPECT_EQ(entry_start_values(6)[4], 0.8L);
    // Kind 6 starts with cos phi 0.9, so 0.8 here proves that the star entries were not written.
    EXPECT_EQ(b.entries[star_structure].cos_phi, 0.8L); // reset value
    EXPECT_FALSE(b.entered);
    EXPECT_EQ(b.kind, 6);
    EXPECT_TRUE(desk.circuit[ConsumerId::A].entered);

    texts = start_entry(desk.circuit, desk.sessions, ConsumerId::A, 4);
    ASSERT_EQ(texts.size(), 3u);
    for (const FieldText &t : texts)
        EXPECT_EQ(t.text, "1.000E-006");
    EXPECT_EQ(texts[1].field, "E_a4_2");

    // Kind 1 has a real and an imaginary field per branch, in turns, so index 1 is the imaginary
    // part of the first.
    texts = start_entry(desk.circuit, desk.sessions, ConsumerId::A, 1);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1].field, "E_a1_12");
    EXPECT_EQ(texts[1].text, "     0.0000");
}

// 0.1 was typed but not converted, so the second start has nothing to bring back and returns the
// inductance to its start value of 0.
TEST(StartEntry, StartingAgainOverwritesWhatWasTyped)
{
    Desk desk;
    desk.start(ConsumerId::A, 3);
    desk.commit("E_a3_12", "0,1");
    desk.start(ConsumerId::A, 3);
    EXPECT_EQ(desk.circuit[ConsumerId::A].entries[star_structure].Ls[0], 0);
}

// Kinds 0 and 7 lie just outside the range. The answer is an empty list, and neither consumer
// loses its entered flag or gets an entry.
TEST(StartEntry, AKindOutsideOneToSixChangesNothing)
{
    Desk desk;
    const std::vector<Real> before = desk.inputs();
    EXPECT_TRUE(start_entry(desk.circuit, desk.sessions, ConsumerId::A, 0).empty());
    EXPECT_TRUE(start_entry(desk.circuit, desk.sessions, ConsumerId::B, 7).empty());
    EXPECT_EQ(desk.inputs(), before);
}

// A file reader skips the field texts; every other effect of a start and of a
// commit, stored, refused or ignored, must be the window's.
TEST(FieldTextsSkipped, ChangeTheStateAndAnswerAsWhenWritten)
{
    struct Step {
        std::string_view field;
        std::string_view text;
    };
    // Chosen to reach each kind of answer with A in kind 1 and B in kind 6: 231,5 is stored, -480
    // is out of range, abc is no number, 1e9999 is too large, E_a4_2 is ignored because kind 4 is
    // not running, and E_unknown is not in the table.
    const std::vector<Step> steps{
        {"E_u1", "231,5"},  {"E_p2", "-480"},      {"E_u3", "600"},    {"E_zl1re", "0.25"},
        {"E_a1_11", "1e3"}, {"E_a1_12", "-0,001"}, {"E_a1_21", "abc"}, {"E_b6_2", "0.85"},
        {"E_b6_3", "1.5"},  {"E_b6_1", "12"},      {"E_a4_2", "1E-7"}, {"E_unknown", "5"},
        {"E_b6_1", "1e9999"},
    };
    // Two desks go through the same steps, one with field texts and one without. Comparing them
    // after each step lets the trace name the step at which they part.
    Desk written;
    Desk skipped;
    for (const auto &[consumer, kind] : {std::pair{ConsumerId::A, 1}, std::pair{ConsumerId::B, 6}}) {
        written.start(consumer, kind);
        EXPECT_TRUE(start_entry(skipped.circuit, skipped.sessions, consumer, kind,
                                FieldTexts::skipped)
                        .empty());
        EXPECT_EQ(skipped.inputs(), written.inputs());
    }
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.field) + " " + std::string(step.text));
        const CommitResult shown = written.commit(step.field, step.text);
        const CommitResult quiet =
            commit_edit(skipped.circuit, skipped.sessions, step.field, step.text,
                        FieldTexts::skipped);
        EXPECT_EQ(quiet.status, shown.status);
        EXPECT_EQ(quiet.message, shown.message);
        EXPECT_EQ(quiet.clear_results, shown.clear_results);
        EXPECT_EQ(quiet.recalculate, shown.recalculate);
        // The one permitted difference: status, message and follow-ups agree, but the text is
        // empty even when the edit was stored.
        EXPECT_TRUE(quiet.field_text.empty());
        EXPECT_EQ(skipped.inputs(), written.inputs());
    }
}

// Choosing another input kind while an entry panel is on show: the panel on show
// keeps committing, and the finish button converts what it shows.
TEST(EntryMends, TheKindOfTheLastStartGovernsFieldsAndConversion)
{
    Desk desk;
    desk.start(ConsumerId::A, 3);
    Consumer &a = desk.circuit[ConsumerId::A];
    a.kind = 5; // the user picks another kind in the radio group

    // The session still holds kind 3 from the last start, and it decides which fields store.
    // E_a5_1 belongs to the newly chosen kind and is ignored, so P_el keeps its 10.
    EXPECT_EQ(desk.commit("E_a3_11", "500").status, CommitStatus::stored);
    EXPECT_EQ(desk.commit("E_a5_1", "20").status, CommitStatus::ignored);
    EXPECT_EQ(a.entries[star_structure].P_el, 10);

    const ConversionResult r = convert_consumer(desk.circuit, desk.sessions, ConsumerId::A);
    EXPECT_EQ(r.kind, 3);
    // The typed 500 ohm with the inductance still at its start value of 0 gives a purely real
    // impedance.
    EXPECT_EQ(a.star_Z[0].re, 500);
    EXPECT_EQ(a.star_Z[0].im, 0);
    EXPECT_EQ(a.kind, 5); // takes effect at the next start

    // The entry is over: its fields store nothing more.
    EXPECT_EQ(desk.commit("E_a3_11", "700").status, CommitStatus::ignored);
    EXPECT_EQ(a.entries[star_structure].Rs[0], 500);
}

TEST(EntryMends, EndingAnEntryWithoutConversionStopsItsFieldsFromStoring)
{
    Desk desk;
    desk.start(ConsumerId::B, 1);
    end_entry(desk.sessions, ConsumerId::B);
    EXPECT_EQ(desk.commit("E_b1_11", "5").status, CommitStatus::ignored);
    // Still the 1000 ohm of the start. In kind 1 an edit goes straight into this impedance, so an
    // entry that had not ended would show 5 here.
    EXPECT_EQ(desk.circuit[ConsumerId::B].star_Z[0].re, 1000);
}

// A recalculation during the entry (a source preset click, or consumer B cut off by
// opening L1 to L3) rewrites the polar forms the report shows; the typed magnitudes
// and angles stay, and the conversion shows them.
TEST(EntryMends, PolarEntriesSurviveARecalculationDuringTheEntry)
{
    Calculator calculator;
    calculator.start_entry(ConsumerId::A, 2);
    calculator.commit("E_a2_11", "400");
    calculator.commit("E_a2_12", "30");
    calculator.commit("E_a2_32", "270");

    // No canvas, so this calculates without painting. It works with the impedances in the circuit,
    // which are still 1000 ohm, as the typed polar values wait in the session until the
    // conversion.
    ASSERT_TRUE(calculator.recalculate(nullptr).messages.empty());
    // A reference into the solution and not a copy: the same two members read 1000 and 0 here and
    // 400 and 30 after the conversion, which shows that converting updates them.
    const std::array<Polar, 3> &shown =
        calculator.solution()[ConsumerId::A].Z_polar[star_structure];
    EXPECT_EQ(shown[0].abs, 1000); // the plausibility check's polar form
    EXPECT_EQ(shown[0].deg, 0);

    const ConversionResult r = calculator.convert(ConsumerId::A);
    const EquivalentsView view = calculator.equivalents(ConsumerId::A);
    // 400 ohm at 30 degrees is 400 * cos 30 = 346.4102 and 400 * sin 30 = 200.
    EXPECT_EQ(view.re_texts[0], " 346.4102");
    EXPECT_EQ(view.im_texts[0], " 200.0000");
    // The third branch kept its magnitude of 1000 and was given 270 degrees. Its cosine is not
    // exactly 0 in floating point, so the real part gets a tolerance, while the imaginary part is
    // compared as rounded text.
    EXPECT_NEAR(static_cast<double>(calculator.circuit()[ConsumerId::A].star_Z[2].re), 0, 1e-9);
    EXPECT_EQ(view.im_texts[2], "-1000.0000");
    // The result returns magnitude and angle as typed. Working them out from the rectangular form
    // could give values a little off 400 and 30, which these exact comparisons would catch.
    EXPECT_EQ(r.typed_polar[0].abs, 400);
    EXPECT_EQ(r.typed_polar[0].deg, 30);
    EXPECT_EQ(shown[0].abs, 400);
    EXPECT_EQ(shown[0].deg, 30);
}

} // namespace
} // namespace kallistor
