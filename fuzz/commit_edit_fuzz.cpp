// Any sequence of entry starts and ends, structure and readiness changes, field
// commits with any text, conversions and recalculations, on one circuit. After every
// commit the circuit must be exactly what the commit promises: a refused or ignored
// text changes not one byte of the circuit or the sessions; a stored text changes
// exactly the field's value, to the parsed number (the source angles normalised),
// inside the field's bounds; the refusal messages quote the text as read.
//
// Input: a sequence of actions, each one byte of action code and its operands:
//   start entry: consumer and kind (0 ... 7, so that refused kinds are tried too)
//   end entry: consumer
//   switch structure, toggle entered, convert (the finish button): consumer
//   recalculate: one byte of line and display flags (opened conductors, three
//     conductors, ideal line, polar display, potential table)
//   commit: field (one of the 78, or a name that is no field), text length, text
// A conversion leaves finite impedances; a recalculation leaves finite node
// potentials with node 0 at 0 V, whatever was committed before.

#include "fuzz_check.h"

#include "circuit/circuit.h"
#include "circuit/number_text.h"
#include "entry/conversion.h"
#include "entry/entry_fields.h"
#include "painting/potential_table.h"
#include "painting/recording_canvas.h"
#include "painting/report.h"
#include "results/solution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using namespace kallistor;

