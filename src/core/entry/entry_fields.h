#pragma once

#include "circuit/circuit.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// Magnitudes and angles typed in the polar input kind (kind 2) for one structure.
struct TypedPolar {
    std::array<Real, 3> Z_abs{}; // ohm, branch 1, 2, 3
    std::array<Real, 3> Z_deg{}; // degrees, as typed (not normalised)
};

// The entry running in one consumer's column. Two facts live here rather than in
// the Circuit:
// - `kind` is the input kind of the last start. It, not the radio selection
//   consumer_x_kind, decides which entry fields commit and what the finish button
//   converts, so choosing another kind mid-entry takes effect only at the next start.
// - `polar` keeps the kind-2 values apart from Z.abs / Z.deg, which every
//   recalculation's plausibility check replaces (in the Solution) by the polar form
//   of the current impedances.
struct ConsumerEntrySession {
    int kind = 0;                      // 1 ... 6 while an entry is on show, else 0
    std::array<TypedPolar, 2> polar{}; // indexed by Structure
};

// The editing in progress, one session per consumer; never saved.
struct EntrySessions {
    std::array<ConsumerEntrySession, 2> consumer{}; // indexed by ConsumerId

    ConsumerEntrySession &operator[](ConsumerId id) { return consumer[static_cast<int>(id)]; }
    const ConsumerEntrySession &operator[](ConsumerId id) const
    {
        return consumer[static_cast<int>(id)];
    }
};

// What an edit field stores. `none` marks the equivalence-panel fields, whose text
// is parsed (and refused when it is no number) but never stored.
enum class FieldQuantity : unsigned char {
    source_abs, // U_qk.abs, V
    source_deg, // U_qk.deg, degrees, stored normalised to -180 ... 180
    line_re,    // Z_L1 ... Z_N .re, ohm
    line_im,    // Z_L1 ... Z_N .im, ohm
    Z_re,       // kind 1: .re of the consumer's branch impedance, ohm
    Z_im,       // kind 1: .im, ohm
    Z_abs,      // kind 2: typed magnitude, ohm
    Z_deg,      // kind 2: typed angle, degrees
    Rs,         // kind 3, ohm
    Ls,         // kind 3, henry
    C,          // kind 4, farad
    P_el,       // kind 5, kW
    P_mech,     // kind 6, kW
    cos_phi,    // kinds 5 and 6
    eta,        // kind 6
    none,
};

// One row of the field table. Every bound belongs to the allowed range.
struct FieldSpec {
    std::string_view name; // objectName of the edit field
    FieldQuantity quantity;
    ConsumerId consumer; // consumer fields only (entry and equivalence panels)
    int kind;            // input kind 1 ... 6 of an entry field, 0 for every other field
    int index;           // source 0 ... 2, conductor 0 ... 3 (L1, L2, L3, N), branch 0 ... 2
    int slot;            // slot 1 ... 6 of the kind's start values for an entry field, else 0
    Real lower;
    Real upper;
};

// All 78 edit fields of the window: 6 source, 8 line, 2 x 26 entry and 2 x 6
// equivalence-panel fields. Names are unique.
std::span<const FieldSpec> field_table();

// The row of the field called `name`, or nullptr for a name that is no edit field.
const FieldSpec *find_field(std::string_view name);

// What a person reads over the edit field: its quantity, unit and range, and a value in
// the E notation the field takes, in the language in use: "Kapazität C_1A in F, 1E-12
// … 100, z. B. 4.7E-6 für 4.7 µF". The bounds are the field's own, each in the
// shortest text that reads back as it; the example lies within them. `star` is the
// structure of the field's consumer, which names its branches (1, 2, 3 or 12, 23, 31).
// An equivalence-panel field says that it only shows the converted impedance.
[[nodiscard]] std::string field_tooltip(const FieldSpec &field, bool star);

// Where the field's value is stored right now, or nullptr while the field has no
// value: an equivalence-panel field, or an entry field whose kind is not that of
// the consumer's running entry. Consumer values follow the consumer's current
// structure (star or delta).
Real *stored_value(Circuit &circuit, EntrySessions &sessions, const FieldSpec &field);

enum class CommitStatus {
    stored,            // value stored; write `field_text` back, then the follow-ups
    ignored,           // a number, but the field has no value to store: nothing to do
    refused_invalid,   // not a number: show `message`, focus back to the field
    refused_too_large, // beyond the range of Real: show `message`, focus back
    refused_range,     // outside the field's bounds: show `message`, focus back
};

// What the window applies after a commit, in this order: on a refusal show
// `message` in the error dialog ("Fehler") and give the focus back to the field,
// which keeps the typed text; on a store write `field_text` into the field, then
// run clear_results if `clear_results`, then recalculate if `recalculate`.
// The Enter key handling is the window's: after a refused commit it must leave
// the focus in the field, so that no exit event commits (and refuses) the same
// text a second time.
struct CommitResult {
    CommitStatus status = CommitStatus::ignored;
    std::string message;    // error dialog text, lines separated by '\r'; empty unless refused
    std::string field_text; // the stored value in the edit-field number format; empty unless stored
    bool clear_results = false;
    bool recalculate = false;

    [[nodiscard]] bool refused() const
    {
        return status != CommitStatus::stored && status != CommitStatus::ignored;
    }
};

// Whether a commit or a start writes the texts of the edit fields. A reader of a
// circuit file has no fields to write them into; formatting them would take a fifth
// of its time.
enum class FieldTexts { written, skipped };

// Commits the text of the edit field `field_name`: commas are read as decimal
// points, the number is range-checked against the field's inclusive bounds and
// stored. A refused text leaves every value of `circuit` and `sessions` unchanged.
// Any text is safe, whatever its length or bytes; an unknown field name behaves like
// an equivalence-panel field. With FieldTexts::skipped `field_text` stays empty and
// all else is the same.
CommitResult commit_edit(Circuit &circuit, EntrySessions &sessions, std::string_view field_name,
                         std::string_view text, FieldTexts texts = FieldTexts::written);

struct FieldText {
    std::string_view field;
    std::string text;
};

// Starts the entry of `chosen_kind` (1 ... 6, the input-kind radio item + 1) for a
// consumer: the consumer is no longer entered, its kind and the session's kind
// become `chosen_kind`, and the kind's start values are stored as the entry
// values of the current structure. A consumer last converted from this kind in its
// current structure starts instead from the values it was converted from
// (Consumer::converted_values), so that finishing at once keeps it as it is; but
// starting again while an entry of this kind runs always writes the start values.
// Returns the texts for the kind's fields, in tab order. The window shows the
// panels and writes the labels. A kind outside 1 ... 6 changes nothing and returns
// no texts; so does FieldTexts::skipped, which changes the state all the same.
std::vector<FieldText> start_entry(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer,
                                   int chosen_kind, FieldTexts field_texts = FieldTexts::written);

// The values an entry of `kind` (1 ... 6) starts from, by slot 1 ... 6: row 1 left,
// row 1 right, row 2 left, ...
[[nodiscard]] const std::array<Real, 6> &entry_start_values(int kind);

// Ends the consumer's running entry without converting it (the structure switch
// hides the entry panel): its fields commit nothing until the next start.
void end_entry(EntrySessions &sessions, ConsumerId consumer);

} // namespace kallistor
