// kallistor-calc: the calculator's core without a window, for scripts and batch
// studies. It starts from the window's start-up circuit, applies the circuit it is
// given (a circuit file; see files/circuit_file.h) through the window's own entry
// paths and recalculates once.

#include "cli/calc_input.h"
#include "cli/calc_output.h"
#include "files/file_io.h"
#include "painting/phasor_diagram.h"
#include "painting/svg_canvas.h"
#include "painting/window_picture.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace kallistor::calc;
using kallistor::Calculator;
using kallistor::max_circuit_file_bytes;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;   // output could not be written, or an internal fault
constexpr int exit_bad_input = 2; // also a circuit refused by the plausibility check

constexpr std::string_view usage =
    R"(Usage:
  kallistor-calc [--json | --table | --netlist] [FILE]   one circuit (FILE, or standard input)
  kallistor-calc --batch [FILE]                          JSON Lines in, JSON Lines out
  kallistor-calc --json | --batch --fields LIST [FILE]   only the listed JSON members
  kallistor-calc --help | --version
  --allow-refused: also answer for a circuit that the plausibility check refuses
  --svg FILE:      also write the window's picture (diagram and report) as SVG
  --phasors FILE:  also write the phasor diagram as SVG

Reads one JSON object describing the circuit, at most 1 MiB (in --batch: per line);
a circuit file saved by the window is one. Every key is optional and a missing
one keeps the value the window starts with (230 V sources, ideal four-conductor
line, both consumers three 1 kOhm resistors in star, magnitude-and-angle display):
  {
    "format":     "kallistor-circuit", "version": 1,                 (optional)
    "sources":    {"preset": "230,00 V" | "230,94 V" | "Speziell",
                   "U_q": [[abs, deg], [abs, deg], [abs, deg]]},      (U_q with "Speziell" only)
    "line":       {"conductors": 3 | 4, "ideal": true | false,
                   "Z_L1": [re, im], "Z_L2": [re, im], "Z_L3": [re, im], "Z_N": [re, im],
                   "opened": ["L1", "L2", "L3", "N"]},                   (Z_* with "ideal": false only)
    "consumer_a": CONSUMER, "consumer_b": CONSUMER,
    "display":    "polar" | "rect"
  }
  CONSUMER = {"structure": "star" | "delta", and exactly one of
    "impedances":   [[re, im], [re, im], [re, im]]            ohm
    "polar":        [[abs, deg], [abs, deg], [abs, deg]]      ohm, degrees
    "series_rl":    [[Rs, Ls], [Rs, Ls], [Rs, Ls]]            ohm, henry
    "capacitances": [C1, C2, C3]                              farad
    "motor":        {"P_el": kW, "cos_phi": c}
    "motor":        {"P_mech": kW, "cos_phi": c, "eta": e}}
  Branches are listed 1, 2, 3 in star and 12, 23, 31 in delta. The presets may also
  be written "230", "230.00 V", "230.94 V" and "free".

Output:
  (default)  the report as the window paints it, then the plausibility messages
  --table    the 13 lines of the node-potential table
  --json     node_potentials, impedances, results, messages, refused, report and table
  --netlist  an ngspice deck of the network (run it with: ngspice -b FILE)
  --batch    one JSON object per input line, as with --json, or {"error": "..."}
  --fields   a comma list of node_potentials,impedances,results,messages,refused,report,
             table,sequence,line_voltages (default: all); without "report" nothing is
             painted, which is faster

A circuit with an implausibly small impedance is refused by the plausibility check:
the window shows its message and no results until it is corrected. kallistor-calc
therefore answers it like a bad input, unless --allow-refused is given: then the
report shows the inputs, which impedance was refused and the messages, but no
results; --json has the messages in "messages", each consumer's refusal (or null)
in "refused", and null for node_potentials, results, sequence and line_voltages;
--table says there are no potentials; --table and --netlist write the messages to
standard error.

