/*
 * Runs a recalculation and turns its outcome into the answers of the command line: report text,
 * potential table, netlist, JSON or CSV. calculate() comes first, because the other functions
 * taking a Calculation only read the circuit, solution, messages and canvas that it leaves there.
 * The JSON functions append to the caller's string through JsonWriter, which places the commas
 * itself. CSV rows and selected JSON take their values from the same selection and share one
 * buffer per thread.
 */
#include "cli/calc_output.h"

#include "circuit/network_facts.h"
#include "language/language.h"
#include "network/netlist.h"
#include "painting/network_report.h"
#include "painting/potential_table.h"
#include "painting/report.h"
#include "painting/report_text.h"
#include "results/powers.h"
#include "study/quantities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace kallistor::calc {

namespace {

// Works on its own copy, so the message keeps its carriage returns. The pair "\r\n" would become
// two line feeds.
std::string with_line_feeds(std::string text)
{
    std::ranges::replace(text, '\r', '\n');
    return text;
}

// Writes JSON text straight into a string: a document object per circuit would cost
// more than the recalculation itself. Strings are expected in UTF-8, as the core
// paints them.
class JsonWriter {
public:
    // Appends to a string it does not own, which must outlive the writer. Text already in it gets
    // no comma after it, because first_ starts true.
    explicit JsonWriter(std::string &out) : out_(out) {}

    // The comma belongs before the bracket, so separate() runs first; setting first_ afterwards
    // keeps the first member free of one.
    void begin(char bracket)
    {
        separate();
        out_ += bracket;
        first_ = true;
    }
    // No stack of levels is needed: a container that has just closed is itself a value of the
    // outer one, so whatever follows it there needs a comma.
    void end(char bracket)
    {
        out_ += bracket;
        first_ = false;
    }
    // string() writes the comma before the key. first_ is then set again so that the value after
    // the colon gets none: key a, number 1, key b, number 2 give "a":1,"b":2.
    void key(std::string_view text)
    {
        string(text);
        out_ += ':';
        first_ = true;
    }
    // A key that needs no escaping: every name the calculator writes itself.
    void plain_key(std::string_view text)
    {
        separate();
        out_ += '"';
        out_ += text;
        out_ += "\":";
        first_ = true;
    }
    // Copies unescaped stretches in one piece and breaks them only at a quote, a backslash or a
    // control character. For a"b it appends a, then \", then the tail b.
    void string(std::string_view text)
    {
        separate();
        out_ += '"';
        std::size_t run = 0; // start of the characters not yet written
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and taken for
            // control characters; as unsigned they pass unchanged.
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(text.substr(run, i - run));
            run = i + 1;
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else {
                static constexpr std::string_view hex = "0123456789abcdef";
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 0xf];
            }
        }
        // The tail after the last escape, or the whole text if there was none. When the last
        // character was escaped, run equals the size and substr gives an empty view.
        out_.append(text.substr(run));
        out_ += '"';
    }
    // The nearest double in its shortest form; JSON has no NaN or infinity, so those
    // become null.
    void number(Real value)
    {
        separate();
        raw_number(value);
    }
    // Writes no comma, for callers that have already called separate(); going through number()
    // there would put a second comma before the value.
    void raw_number(Real value)
    {
        std::array<char, 32> buffer{};
        out_.append(buffer.data(), number_text(buffer.data(), value));
    }
    // Writes the number at `at`, which has room for 32 characters; returns the end.
    static char *number_text(char *at, Real value)
    {
        const double x = static_cast<double>(value);
        if (!std::isfinite(x))
            return std::copy_n("null", 4, at);
        // The shortest form of a double has at most 24 characters, as in -1.7976931348623157e+308,
        // so it fits the 32 and the error code need not be looked at.
        return std::to_chars(at, at + 32, x).ptr;
    }
    void optional_number(const std::optional<Real> &value)
    {
        separate();
        if (value)
            raw_number(*value);
        else
            out_ += "null";
    }
    void null()
    {
        separate();
        out_ += "null";
    }
    void integer(int value)
    {
        separate();
        std::array<char, 16> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        out_.append(buffer.data(), written.ptr);
    }
    // "name":{"re":...,"im":...,"abs":...,"deg":...}, composed in a buffer and
    // appended in one go: a batch writes some fifty of these per circuit.
    void phasor_member(std::string_view name, const Phasor &value)
    {
        // Stands for key and value together, so first_ is rightly false afterwards and the next
        // member gets its comma. The name is not escaped and must need no escaping.
        separate();
        // Name (at most 8 characters), punctuation and four numbers of at most 24
        // characters each.
        std::array<char, 192> buffer{};
        char *end = buffer.data();
        const auto put = [&end](std::string_view text) {
            end = std::copy(text.begin(), text.end(), end);
        };
        put("\"");
        // The cut bounds the buffer whatever the name: 32 characters, 30 of punctuation and 4
        // times 24 for the numbers make 158 of 192. The last number starts at 133 at the latest,
        // which leaves the 32 characters number_text expects.
        put(name.substr(0, 32));
        put(R"(":{"re":)");
        end = number_text(end, value.re);
        put(R"(,"im":)");
        end = number_text(end, value.im);
        put(R"(,"abs":)");
        end = number_text(end, value.abs);
        put(R"(,"deg":)");
        end = number_text(end, value.deg);
        put("}");
        out_.append(buffer.data(), end);
    }
    void pair(Complex z)
    {
        begin('[');
        number(z.re);
        number(z.im);
        end(']');
    }

private:
    // Called once before a key or an array element. Calling it twice for the same one would leave
    // a stray comma.
    void separate()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }

    std::string &out_;
    // True while the next item needs no comma: at the start, after an opening bracket and after a
    // key.
    bool first_ = true;
};

