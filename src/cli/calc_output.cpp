#include "cli/calc_output.h"

#include "circuit/complex_ops.h"
#include "network/netlist.h"
#include "painting/potential_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace kallistor::calc {

namespace {

// Texts above this line belong to the diagram, px.
constexpr int results_area_top = 300;
// Lines of one report block are at most this far apart, px; blocks further apart
// start a new block even in the same column.
constexpr int block_line_gap = 20;

constexpr std::array<std::string_view, 3> star_names{"1", "2", "3"};
constexpr std::array<std::string_view, 3> delta_names{"12", "23", "31"};

std::string name(std::string_view prefix, std::string_view branch, char letter)
{
    std::string text(prefix);
    text += branch;
    text += letter;
    return text;
}

Phasor phasor(Complex z, Polar polar)
{
    return {z.re, z.im, polar.abs, polar.deg};
}

// As the report shows branch voltages: magnitude and normalised angle.
Phasor voltage_phasor(Complex z)
{
    Polar polar = to_polar(z);
    polar.deg = normalize_angle(polar.deg);
    return phasor(z, polar);
}

Complex difference(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}

void add_consumer_results(const CircuitState &state, const ConsumerMembers &m,
                          std::vector<ShownResult> &out)
{
    const char L = m.letter;
    const auto terminal = [&](int k) { return state.node_potential[m.first_terminal + k]; };
    Complex total{};
    const auto add_power = [&](std::string label, const Phasor &power) {
        total.re += power.re;
        total.im += power.im;
        out.push_back({std::move(label), power});
    };

    if (state.*m.star) {
        const Complex star_point = state.node_potential[m.star_point];
        for (int k = 0; k < 3; ++k)
            out.push_back({name("I_", star_names[k], L), state.*m.I_conductor[k]});
        for (int k = 0; k < 3; ++k)
            out.push_back({name("U_Z", star_names[k], L),
                           voltage_phasor(difference(terminal(k), star_point))});
        for (int k = 0; k < 3; ++k)
            add_power(name("S_Z", star_names[k], L), state.*m.S_star[k]);
    } else {
        for (int k = 0; k < 3; ++k)
            out.push_back({name("I_", delta_names[k], L), state.*m.I_delta[k]});
        for (int k = 0; k < 3; ++k)
            out.push_back({name("I_", star_names[k], L), state.*m.I_conductor[k]});
        for (int k = 0; k < 3; ++k)
            out.push_back({name("U_", delta_names[k], L),
                           voltage_phasor(difference(terminal(k), terminal((k + 1) % 3)))});
        for (int k = 0; k < 3; ++k)
            add_power(name("S_Z", delta_names[k], L), state.*m.S_delta[k]);
    }
    out.push_back({std::string("S_") + L + "ges", phasor(total, to_polar(total))});
}

// The recording canvas's texts below the diagram, grouped into report blocks.
std::vector<std::vector<std::string>> report_blocks(const RecordingCanvas &canvas)
{
    std::vector<std::vector<std::string>> blocks;
    const CanvasOp *previous = nullptr;
    for (const CanvasOp &op : canvas.ops()) {
        if (op.kind != CanvasOp::Kind::text || op.y1 < results_area_top)
            continue;
        const bool continues = previous != nullptr && op.x1 == previous->x1 &&
                               op.y1 > previous->y1 && op.y1 - previous->y1 <= block_line_gap;
        if (!continues)
            blocks.emplace_back();
        blocks.back().push_back(op.text);
        previous = &op;
    }
    return blocks;
}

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
    explicit JsonWriter(std::string &out) : out_(out) {}

    void begin(char bracket)
    {
        separate();
        out_ += bracket;
        first_ = true;
    }
    void end(char bracket)
    {
        out_ += bracket;
        first_ = false;
    }
    void key(std::string_view text)
    {
        string(text);
        out_ += ':';
        first_ = true;
    }
    void string(std::string_view text)
    {
        separate();
        out_ += '"';
        std::size_t run = 0; // start of the characters not yet written
        for (std::size_t i = 0; i < text.size(); ++i) {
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
        out_.append(text.substr(run));
        out_ += '"';
    }
    // The nearest double in its shortest form; JSON has no NaN or infinity, so those
    // become null.
    void number(Real value)
    {
        separate();
        const double x = static_cast<double>(value);
        if (!std::isfinite(x)) {
            out_ += "null";
            return;
        }
        std::array<char, 32> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
        out_.append(buffer.data(), written.ptr);
    }
    void integer(int value)
    {
        separate();
        std::array<char, 16> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        out_.append(buffer.data(), written.ptr);
    }
    void pair(Complex z)
    {
        begin('[');
        number(z.re);
        number(z.im);
        end(']');
    }

private:
    void separate()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }

    std::string &out_;
    bool first_ = true;
};

} // namespace

void calculate(Calculation &calculation)
{
    calculation.canvas.clear();
    calculation.result =
        recalculate(calculation.circuit.state, calculation.canvas, calculation.circuit.opened);
}