Exit status: 0 done (in --batch: every line answered; a bad or refused line is
answered with {"error": "..."}); 2 bad input or arguments, or a refused circuit,
with the reason on standard error and nothing on standard output; 1 output failed.
)";

enum class Mode { report, table, json, netlist, batch };

struct Arguments {
    Mode mode = Mode::report;
    JsonFields fields = all_json_fields;
    bool fields_given = false;
    std::optional<std::string> file;
    bool help = false;
    bool version = false;
    bool allow_refused = false;
    std::optional<std::string> svg_file;     // the window's picture
    std::optional<std::string> phasors_file; // the phasor diagram
};

// The value of an option written "--name VALUE" or "--name=VALUE"; nullopt when
// `argument` is not that option. An option without its value is reported.
std::optional<std::string> option_value(std::string_view name, int argc, char **argv, int &i,
                                        bool &missing)
{
    const std::string_view argument = argv[i];
    if (argument == name) {
        if (i + 1 == argc) {
            missing = true;
            return std::nullopt;
        }
        return std::string(argv[++i]);
    }
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=')
        return std::string(argument.substr(name.size() + 1));
    return std::nullopt;
}

std::optional<Arguments> parse_arguments(int argc, char **argv)
{
    Arguments arguments;
    bool mode_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<Mode> mode;
        bool missing = false;
        std::optional<std::string> picture;
        if ((picture = option_value("--svg", argc, argv, i, missing)))
            arguments.svg_file = picture;
        else if ((picture = option_value("--phasors", argc, argv, i, missing)))
            arguments.phasors_file = picture;
        else if (missing) {
            std::cerr << "kallistor-calc: " << argument << " needs a file name\n";
            return std::nullopt;
        } else if (argument == "--help" || argument == "-h")
            arguments.help = true;
        else if (argument == "--version")
            arguments.version = true;
        else if (argument == "--allow-refused")
            arguments.allow_refused = true;
        else if (argument == "--json")
            mode = Mode::json;
        else if (argument == "--table")
            mode = Mode::table;
        else if (argument == "--netlist")
            mode = Mode::netlist;
        else if (argument == "--batch")
            mode = Mode::batch;
        else if (argument == "--fields" || argument.starts_with("--fields=")) {
            std::string_view list;
            if (argument == "--fields") {
                if (i + 1 == argc) {
                    std::cerr << "kallistor-calc: --fields needs a list\n";
                    return std::nullopt;
                }
                list = argv[++i];
            } else {
                list = argument.substr(std::string_view("--fields=").size());
            }
            const std::optional<JsonFields> fields = parse_json_fields(list);
            if (!fields) {
                std::cerr << "kallistor-calc: --fields takes a comma list of node_potentials, "
                             "impedances, results, messages, refused, report, table, sequence, "
                             "line_voltages; not "
                          << list << '\n';
                return std::nullopt;
            }
            arguments.fields = *fields;
            arguments.fields_given = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            std::cerr << "kallistor-calc: unknown option " << argument << '\n';
            return std::nullopt;
        } else if (arguments.file) {
            std::cerr << "kallistor-calc: more than one input file\n";
            return std::nullopt;
        } else {
            arguments.file = std::string(argument);
        }
        if (mode) {
            if (mode_given) {
                std::cerr << "kallistor-calc: choose one of --json, --table, --netlist, --batch\n";
                return std::nullopt;
            }
            mode_given = true;
            arguments.mode = *mode;
        }
    }
    if (arguments.fields_given && arguments.mode != Mode::json && arguments.mode != Mode::batch) {
        std::cerr << "kallistor-calc: --fields goes with --json or --batch\n";
        return std::nullopt;
    }
    if (arguments.mode == Mode::batch && (arguments.svg_file || arguments.phasors_file)) {
        std::cerr << "kallistor-calc: --svg and --phasors go with a single circuit, not --batch\n";
        return std::nullopt;
    }
    return arguments;
}