// Writes members into an object the caller has begun and will end, so the caller can add its own
// beside them, as the sequence section does.
void write_components(JsonWriter &json, const SequencePhasors &components,
                      const std::optional<Real> &unbalance_percent)
{
    json.phasor_member("pos", components.pos);
    json.phasor_member("neg", components.neg);
    json.phasor_member("zero", components.zero);
    json.plain_key("unbalance_percent");
    json.optional_number(unbalance_percent);
}

// The one key for a consumer in the powers, refused, sequence, line voltage and band sections, so
// that a reader can match them.
std::string consumer_key(ConsumerId id)
{
    return {facts_of(id).letter};
}

// "P":..,"Q":..,"S":..,"cos_phi":..,"sense":.. inside an object already begun.
void write_power_members(JsonWriter &json, const PowerFigure &figure)
{
    json.plain_key("P");
    json.number(figure.P);
    json.plain_key("Q");
    json.number(figure.Q);
    json.plain_key("S");
    json.number(figure.S);
    json.plain_key("cos_phi");
    json.optional_number(figure.cos_phi);
    json.plain_key("sense");
    // The key stays and its value becomes null, so the object has the same members whatever the
    // figures are.
    if (figure.sense == PowerSense::none)
        json.null();
    else
        json.string(power_sense_name(figure.sense));
}

void write_power(JsonWriter &json, std::string_view name, const PowerFigure &figure)
{
    json.plain_key(name);
    json.begin('{');
    write_power_members(json, figure);
    json.end('}');
}

// Totals are written straight into the object that also holds the single figures: a consumer's P
// stands beside its three branch objects, not in an object of its own.
void write_powers(JsonWriter &json, const PowerFigures &powers)
{
    json.begin('{');
    for (const ConsumerId id : consumer_ids) {
        const LoadPowers &load = powers[id];
        json.plain_key(consumer_key(id));
        json.begin('{');
        for (int k = 0; k < 3; ++k) {
            std::string name = "Z";
            // The branch name depends on load.star, so the keys change with the connection. The
            // consumer is not part of them because the enclosing object already names it.
            name += branch_name(load.star, k);
            write_power(json, name, load.branches[static_cast<std::size_t>(k)]);
        }
        write_power_members(json, load.total);
        json.end('}');
    }
    json.plain_key("sources");
    json.begin('{');
    static constexpr std::array<std::string_view, 3> sources{"q1", "q2", "q3"};
    for (std::size_t k = 0; k < 3; ++k)
        write_power(json, sources[k], powers.sources.sources[k]);
    write_power_members(json, powers.sources.total);
    json.end('}');
    json.plain_key("line");
    json.begin('{');
    static constexpr std::array<std::string_view, 3> conductors{"L1", "L2", "L3"};
    for (std::size_t k = 0; k < 3; ++k)
        write_power(json, conductors[k], powers.line.conductors[k]);
    // Without a figure for N the key is left out altogether, unlike cos_phi, which is written as
    // null.
    if (powers.line.N)
        write_power(json, "N", *powers.line.N);
    json.plain_key("losses");
    json.number(powers.line.losses);
    json.end('}');
    json.end('}');
}

} // namespace