std::vector<ShownResult> shown_results(const Calculation &calculation)
{
    const CircuitState &s = calculation.circuit.state;
    const bool neutral = !s.three_wire;
    std::vector<ShownResult> out;
    out.reserve(48);
    add_consumer_results(s, consumer_a_members, out);
    add_consumer_results(s, consumer_b_members, out);
    if (s.three_wire && s.consumer_a_star)
        out.push_back({"U_SPA", s.U_SPA});
    if (s.consumer_b_star && (s.three_wire || calculation.circuit.opened.N))
        out.push_back({"U_SPB", s.U_SPB});
    out.push_back({"I_1", s.I_1});
    out.push_back({"I_2", s.I_2});
    out.push_back({"I_3", s.I_3});
    if (neutral)
        out.push_back({"I_N", s.I_N});
    out.push_back({"S_ges", s.S_ges});
    out.push_back({"S_q1", s.S_q1});
    out.push_back({"S_q2", s.S_q2});
    out.push_back({"S_q3", s.S_q3});
    out.push_back({"U_ZL1", s.U_ZL1});
    out.push_back({"U_ZL2", s.U_ZL2});
    out.push_back({"U_ZL3", s.U_ZL3});
    if (neutral)
        out.push_back({"U_ZN", s.U_ZN});
    out.push_back({"S_L1", s.S_L1});
    out.push_back({"S_L2", s.S_L2});
    out.push_back({"S_L3", s.S_L3});
    if (neutral)
        out.push_back({"S_LN", s.S_LN});
    return out;
}

std::string report_text(const Calculation &calculation)
{
    std::string text;
    for (const std::vector<std::string> &block : report_blocks(calculation.canvas)) {
        if (!text.empty())
            text += '\n';
        for (const std::string &line : block) {
            text += line;
            text += '\n';
        }
    }
    for (const PlausibilityMessage &message : calculation.result.messages) {
        text += '\n';
        text += with_line_feeds(message.text);
        text += '\n';
    }
    return text;
}

std::string table_text(const Calculation &calculation)
{
    std::string text;
    for (const std::string &line : node_potential_lines(calculation.circuit.state)) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string netlist_text(const Calculation &calculation)
{
    std::string deck =
        "* Kallistor network, AC analysis at 50 Hz: node potentials v(1) ... v(11)\n";
    // Every element is linear; a node joined only by capacitors would make the
    // operating point singular.
    deck += ".options noopac\n";
    deck += netlist_elements(calculation.circuit.state, "");
    deck += ".control\n";
    deck += "set numdgt=15\n";
    deck += "ac lin 1 50 50\n";
    deck += "print";
    for (int k = 1; k < node_count; ++k)
        deck += " v(" + std::to_string(k) + ')';
    deck += '\n';
    deck += "quit\n";
    deck += ".endc\n";
    deck += ".end\n";
    return deck;
}

void append_result_json(std::string &out, const Calculation &calculation)
{
    const CircuitState &state = calculation.circuit.state;
    JsonWriter json(out);
    json.begin('{');

    json.key("node_potentials");
    json.begin('[');
    for (const Complex &potential : state.node_potential)
        json.pair(potential);
    json.end(']');

    json.key("impedances");
    json.begin('{');
    for (const ConsumerMembers *m : {&consumer_a_members, &consumer_b_members}) {
        const bool star = state.*m->star;
        for (int k = 0; k < 3; ++k) {
            const Phasor &z = state.*(star ? m->star_Z[k] : m->delta_Z[k]);
            json.key(name("Z_", star ? star_names[k] : delta_names[k], m->letter));
            json.pair(z.rect());
        }
    }
    json.end('}');

    json.key("results");
    json.begin('{');
    for (const ShownResult &shown : shown_results(calculation)) {
        json.key(shown.name);
        json.begin('{');
        json.key("re");
        json.number(shown.value.re);
        json.key("im");
        json.number(shown.value.im);
        json.key("abs");
        json.number(shown.value.abs);
        json.key("deg");
        json.number(shown.value.deg);
        json.end('}');
    }
    json.end('}');

    json.key("messages");
    json.begin('[');
    for (const PlausibilityMessage &message : calculation.result.messages)
        json.string(with_line_feeds(message.text));
    json.end(']');

    json.key("report");
    json.begin('[');
    for (const CanvasOp &op : calculation.canvas.ops()) {
        if (op.kind != CanvasOp::Kind::text)
            continue;
        json.begin('{');
        json.key("x");
        json.integer(op.x1);
        json.key("y");
        json.integer(op.y1);
        json.key("text");
        json.string(op.text);
        json.end('}');
    }
    json.end(']');

    json.key("table");
    json.begin('[');
    for (const std::string &line : node_potential_lines(state))
        json.string(line);
    json.end(']');

    json.end('}');
}

} // namespace kallistor::calc