// Replaces the file at `path` by `text` whole, or leaves it as it was (see
// write_file_atomically: a link is written through, a device or FIFO refused).
bool write_file(const std::string &path, std::string_view text)
{
    std::string error;
    std::string reason;
    if (kallistor::write_file_atomically(path, text, error, &reason))
        return true;
    std::cerr << "kallistor-calc: cannot write " << path << ": " << reason << '\n';
    return false;
}

// The pictures asked for besides the output: false when one could not be written.
bool write_pictures(const Calculation &calculation, const Arguments &arguments)
{
    const Calculator &calculator = calculation.calculator;
    if (arguments.svg_file) {
        kallistor::SvgCanvas canvas(kallistor::window_width, kallistor::window_height);
        kallistor::paint_window_picture(calculator.circuit(), calculator.solution(), true, canvas);
        if (!write_file(*arguments.svg_file, canvas.document()))
            return false;
    }
    if (arguments.phasors_file) {
        const kallistor::PhasorOptions options;
        kallistor::SvgCanvas canvas(options.width, options.height);
        kallistor::paint_phasor_diagram(calculator.circuit(), calculator.solution(), options,
                                        canvas);
        if (!write_file(*arguments.phasors_file, canvas.document()))
            return false;
    }
    return true;
}

// Reads a file descriptor (a checked regular file) for --batch, 64 KiB at a time.
class DescriptorInput : public std::streambuf {
public:
    explicit DescriptorInput(kallistor::FileDescriptor fd) : fd_(std::move(fd)) {}
    // A read failed; it ended the input like the end of the file.
    [[nodiscard]] bool failed() const { return failed_; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failed_ = true;
            if (got <= 0)
                return traits_type::eof();
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(*gptr());
        }
    }

private:
    kallistor::FileDescriptor fd_;
    std::array<char, 64 * 1024> buffer_{};
    bool failed_ = false;
};