// The JSON report is read from the canvas, so it has its texts only after a run with paint set.
// The canvas is cleared even without painting; otherwise the report of the circuit before would
// remain.
void calculate(Calculation &calculation, bool paint, bool sequences, bool forms_on_demand)
{
    calculation.canvas.clear();
    calculation.result = calculation.calculator.recalculate(
        paint ? &calculation.canvas : nullptr,
        sequences ? SequenceFigures::figured : SequenceFigures::skipped,
        forms_on_demand ? DerivedForms::on_demand : DerivedForms::made);
}

// Names must match exactly, without spaces around the commas. One unknown name refuses the whole
// list, while a repeated name merely sets its bit again.
std::optional<JsonFields> parse_json_fields(std::string_view list)
{
    static constexpr std::array<std::pair<std::string_view, JsonField>, 11> names{{
        {"node_potentials", JsonField::node_potentials},
        {"impedances", JsonField::impedances},
        {"results", JsonField::results},
        {"powers", JsonField::powers},
        {"messages", JsonField::messages},
        {"report", JsonField::report},
        {"table", JsonField::table},
        {"sequence", JsonField::sequence},
        {"line_voltages", JsonField::line_voltages},
        {"refused", JsonField::refused},
        {"band", JsonField::band},
    }};
    JsonFields fields = 0;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma, comma is npos and substr takes the whole rest as the last name.
        const std::string_view name = list.substr(0, comma);
        const auto *found =
            std::ranges::find(names, name, &std::pair<std::string_view, JsonField>::first);
        // An empty name is not in the table either, so an empty list, "results," and
        // "results,,powers" are all refused.
        if (found == names.end())
            return std::nullopt;
        fields |= static_cast<unsigned>(found->second);
        if (comma == std::string_view::npos)
            return fields;
        list.remove_prefix(comma + 1);
    }
}

// Visits the same results in the same order as the JSON results section, but copies each name into
// a string, so the list does not lean on the views handed to the callback.
std::vector<ShownResult> shown_results(const Calculation &calculation)
{
    std::vector<ShownResult> out;
    out.reserve(48);
    visit_shown_results(calculation.calculator.circuit(), calculation.calculator.solution(),
                        [&](std::string_view name, const Phasor &value) {
                            out.push_back({std::string(name), value});
                        });
    return out;
}

std::string report_text(const Calculation &calculation)
{
    // The qualifier names the function of the outer namespace, not this one of the same name.
    return kallistor::report_text(calculation.calculator.circuit(),
                                  calculation.calculator.solution(), calculation.result.messages);
}

// Ends the last line with a line feed too, so the text can be written out as it is.
std::string table_text(const Calculation &calculation)
{
    std::string text;
    for (const std::string &line : potential_table_lines(calculation.calculator.solution())) {
        text += line;
        text += '\n';
    }
    return text;
}

// Builds a SPICE deck that runs by itself. Its first line must stay the title, since SPICE does
// not read that line as an element.
std::string netlist_text(const Calculation &calculation)
{
    std::string deck =
        "* Kallistor network, AC analysis at 50 Hz: node potentials v(1) ... v(11)\n";
    // Every element is linear; a node joined only by capacitors would make the
    // operating point singular.
    deck += ".options noopac\n";
    deck += netlist_elements(calculation.calculator.solution(), "");
    deck += ".control\n";
    deck += "set numdgt=15\n";
    // A sweep of a single point: one frequency, from 50 Hz to 50 Hz.
    deck += "ac lin 1 50 50\n";
    deck += "print";
    // Starts at 1 because node 0 is the reference in SPICE. This list follows node_count, whereas
    // the v(11) in the title is fixed text.
    for (int k = 1; k < node_count; ++k)
        deck += " v(" + std::to_string(k) + ')';
    deck += '\n';
    deck += "quit\n";
    deck += ".endc\n";
    deck += ".end\n";
    return deck;
}