static_assert(std::is_trivially_copyable_v<Circuit>);
static_assert(std::is_trivially_copyable_v<EntrySessions>);

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    [[nodiscard]] bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view text(std::size_t length)
    {
        length = std::min(length, size_ - at_);
        const std::string_view t(reinterpret_cast<const char *>(data_ + at_), length);
        at_ += length;
        return t;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Byte images of the whole circuit and sessions, so that a stray write anywhere is seen.
template <typename T> struct Image {
    explicit Image(const T &value) { std::memcpy(bytes.data(), &value, sizeof(T)); }
    std::array<unsigned char, sizeof(T)> bytes{};
};

// Whether `after` equals `before` outside the Real at `changed` (nullptr: nowhere).
template <typename T>
bool unchanged_except(const Image<T> &before, const T &after, const Real *changed)
{
    const auto *base = reinterpret_cast<const unsigned char *>(&after);
    std::size_t skip_begin = sizeof(T);
    std::size_t skip_end = sizeof(T);
    const auto *c = reinterpret_cast<const unsigned char *>(changed);
    if (changed != nullptr && c >= base && c < base + sizeof(T)) {
        skip_begin = static_cast<std::size_t>(c - base);
        skip_end = skip_begin + sizeof(Real);
    }
    return std::memcmp(before.bytes.data(), base, skip_begin) == 0 &&
           std::memcmp(before.bytes.data() + skip_end, base + skip_end, sizeof(T) - skip_end) == 0;
}

void check_commit(Circuit &circuit, EntrySessions &sessions, std::string_view name,
                  std::string_view text)
{
    const Image<Circuit> circuit_before(circuit);
    const Image<EntrySessions> sessions_before(sessions);

    std::string read = std::string(text);
    std::replace(read.begin(), read.end(), ',', '.');
    const ParsedNumber parsed = parse_number(read);
    const FieldSpec *field = find_field(name);
    Real *target = field != nullptr ? stored_value(circuit, sessions, *field) : nullptr;

    const CommitResult result = commit_edit(circuit, sessions, name, text);

    FUZZ_CHECK(result.refused() == !result.message.empty());
    FUZZ_CHECK((result.status == CommitStatus::stored) == !result.field_text.empty());
    const std::string quoted = "Ihre Eingabe   " + read;
    if (result.refused()) {
        FUZZ_CHECK(result.message.compare(0, quoted.size(), quoted) == 0);
        FUZZ_CHECK(!result.clear_results && !result.recalculate);
    }

    switch (parsed.status) {
    case ParseStatus::invalid:
        FUZZ_CHECK(result.status == CommitStatus::refused_invalid);
        FUZZ_CHECK(result.message == quoted + "\renthält unzulässige Zeichen!");
        break;
    case ParseStatus::too_large:
        FUZZ_CHECK(result.status == CommitStatus::refused_too_large);
        FUZZ_CHECK(result.message == quoted + "\rist keine zulässige Zahl!");
        break;
    case ParseStatus::ok:
        if (target == nullptr)
            FUZZ_CHECK(result.status == CommitStatus::ignored);
        else if (parsed.value < field->lower || parsed.value > field->upper)
            FUZZ_CHECK(result.status == CommitStatus::refused_range);
        else
            FUZZ_CHECK(result.status == CommitStatus::stored);
        break;
    }

    if (result.status != CommitStatus::stored) {
        FUZZ_CHECK(unchanged_except(circuit_before, circuit, nullptr));
        FUZZ_CHECK(unchanged_except(sessions_before, sessions, nullptr));
        return;
    }

    // Stored: exactly the field's value changed, to the typed number.
    FUZZ_CHECK(unchanged_except(circuit_before, circuit, target));
    FUZZ_CHECK(unchanged_except(sessions_before, sessions, target));
    const Real stored = *target;
    if (field->quantity == FieldQuantity::source_deg) {
        FUZZ_CHECK(stored >= -180 && stored <= 180);
        const Real turns = (parsed.value - stored) / 360;
        FUZZ_CHECK(std::fabs(turns - std::round(turns)) < 1e-15L);
    } else {
        FUZZ_CHECK(stored == parsed.value);
        FUZZ_CHECK(stored >= field->lower && stored <= field->upper);
    }
    FUZZ_CHECK(result.field_text == format_number(stored));

    const bool source = field->quantity == FieldQuantity::source_abs ||
                        field->quantity == FieldQuantity::source_deg;
    const bool line =
        field->quantity == FieldQuantity::line_re || field->quantity == FieldQuantity::line_im;
    FUZZ_CHECK(result.clear_results == (source || line));
    FUZZ_CHECK(result.recalculate == circuit.both_entered());
}

void check_start(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer, int kind)
{
    const Image<Circuit> circuit_before(circuit);
    const auto texts = start_entry(circuit, sessions, consumer, kind);
    if (kind < 1 || kind > 6) {
        FUZZ_CHECK(texts.empty());
        FUZZ_CHECK(unchanged_except(circuit_before, circuit, nullptr));
        return;
    }
    FUZZ_CHECK(!texts.empty());
    FUZZ_CHECK(sessions[consumer].kind == kind);
    FUZZ_CHECK(circuit[consumer].kind == kind);
    FUZZ_CHECK(!circuit[consumer].entered);
    for (const FieldText &shown : texts) {
        const FieldSpec *field = find_field(shown.field);
        FUZZ_CHECK(field != nullptr && field->kind == kind && field->consumer == consumer);
        FUZZ_CHECK(parse_number(shown.text).status == ParseStatus::ok);
        FUZZ_CHECK(stored_value(circuit, sessions, *field) != nullptr);
    }
}

bool finite(const Complex &z)
{
    return std::isfinite(z.re) && std::isfinite(z.im);
}

void check_convert(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer)
{
    const bool running = sessions[consumer].kind != 0;
    const ConversionResult result = convert_consumer(circuit, sessions, consumer);
    FUZZ_CHECK(sessions[consumer].kind == 0);
    if (!running)
        return;
    const Consumer &converted = circuit[consumer];
    FUZZ_CHECK(converted.entered && converted.converted);
    for (std::size_t k = 0; k < 3; ++k) {
        FUZZ_CHECK(finite(result.Z[k]));
        FUZZ_CHECK(finite(converted.Z()[k]));
    }
}

// What a recalculation does: solve from the previous solution, then paint everything
// and, with the table on show, list the node potentials.
void check_recalculate(Circuit &circuit, Solution &solution, std::uint8_t flags)
{
    circuit.opened.L1 = (flags & 1) != 0;
    circuit.opened.L2 = (flags & 2) != 0;
    circuit.opened.L3 = (flags & 4) != 0;
    circuit.opened.N = (flags & 8) != 0;
    circuit.three_wire = (flags & 16) != 0;
    circuit.ideal_line = (flags & 32) != 0;
    circuit.display_polar = (flags & 64) != 0;
    const bool show_potentials = (flags & 128) != 0;

    solution = solve(circuit, solution);
    RecordingCanvas canvas;
    paint_recalculation(circuit, solution, canvas);
    FUZZ_CHECK(solution.node_potential[0].re == 0 && solution.node_potential[0].im == 0);
    for (const Complex &potential : solution.node_potential)
        FUZZ_CHECK(finite(potential));
    for (const PlausibilityMessage &message : solution.messages)
        FUZZ_CHECK(find_field(message.field) != nullptr);
    if (show_potentials) {
        for (const std::string &line : node_potential_lines(solution.node_potential))
            FUZZ_CHECK(!line.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto fields = field_table();
    constexpr std::array<std::string_view, 3> no_fields{"", "E_a1", "E_zl1re "};

    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    Solution solution = empty_solution();

    Input input(data, size);
    while (!input.empty()) {
        const std::uint8_t action = input.byte();
        const auto consumer = static_cast<ConsumerId>(action & 1);
        switch ((action >> 1) % 8) {
        case 0:
            check_start(circuit, sessions, consumer, input.byte() % 8);
            break;
        case 1:
            end_entry(sessions, consumer);
            FUZZ_CHECK(sessions[consumer].kind == 0);
            break;
        case 2:
            circuit[consumer].star = !circuit[consumer].star;
            break;
        case 3:
            circuit[consumer].entered = !circuit[consumer].entered;
            break;
        case 4:
            check_convert(circuit, sessions, consumer);
            break;
        case 5:
            check_recalculate(circuit, solution, input.byte());
            break;
        default: {
            const std::size_t choice = input.byte() % (fields.size() + no_fields.size());
            const std::string_view name =
                choice < fields.size() ? fields[choice].name : no_fields[choice - fields.size()];
            check_commit(circuit, sessions, name, input.text(input.byte()));
            break;
        }
        }
    }
    return 0;
}