bool write_out(std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

bool finish_output()
{
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

std::string dump_line(const nlohmann::json &value)
{
    // Invalid UTF-8 (only possible inside a quoted parser message) is replaced rather
    // than thrown on.
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    return line;
}

// The plausibility messages of a calculation, each under the JSON path of its
// consumer, line breaks as '\n', separated by an empty line; empty when the circuit
// passed.
std::string refusal_text(const Calculation &calculation)
{
    std::string text;
    for (const auto &message : calculation.result.messages) {
        if (!text.empty())
            text += "\n\n";
        text += !message.branch.empty() && message.branch.back() == 'B' ? "consumer_b: "
                                                                        : "consumer_a: ";
        text += message.text;
    }
    std::ranges::replace(text, '\r', '\n');
    return text;
}

// Reads the whole input, but no more than one byte over the size limit: a larger
// input is refused by its size without being held in memory.
std::string read_limited(std::istream &in)
{
    std::string text(max_circuit_file_bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Reads one line without its line end into `line`, keeping no more than one byte
// over the size limit of it, so that a longer line is refused by its size; the rest
// of such a line is read and dropped. False at the end of the input.
bool read_line(std::istream &in, std::string &line)
{
    line.clear();
    std::streambuf &buffer = *in.rdbuf();
    using traits = std::char_traits<char>;
    bool any = false;
    for (traits::int_type c = buffer.sbumpc(); !traits::eq_int_type(c, traits::eof());
         c = buffer.sbumpc()) {
        any = true;
        if (traits::to_char_type(c) == '\n')
            return true;
        if (line.size() <= max_circuit_file_bytes)
            line.push_back(traits::to_char_type(c));
    }
    return any;
}

int run_single(const std::string &text, const Arguments &arguments, const Calculator &start_up)
{
    const Mode mode = arguments.mode;
    Calculation calculation{};
    try {
        calculator_from_text(text, start_up, calculation.calculator);
    } catch (const InputError &error) {
        std::cerr << "kallistor-calc: " << error.what() << '\n';
        return exit_bad_input;
    }
    calculate(calculation, mode == Mode::json && needs_painting(arguments.fields));
    if (!arguments.allow_refused && !calculation.result.messages.empty()) {
        std::cerr << "kallistor-calc: " << refusal_text(calculation)
                  << "\nkallistor-calc: Die Plausibilitätsprüfung weist die Schaltung zurück. "
                     "Mit --allow-refused wird dennoch geantwortet: mit den Eingaben und der "
                     "Zurückweisung, ohne Ergebnisse.\n";
        return exit_bad_input;
    }

    if (!write_pictures(calculation, arguments))
        return exit_failure;

    std::string out;
    switch (mode) {
    case Mode::json:
        append_result_json(out, calculation, arguments.fields);
        out += '\n';
        break;
    case Mode::table:
        out = table_text(calculation);
        break;
    case Mode::netlist:
        out = netlist_text(calculation);
        break;
    default:
        out = report_text(calculation);
        break;
    }
    // Only the report shows the plausibility messages; elsewhere they go to
    // standard error, so that no refused impedance passes unnoticed.
    if (mode == Mode::table || mode == Mode::netlist) {
        for (const auto &message : calculation.result.messages) {
            std::string shown = message.text;
            std::ranges::replace(shown, '\r', '\n');
            std::cerr << "kallistor-calc: " << shown << '\n';
        }
    }
    return write_out(out) && finish_output() ? exit_ok : exit_failure;
}

// The answer to one line of a batch, with its line end. A bad line is answered with
// {"error": "..."}; whatever happens, the answer is one whole line.
void answer_line(std::string_view line, const Calculator &start_up, const Arguments &arguments,
                 Calculation &calculation, std::string &out)
{
    const std::size_t start = out.size();
    try {
        calculator_from_text(line, start_up, calculation.calculator);
        calculate(calculation, needs_painting(arguments.fields));
        if (!arguments.allow_refused && !calculation.result.messages.empty()) {
            out += dump_line({{"error", refusal_text(calculation)}});
            return;
        }
        append_result_json(out, calculation, arguments.fields);
        out += '\n';
        return;
    } catch (const InputError &error) {
        out.resize(start);
        out += dump_line({{"error", error.what()}});
        return;
    } catch (const std::exception &error) {
        out.resize(start);
        out += dump_line({{"error", std::string("internal error: ") + error.what()}});
        return;
    } catch (...) {
    }
    out.resize(start);
    out += "{\"error\":\"internal error\"}\n";
}

// Lines are read in chunks and shared out among one thread per processor; every
// thread keeps its own state, and the answers are written in input order. A chunk
// ends after 512 lines per thread or once it holds 4 MiB of input per thread, so
// that long lines (each up to 1 MiB) do not pile up gigabytes.
int run_batch(std::istream &in, const Calculator &start_up, const Arguments &arguments)
{
    constexpr std::size_t lines_per_worker = 512;
    constexpr std::size_t bytes_per_worker = std::size_t{4} * 1024 * 1024;
    // A line buffer holding more than this is given back after its chunk, so that
    // the idle buffers of all lines stay small as well.
    constexpr std::size_t kept_line_capacity = 4096;
    const std::size_t workers = std::clamp(std::thread::hardware_concurrency(), 1U, 16U);
    const std::size_t chunk_bytes = workers * bytes_per_worker;
    std::vector<std::unique_ptr<Calculation>> calculations;
    for (std::size_t w = 0; w < workers; ++w)
        calculations.push_back(std::make_unique<Calculation>());
    std::vector<std::string> outputs(workers);
    std::vector<std::string> lines(workers * lines_per_worker);

    bool more = true;
    while (more) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        while (count < lines.size() && bytes < chunk_bytes && read_line(in, lines[count]))
            bytes += lines[count++].size();
        more = count == lines.size() || bytes >= chunk_bytes;
        const auto release_long_lines = [&] {
            for (std::size_t i = 0; i < count; ++i) {
                if (lines[i].capacity() > kept_line_capacity)
                    std::string().swap(lines[i]);
            }
        };

        const std::size_t per_worker = (count + workers - 1) / workers;
        const auto work = [&](std::size_t w) {
            outputs[w].clear();
            const std::size_t end = std::min(count, (w + 1) * per_worker);
            for (std::size_t i = w * per_worker; i < end; ++i)
                answer_line(lines[i], start_up, arguments, *calculations[w], outputs[w]);
        };
        // Threads pay off from more than one worker's share of lines or of bytes.
        if ((count <= lines_per_worker && bytes < bytes_per_worker) || count < 2 ||
            workers == 1) {
            outputs.front().clear();
            for (std::size_t i = 0; i < count; ++i)
                answer_line(lines[i], start_up, arguments, *calculations.front(), outputs.front());
            release_long_lines();
            if (!write_out(outputs.front()))
                return exit_failure;
            continue;
        }
        {
            std::vector<std::jthread> threads;
            for (std::size_t w = 1; w < workers; ++w)
                threads.emplace_back(work, w);
            work(0);
        }
        release_long_lines();
        for (const std::string &out : outputs) {
            if (!write_out(out))
                return exit_failure;
        }
    }
    if (in.bad()) {
        std::cerr << "kallistor-calc: cannot read the input\n";
        finish_output();
        return exit_bad_input;
    }
    return finish_output() ? exit_ok : exit_failure;
}

int run(int argc, char **argv)
{
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) {
        std::cerr << "Try kallistor-calc --help\n";
        return exit_bad_input;
    }
    if (arguments->help)
        return write_out(usage) && finish_output() ? exit_ok : exit_failure;
    if (arguments->version)
        return write_out("kallistor-calc " KALLISTOR_VERSION "\n") && finish_output()
                   ? exit_ok
                   : exit_failure;

    // FILE is read only when it is a regular file: a FIFO without a writer would
    // block, a device such as /dev/zero never end. Standard input is read as it comes.
    const bool from_file = arguments->file && *arguments->file != "-";
    const auto refuse_file = [&](kallistor::FileKind kind, const std::string &reason) {
        if (kind == kallistor::FileKind::directory)
            std::cerr << "kallistor-calc: " << *arguments->file << " is a directory\n";
        else
            std::cerr << "kallistor-calc: cannot open " << *arguments->file << ": " << reason
                      << '\n';
        return exit_bad_input;
    };

    const Calculator start_up = start_up_calculator();
    if (arguments->mode == Mode::batch) {
        if (!from_file)
            return run_batch(std::cin, start_up, *arguments);
        kallistor::OpenedFile opened = kallistor::open_regular_file(*arguments->file);
        if (!opened.fd.valid())
            return refuse_file(opened.kind, opened.reason);
        DescriptorInput buffer(std::move(opened.fd));
        std::istream in(&buffer);
        const int status = run_batch(in, start_up, *arguments);
        if (status == exit_ok && buffer.failed()) {
            std::cerr << "kallistor-calc: cannot read the input\n";
            return exit_bad_input;
        }
        return status;
    }

    std::string text;
    if (from_file) {
        kallistor::FileRead read =
            kallistor::read_regular_file(*arguments->file, max_circuit_file_bytes);
        if (read.outcome == kallistor::FileRead::Outcome::too_large) {
            std::cerr << "kallistor-calc: " << *arguments->file << ": Die Eingabe ist größer als "
                      << max_circuit_file_bytes / (1024 * 1024) << " MiB ("
                      << max_circuit_file_bytes << " Byte) und wird nicht gelesen.\n";
            return exit_bad_input;
        }
        if (read.outcome != kallistor::FileRead::Outcome::read)
            return refuse_file(read.kind, read.reason);
        text = std::move(read.bytes);
    } else {
        text = read_limited(std::cin);
        if (std::cin.bad()) {
            std::cerr << "kallistor-calc: cannot read the input\n";
            return exit_bad_input;
        }
    }
    return run_single(text, *arguments, start_up);
}

} // namespace

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::cerr << "kallistor-calc: internal error: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "kallistor-calc: internal error\n";
    }
    return exit_failure;
}