// Sections come in the order of the code below, not in the order the fields were asked for. No
// field at all gives {}, and no line feed is added, so the caller separates several objects.
void append_result_json(std::string &out, const Calculation &calculation, JsonFields fields)
{
    const Circuit &circuit = calculation.calculator.circuit();
    const Solution &solution = calculation.calculator.solution();
    // No numbers of a solution that is none of this circuit's.
    const bool solved = !solution.refused();
    JsonWriter json(out);
    json.begin('{');

    if (has(fields, JsonField::node_potentials)) {
        json.plain_key("node_potentials");
        // A refused solution gives null instead of dropping the key, so a field that was asked for
        // can be found either way.
        if (solved) {
            json.begin('[');
            for (const Complex &potential : solution.node_potential)
                json.pair(potential);
            json.end(']');
        } else {
            json.null();
        }
    }

    // These come from the circuit and not from the solution, so they are written even when the
    // solution was refused.
    if (has(fields, JsonField::impedances)) {
        json.plain_key("impedances");
        json.begin('{');
        for (const ConsumerId id : consumer_ids) {
            const Consumer &consumer = circuit[id];
            for (int k = 0; k < 3; ++k) {
                // Consumers share one flat object here, so the label has to carry the consumer as
                // well as the branch.
                json.plain_key(branch_label("Z_", id, consumer.star, k));
                json.pair(consumer.Z()[static_cast<std::size_t>(k)]);
            }
        }
        json.end('}');
    }

    if (has(fields, JsonField::results)) {
        json.plain_key("results");
        if (solved) {
            json.begin('{');
            visit_shown_results(calculation.calculator.circuit(), calculation.calculator.solution(),
                                [&](std::string_view name, const Phasor &value) {
                                    json.phasor_member(name, value);
                                });
            json.end('}');
        } else {
            json.null();
        }
    }

    if (has(fields, JsonField::powers)) {
        json.plain_key("powers");
        // power_figures decides by itself whether there are figures; an empty result becomes null.
        if (const std::optional<PowerFigures> powers = power_figures(circuit, solution))
            write_powers(json, *powers);
        else
            json.null();
    }

    if (has(fields, JsonField::messages)) {
        json.plain_key("messages");
        json.begin('[');
        for (const PlausibilityMessage &message : calculation.result.messages)
            json.string(with_line_feeds(message.text));
        json.end(']');
    }

    // An entry for each consumer: its refusal's text, or null if it has none. This is where the
    // reason for nulls in other sections can be found.
    if (has(fields, JsonField::refused)) {
        json.plain_key("refused");
        json.begin('{');
        for (const ConsumerId id : consumer_ids) {
            json.plain_key(consumer_key(id));
            if (const std::optional<Refusal> &refusal = solution[id].refusal)
                json.string(with_line_feeds(refusal->message.text));
            else
                json.null();
        }
        json.end('}');
    }

    if (has(fields, JsonField::report)) {
        json.plain_key("report");
        json.begin('[');
        for (const CanvasOp &op : calculation.canvas.ops()) {
            // The canvas records other drawing steps as well; only texts go into the report, with
            // their position so that the layout can be rebuilt.
            if (op.kind != CanvasOp::Kind::text)
                continue;
            json.begin('{');
            json.plain_key("x");
            json.integer(op.x1);
            json.plain_key("y");
            json.integer(op.y1);
            json.plain_key("text");
            json.string(op.text);
            json.end('}');
        }
        json.end(']');
    }

    if (has(fields, JsonField::table)) {
        json.plain_key("table");
        json.begin('[');
        for (const std::string &line : potential_table_lines(solution))
            json.string(line);
        json.end(']');
    }

    // The key is written in both branches, so a refused solution shows as "sequence":null.
    if (has(fields, JsonField::sequence) && !solved) {
        json.plain_key("sequence");
        json.null();
    } else if (has(fields, JsonField::sequence)) {
        json.plain_key("sequence");
        json.begin('{');
        for (const ConsumerId id : consumer_ids) {
            const UnbalanceFigures &figures = solution[id].unbalance;
            json.plain_key(consumer_key(id));
            json.begin('{');
            write_components(json, figures.components, figures.unbalance_percent);
            json.plain_key("line_voltage_deviation_percent");
            json.optional_number(figures.line_voltage_deviation_percent);
            // Nested under its own key because write_components uses the same names, pos, neg,
            // zero and unbalance_percent, as the members just written for this consumer.
            const LoadUnbalance &load = solution[id].load_unbalance;
            json.plain_key("load");
            json.begin('{');
            write_components(json, load.components, load.unbalance_percent);
            json.plain_key("zero_unbalance_percent");
            json.optional_number(load.zero_unbalance_percent);
            json.end('}');
            json.end('}');
        }
        // Stands beside the consumers' keys at the same level, so code walking over this object
        // must not take each key for a consumer.
        json.plain_key("currents");
        json.begin('{');
        write_components(json, solution.I_unbalance.components,
                         solution.I_unbalance.unbalance_percent);
        json.end('}');
        json.end('}');
    }

    if (has(fields, JsonField::line_voltages) && !solved) {
        json.plain_key("line_voltages");
        json.null();
    } else if (has(fields, JsonField::line_voltages)) {
        json.plain_key("line_voltages");
        json.begin('{');
        for (const ConsumerId id : consumer_ids) {
            const auto &lines = solution[id].unbalance.line_voltages;
            json.plain_key(consumer_key(id));
            json.begin('{');
            // Delta branch names serve for every consumer here, without a look at its star flag,
            // since these are voltages between lines.
            for (int k = 0; k < 3; ++k)
                json.phasor_member(std::string("U_") + std::string(delta_branch_names[k]),
                                   lines[k]);
            json.end('}');
        }
        json.end('}');
    }

    if (has(fields, JsonField::band)) {
        json.plain_key("band");
        if (solved) {
            json.begin('{');
            for (const ConsumerId id : consumer_ids) {
                json.plain_key(consumer_key(id));
                json.begin('[');
                // Verdicts are told apart by their place in the array alone, so the order of band
                // is part of the output format.
                for (const BandVerdict verdict : solution[id].band)
                    json.string(band_verdict_name(verdict));
                json.end(']');
            }
            json.end('}');
        } else {
            json.null();
        }
    }

    json.end('}');
}

namespace {

// The same buffer for every row of a thread.
std::vector<std::optional<Real>> &row_buffer()
{
    // Keeps its capacity from row to row, which saves an allocation per circuit. The next row on
    // the same thread overwrites it, so no reference to its values may be kept.
    thread_local std::vector<std::optional<Real>> values;
    return values;
}

} // namespace

// Names are written without quotes, so they must hold no comma, quote or line end. The columns
// follow the selection's order, as do the rows.
void append_csv_header(std::string &out, const Selection &selection)
{
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (i > 0)
            out += ',';
        out += selection[i].name;
    }
    out += '\n';
}

void append_csv_row(std::string &out, const Calculation &calculation, const Selection &selection)
{
    std::vector<std::optional<Real>> &values = row_buffer();
    selected_values(calculation.calculator.circuit(), calculation.calculator.solution(), selection,
                    values);
    std::array<char, 32> buffer{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The comma depends on the column alone, not on whether a value was written, so empty
        // cells keep their place: 1.5, none and 2 give 1.5,,2.
        if (i > 0)
            out += ',';
        // JSON's null, a value that is no finite number, is an empty cell here.
        if (values[i] && std::isfinite(static_cast<double>(*values[i])))
            out.append(buffer.data(), JsonWriter::number_text(buffer.data(), *values[i]));
    }
    out += '\n';
}

// Keeps a row for a circuit without values in step with the header: three columns need two commas.
void append_empty_csv_row(std::string &out, const Selection &selection)
{
    // With an empty selection, size() - 1 would wrap round to the largest std::size_t.
    if (!selection.empty())
        out.append(selection.size() - 1, ',');
    out += '\n';
}

// One object per circuit, with the selection's names as keys in its order. Where a CSV row leaves
// a cell empty, the key stays here with null. The loop pairs values[i] with selection[i], so it
// needs one value per selected quantity.
void append_selected_json(std::string &out, const Calculation &calculation,
                          const Selection &selection)
{
    std::vector<std::optional<Real>> &values = row_buffer();
    selected_values(calculation.calculator.circuit(), calculation.calculator.solution(), selection,
                    values);
    JsonWriter json(out);
    json.begin('{');
    for (std::size_t i = 0; i < values.size(); ++i) {
        json.plain_key(selection[i].name);
        json.optional_number(values[i]);
    }
    json.end('}');
}

} // namespace kallistor::calc
