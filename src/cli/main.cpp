// kallistor-calc: the calculator's core without a window, for scripts and batch
// studies. It starts from the window's start-up circuit, applies the circuit it is
// given (a circuit file; see files/circuit_file.h) through the window's own entry
// paths and recalculates once.

#include "cli/calc_arguments.h"
#include "cli/calc_input.h"
#include "cli/calc_output.h"
#include "files/file_io.h"
#include "language/language.h"
#include "painting/phasor_diagram.h"
#include "painting/svg_canvas.h"
#include "painting/window_picture.h"
#include "study/sweep.h"
#include "study/sweep_plot.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace kallistor::calc;
using kallistor::Calculator;
using kallistor::fill_in;
using kallistor::i18n;
using kallistor::Language;
using kallistor::language_named;
using kallistor::language_of_environment;
using kallistor::max_circuit_file_bytes;
using kallistor::use_language;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;   // output could not be written, or an internal fault
constexpr int exit_bad_input = 2; // also a circuit refused by the plausibility check

// The help, in sections so that each is translated whole; printed in this order:
// (no backslash at a line's end: xgettext would read it as a line continuation)
// usage, options, input, output, the parameter study, refusals, exit status, examples.
constexpr std::array<const char *, 9> usage_sections{
    I18N_NOOP(R"(Aufruf:
  kallistor-calc [--json | --table | --netlist] [DATEI]              eine Schaltung
  kallistor-calc --batch [--fields LISTE | --select LISTE] [DATEI]   JSON Lines
  kallistor-calc --csv --select LISTE [DATEI]                        JSON Lines zu CSV
  kallistor-calc --sweep PFAD=VON:BIS:N [--log] --select LISTE [DATEI]
                                                       Parameterstudie als CSV
  kallistor-calc --help | --version
Zu jeder Form passen weitere OPTIONEN (siehe unten); nach -- ist jedes Argument ein
Dateiname.

Rechnet das Drehstromnetz des Fensters kallistor ohne Fenster: eine Schaltung aus DATEI
oder, ohne DATEI oder mit "-", aus der Standardeingabe; die Ergebnisse in die
Standardausgabe, Meldungen in die Standardfehlerausgabe. Ein Bild (--svg, --phasors,
--plot) mit DATEI "-" geht statt der Antwort in die Standardausgabe; keines ersetzt die
Eingabe oder die Datei der Standardausgabe.
)"),
    I18N_NOOP(R"(
Optionen:
  --json            die Ergebnisse als ein JSON-Objekt (siehe Ausgabe)
  --table           die 13 Zeilen der Tabelle der Knotenpotentiale
  --netlist         ein ngspice-Deck des Netzes
  --batch           JSON Lines: je Eingabezeile eine Schaltung, je Zeile eine Antwort
  --csv             JSON Lines hinein, CSV heraus; braucht --select
  --fields LISTE    mit --json oder --batch: nur diese Einträge der Antwort
  --select LISTE    mit --json, --batch oder --csv: nur diese Größen
  --svg DATEI       zusätzlich das Bild des Fensters (Schaltbild und Bericht) als SVG
  --phasors DATEI   zusätzlich das Zeigerdiagramm mit seiner Legende als SVG
  --phasor-table    mit --phasors: daneben die Tabelle der symmetrischen Komponenten
                    und Leistungen
  --allow-refused   auch für eine Schaltung antworten, die die Plausibilitätsprüfung
                    zurückweist
  --lang de|en      die Sprache der Meldungen, der Hilfe und des Berichts (sonst die der
                    Umgebung: LC_ALL, LC_MESSAGES, LANG; Deutsch, wo sie keine nennt)
  -h, --help        diese Hilfe ausgeben
  --version         den Namen und die Version ausgeben
  --                Ende der Optionen: jedes weitere Argument ist ein Dateiname, auch
                    eins wie "-x"; "-" bleibt die Standardeingabe
)"),
    I18N_NOOP(R"(
Liest ein JSON-Objekt, das die Schaltung beschreibt, höchstens 1 MiB (bei --batch: je
Zeile); eine vom Fenster gespeicherte Schaltungsdatei ist eins. Jeder Schlüssel ist
freiwillig; ein fehlender behält den Wert, mit dem das Fenster startet (Quellen 230 V,
ideale Leitung mit vier Leitern, beide Verbraucher drei Widerstände von 1 kOhm im Stern,
Anzeige nach Betrag und Winkel):
)"),
    I18N_NOOP(R"(  {
    "format":     "kallistor-circuit", "version": 1,                 (freiwillig)
    "sources":    {"preset": "230,00 V" | "230,94 V" | "Speziell",
                   "U_q": [[abs, deg], [abs, deg], [abs, deg]]},      (U_q nur mit "Speziell")
    "line":       {"conductors": 3 | 4, "ideal": true | false,
                   "Z_L1": [re, im], "Z_L2": [re, im], "Z_L3": [re, im], "Z_N": [re, im],
                   "opened": ["L1", "L2", "L3", "N"]},                   (Z_* nur mit "ideal": false)
    "consumer_a": CONSUMER, "consumer_b": CONSUMER,
    "display":    "polar" | "rect"
  }
  CONSUMER = {"structure": "star" | "delta", und genau eines von
    "impedances":   [[re, im], [re, im], [re, im]]            Ohm
    "polar":        [[abs, deg], [abs, deg], [abs, deg]]      Ohm, Grad
    "series_rl":    [[Rs, Ls], [Rs, Ls], [Rs, Ls]]            Ohm, Henry
    "capacitances": [C1, C2, C3]                              Farad
    "motor":        {"P_el": kW, "cos_phi": c}
    "motor":        {"P_mech": kW, "cos_phi": c, "eta": e}}
  Die Zweige stehen im Stern in der Folge 1, 2, 3, im Dreieck 12, 23, 31. Die Vorgaben
  dürfen auch "230", "230.00 V", "230.94 V" und "free" geschrieben werden.
)"),
    I18N_NOOP(R"(
Ausgabe:
  (ohne)     der Bericht, wie ihn das Fenster malt, danach die Meldungen der
             Plausibilitätsprüfung
  --table    die 13 Zeilen der Tabelle der Knotenpotentiale
  --json     node_potentials, impedances, results, messages, refused, report, table,
             sequence (symmetrische Komponenten und Unsymmetrie beider Verbraucher, an
             ihren Klemmen und in ihren Zweigen ("load"), und der Generatorströme),
             line_voltages (die Außenleiterspannungen), band (jede Zweigspannung
             gegen das Spannungsband nach EN 50160: "low", "ok" oder "high") und
             powers (P, Q, |S| und cos φ je Zweig, Verbraucher, Quelle und Leiter,
             die Verluste der Leitung)
  --netlist  ein ngspice-Deck des Netzes (auszuführen mit: ngspice -b DATEI)
  --batch    je Eingabezeile ein JSON-Objekt wie bei --json, oder {"error": "..."}
  --csv      eine Kopfzeile mit den gewählten Namen, dann je Eingabezeile eine Zeile;
             eine Zeile, die nicht beantwortet werden kann, gibt leere Zellen und eine
             Meldung in der Standardfehlerausgabe
  --fields   eine Komma-Liste aus node_potentials,impedances,results,messages,refused,
             report,table,sequence,line_voltages,band,powers (ohne: alle); ohne
             "report" wird nichts gemalt, was schneller ist
  --select   eine Komma-Liste von Größen NAME.TEIL: TEIL ist re, im, abs oder deg, NAME
             ein Ergebnis, das der Bericht zeigt, etwa I_N, U_SPA, U_Z1A, S_Ages, oder
             ein Zeiger aus sequence oder line_voltages, etwa sequence.A.load.pos.abs,
             sequence.B.load.zero.abs; eine Zahl aus sequence steht ohne TEIL, etwa
             sequence.A.load.unbalance_percent, sequence.B.load.zero_unbalance_percent,
             und eine Zahl aus powers, etwa powers.A.P, powers.line.losses;
             --json und --batch geben dann {"I_N.abs": x, ...}; nicht zusammen mit
             --fields
Die Zweige eines Verbrauchers: "sequence"."A"."load" zerlegt seine eigenen
Zweigspannungen (Stern: U_Z1A, U_Z2A, U_Z3A vom Sternpunkt aus; Dreieck: U_12A,
U_23A, U_31A) in pos, neg und zero, mit unbalance_percent = |neg| / |pos| und
zero_unbalance_percent = |zero| / |pos| in Prozent (null ohne Mitsystem). Ein
verschobener Sternpunkt ist ganz Nullsystem: |neg| / |pos| bleibt der Wert der Klemmen,
zero_unbalance_percent zeigt die Verschiebung. "band" nennt für jede Zweigspannung in
Zweigreihenfolge "low", "ok" oder "high" gegen 207-253 V (Stern) oder 360-440 V
(Dreieck) nach EN 50160; die Grenzen gehören zum Band.
)"),
    I18N_NOOP(R"(
Parameterstudie:
  --sweep PFAD=VON:BIS:N
                    die Schaltung für N Werte (2 bis 2000) der Zahl PFAD von VON bis
                    BIS, gleichmäßig verteilt; braucht --select; die Ausgabe ist CSV:
                    eine Kopfzeile PFAD,GRÖSSE,... und je Wert eine Zeile
  --log             mit --sweep: die Werte in gleichem Verhältnis (VON und BIS
                    ungleich null und mit demselben Vorzeichen)
  --plot DATEI      mit --sweep: das Bild der gewählten Größen über dem Wert als SVG,
                    Größen von höchstens zwei Einheiten
PFAD ist der JSON-Pfad einer Zahl, die in der Schaltungsdatei steht: Schlüssel durch
Punkte getrennt, Indizes in eckigen Klammern, etwa consumer_a.impedances[0][0],
line.Z_N[1], sources.U_q[2][1] oder consumer_b.motor.cos_phi. Eine Zahl, die die
Datei auslässt (etwa die Impedanzen der idealen Leitung ohne "line"), ist erst in die
Datei zu schreiben. Jeder Wert gibt eine Kopie der Schaltung, geprüft wie ein
getippter Wert; ein zurückgewiesener Wert gibt leere Zellen und eine Meldung
"PFAD = WERT: Grund" in der Standardfehlerausgabe, der Rückgabewert bleibt 0. Mit
--phasors zeigt das Zeigerdiagramm der gegebenen Schaltung die Ortskurve ihrer
Sternpunkte. Nicht zusammen mit --json, --table, --netlist, --batch, --csv, --fields,
--svg oder --allow-refused.
  An einer Leitung mit drei Leitern: wie weit der Sternpunkt von A wandert und welche
  Spannung die Zweige Z_1A und Z_2A bekommen, während Z_1A von 10 bis 1000 Ohm wächst,
  als Tabelle und als Bild:
    Z='consumer_a.impedances[0][0]'; Q=U_SPA.abs,U_Z1A.abs,U_Z2A.abs
    kallistor-calc --sweep "$Z=10:1000:50" --log --select $Q --plot bild.svg netz.json
)"),
    I18N_NOOP(R"(
Eine Schaltung mit einer unplausibel kleinen Impedanz weist die Plausibilitätsprüfung
zurück: Das Fenster zeigt ihre Meldung und keine Ergebnisse, bis sie berichtigt ist.
kallistor-calc beantwortet sie daher wie eine fehlerhafte Eingabe, außer mit
--allow-refused: Dann zeigt der Bericht die Eingaben, welche Impedanz zurückgewiesen
wurde, und die Meldungen, aber keine Ergebnisse; --json hat die Meldungen in "messages",
die Zurückweisung jedes Verbrauchers (oder null) in "refused" und null für
node_potentials, results, sequence, line_voltages und band; --table sagt, dass es
keine Potentiale gibt; --table und --netlist schreiben die Meldungen in die
Standardfehlerausgabe.
)"),
    I18N_NOOP(R"(
Rückgabewert: 0 erledigt (bei --batch und --csv: jede Zeile beantwortet, eine
fehlerhafte oder zurückgewiesene Zeile mit {"error": "..."} oder leeren Zellen);
2 fehlerhafte Eingabe oder Argumente oder eine zurückgewiesene Schaltung, mit dem Grund
in der Standardfehlerausgabe und nichts in der Standardausgabe; 1 die Standardausgabe
oder ein Bild konnte nicht geschrieben werden, mit dem Grund in der
Standardfehlerausgabe.
)"),
    I18N_NOOP(R"(
Beispiele:
  Eine Schaltungsdatei des Fensters als JSON, nur die Ergebnisse:
    kallistor-calc --json --fields results motor.json > motor.ergebnisse.json
  Eine Reihe von Schaltungen, eine je Zeile, als Tabelle des Neutralleiterstroms und
  der Sternpunktspannung von Verbraucher A:
    kallistor-calc --csv --select I_N.abs,U_SPA.abs reihe.jsonl > reihe.csv
)"),
};

// One message of kallistor-calc on standard error, in the language in use.
void complain(std::string_view text)
{
    std::cerr << "kallistor-calc: " << text << '\n';
}

// The language of every message and of the report: --lang or else the environment's.
// Chosen before anything is written, so that even an argument error is in it; false
// when --lang names no language we have. Without the English catalog the texts stay
// German, after one warning.
bool choose_language(std::span<const std::string_view> arguments)
{
    const LanguageOption option = language_option(arguments);
    const std::optional<Language> named =
        option.asked ? language_named(*option.asked) : std::nullopt;
    const Language language = named.value_or(language_of_environment());
    if (!use_language(language))
        complain(i18n("Kein englischer Meldungskatalog gefunden; es geht auf Deutsch weiter."));
    if (option.missing) {
        complain(i18n("--lang braucht eine Sprache: de oder en"));
        return false;
    }
    if (option.asked && !named) {
        complain(fill_in(i18n("--lang nimmt de oder en, nicht %1"), {*option.asked}));
        return false;
    }
    return true;
}

// Writes `text` to standard output whole (short writes and EINTR continued), unbuffered
// so that a failure is seen with its errno. The first failure is told once on standard
// error; from then on nothing more is written and every call answers false. A reader
// that has gone away ends the program by SIGPIPE, as it ends cat.
bool write_out(std::string_view text)
{
    static int failure = 0; // the errno of the first failed write
    while (failure == 0 && !text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;
            complain(fill_in(i18n("In die Standardausgabe kann nicht geschrieben werden: %1"),
                             {kallistor::system_reason(failure)}));
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return failure == 0;
}

// True when everything meant for standard output has reached it (write_out keeps
// no buffer).
bool finish_output()
{
    return write_out({});
}

// `text` on one line: each line break becomes a blank and a run of blanks one, so that
// a script pairs each message with its row.
std::string one_line(std::string_view text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
        if (c != ' ' || (!line.empty() && line.back() != ' '))
            line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// A file as the kernel reaches it, links followed: two names of one file compare equal.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identity_of(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identity_of(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// Why a picture file asked for must not be written, or empty: it is the input (a
// picture replaces a file whole, so the circuit would be lost), the file standard
// output goes to (the text answer would go to a file no longer there), or the file of
// another picture of this run. Checked before the input is read, with the files as they
// are then; also through links, and through /dev/stdout and /proc's links.
std::string picture_target_problem(const Arguments &arguments)
{
    const bool from_file = arguments.file && *arguments.file != "-";
    const std::optional<FileIdentity> input =
        from_file ? identity_of(*arguments.file) : identity_of(STDIN_FILENO);
    const std::optional<FileIdentity> output = identity_of(STDOUT_FILENO);
    struct Picture {
        std::string_view option;
        std::string path;
        std::optional<FileIdentity> identity;
    };
    std::vector<Picture> pictures;
    for (const auto &[option, file] :
         {std::pair{"--svg", &arguments.svg_file}, std::pair{"--phasors", &arguments.phasors_file},
          std::pair{"--plot", &arguments.plot_file}}) {
        if (!*file || **file == standard_output_name)
            continue;
        const std::string &path = **file;
        const std::optional<FileIdentity> identity = identity_of(path);
        if (identity && identity == input)
            return fill_in(i18n("%1 %2: Das ist die Eingabe; ein Bild ersetzt sie nicht."),
                           {option, path});
        if (identity && identity == output)
            return fill_in(i18n("%1 %2: Das ist die Standardausgabe; ein Bild geht dorthin mit "
                                "„%1 -“, dann ohne weitere Ausgabe."),
                           {option, path});
        for (const Picture &earlier : pictures) {
            // A file not yet there is known by its name alone.
            const bool same =
                identity ? identity == earlier.identity
                         : !earlier.identity &&
                               std::filesystem::absolute(path).lexically_normal() ==
                                   std::filesystem::absolute(earlier.path).lexically_normal();
            if (same)
                return fill_in(i18n("%1 %2: Dorthin geht schon das Bild von %3."),
                               {option, path, earlier.option});
        }
        pictures.push_back({option, path, identity});
    }
    return {};
}

// Replaces the file at `path` by `text` whole, or leaves it as it was (see
// write_file_atomically: a link is written through, a device or FIFO refused);
// "-" is standard output.
bool write_file(const std::string &path, std::string_view text)
{
    if (path == standard_output_name)
        return write_out(text);
    std::string error;
    std::string reason;
    if (kallistor::write_file_atomically(path, text, error, &reason))
        return true;
    complain(fill_in(i18n("%1 kann nicht geschrieben werden: %2"), {path, reason}));
    return false;
}

// The pictures asked for besides the output: false when one could not be written.
bool write_pictures(const Calculation &calculation, const Arguments &arguments)
{
    const Calculator &calculator = calculation.calculator;
    if (arguments.svg_file) {
        kallistor::SvgCanvas canvas(kallistor::window_width, kallistor::window_height);
        kallistor::paint_window_picture(calculator.circuit(), calculator.solution(), true, canvas);
        // The window shows the opened conductors' check boxes as controls; the picture draws them.
        kallistor::paint_opened_check_boxes(calculator.circuit().opened, canvas);
        if (!write_file(*arguments.svg_file, canvas.document()))
            return false;
    }
    if (arguments.phasors_file) {
        const kallistor::PhasorOptions options;
        const kallistor::PictureSize size =
            kallistor::phasor_picture_size(options, arguments.phasor_table);
        kallistor::SvgCanvas canvas(size.width, size.height);
        kallistor::paint_phasor_picture(calculator.circuit(), calculator.solution(), options,
                                        arguments.phasor_table, canvas);
        if (!write_file(*arguments.phasors_file, canvas.document()))
            return false;
    }
    return true;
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

int run_single(const std::string &text, const Arguments &arguments, const Calculator &start_up)
{
    const Mode mode = arguments.mode;
    Calculation calculation{};
    try {
        calculator_from_text(text, start_up, calculation.calculator);
    } catch (const InputError &error) {
        complain(error.what());
        return exit_bad_input;
    }
    // Only the "report" member needs the painted texts; chosen quantities never do.
    calculate(calculation,
              mode == Mode::json && !arguments.selection && needs_painting(arguments.fields));
    if (!arguments.allow_refused && !calculation.result.messages.empty()) {
        complain(refusal_text(calculation));
        complain(i18n("Die Plausibilitätsprüfung weist die Schaltung zurück. Mit --allow-refused "
                      "wird dennoch geantwortet: mit den Eingaben und der Zurückweisung, ohne "
                      "Ergebnisse."));
        return exit_bad_input;
    }

    if (!write_pictures(calculation, arguments))
        return exit_failure;
    if (arguments.picture_to_standard_output())
        return finish_output() ? exit_ok : exit_failure;

    std::string out;
    switch (mode) {
    case Mode::json:
        if (arguments.selection)
            append_selected_json(out, calculation, *arguments.selection);
        else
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
            complain(shown);
        }
    }
    return write_out(out) && finish_output() ? exit_ok : exit_failure;
}

// A parameter study (--sweep): the circuit of `text` with one number moved over the
// range, as CSV; each refused point an empty row and a message on standard error.
// The circuit itself must read (it may be refused by the plausibility check: the
// points are checked one by one) and the path must name a number of it.
int run_sweep(const std::string &text, const Arguments &arguments, const Calculator &start_up)
{
    const kallistor::SweepPlan &plan = *arguments.sweep;
    Calculation base{};
    nlohmann::json document;
    try {
        calculator_from_text(text, start_up, base.calculator);
        document = nlohmann::json::parse(text);
    } catch (const InputError &error) {
        complain(error.what());
        return exit_bad_input;
    } catch (const nlohmann::json::exception &error) {
        complain(error.what());
        return exit_bad_input;
    }
    if (kallistor::number_at(std::as_const(document), plan.path) == nullptr) {
        complain("--sweep: " + kallistor::no_number_message(plan.path));
        return exit_bad_input;
    }
    const kallistor::SweepTable table =
        kallistor::run_sweep(document, plan, *arguments.selection, start_up);

    if (arguments.plot_file) {
        const kallistor::PlotOptions options;
        kallistor::SvgCanvas canvas(options.width, options.height);
        (void)kallistor::paint_sweep_plot(table, options, canvas);
        if (!write_file(*arguments.plot_file, canvas.document()))
            return exit_failure;
    }
    if (arguments.phasors_file) {
        calculate(base, false);
        const kallistor::PhasorOptions options;
        const kallistor::PictureSize size =
            kallistor::phasor_picture_size(options, arguments.phasor_table);
        kallistor::SvgCanvas canvas(size.width, size.height);
        kallistor::paint_phasor_picture(base.calculator.circuit(), base.calculator.solution(),
                                        options, arguments.phasor_table, canvas,
                                        kallistor::star_point_locus(table));
        if (!write_file(*arguments.phasors_file, canvas.document()))
            return exit_failure;
    }
    // One line per refused point, so that a script can pair messages with rows.
    for (const kallistor::SweepRow &row : table.rows) {
        if (!row.refusal.empty())
            complain(plan.path + " = " + kallistor::shortest_number_text(row.value) + ": " +
                     one_line(row.refusal));
    }
    if (arguments.picture_to_standard_output())
        return finish_output() ? exit_ok : exit_failure;
    std::string out;
    kallistor::append_sweep_csv(out, table);
    return write_out(out) && finish_output() ? exit_ok : exit_failure;
}

// The answer to one line of a batch, with its line end: the JSON object (narrowed to
// the chosen quantities with --select), or the CSV row. A line that cannot be answered
// gets {"error": "..."}, with --csv a row of empty cells and the reason in `errors`
// under the line's number (counted from 1); whatever happens, the answer is one whole
// line.
void answer_line(std::string_view line, std::size_t number, const Calculator &start_up,
                 const Arguments &arguments, Calculation &calculation, std::string &out,
                 std::string &errors)
{
    const std::size_t start = out.size();
    std::string error;
    try {
        calculator_from_text(line, start_up, calculation.calculator);
        const bool sequences = arguments.selection ? needs_sequences(*arguments.selection)
                                                   : needs_sequences(arguments.fields);
        // The chosen quantities are read through selected_values, which makes the
        // forms it needs of them alone.
        calculate(calculation, !arguments.selection && needs_painting(arguments.fields), sequences,
                  arguments.selection.has_value());
        if (arguments.allow_refused || calculation.result.messages.empty()) {
            if (arguments.mode == Mode::csv)
                append_csv_row(out, calculation, *arguments.selection);
            else if (arguments.selection)
                append_selected_json(out, calculation, *arguments.selection);
            else
                append_result_json(out, calculation, arguments.fields);
            if (arguments.mode != Mode::csv)
                out += '\n';
            return;
        }
        error = refusal_text(calculation);
    } catch (const InputError &input_error) {
        error = input_error.what();
    } catch (const std::exception &internal) {
        error = fill_in(i18n("interner Fehler: %1"), {internal.what()});
    } catch (...) {
        error = i18n("interner Fehler");
    }
    out.resize(start);
    if (arguments.mode != Mode::csv) {
        out += dump_line({{"error", error}});
        return;
    }
    append_empty_csv_row(out, *arguments.selection);
    errors += "kallistor-calc: ";
    errors += fill_in(i18n("Zeile %1: %2"), {std::to_string(number), one_line(error)});
    errors += '\n';
}

// True when standard input, read through `in` from descriptor `fd`, has nothing more
// waiting: no byte in the read buffer and none that a read would give without
// blocking. Always false for a file (fd -1), which is read in whole chunks.
bool nothing_waiting(DescriptorReader &in, int fd)
{
    if (fd < 0 || in.in_avail() > 0)
        return false;
    pollfd descriptor{fd, POLLIN, 0};
    return ::poll(&descriptor, 1, 0) == 0;
}

// Lines are read in chunks and shared out among one thread per processor; every
// thread keeps its own state, and the answers are written in input order. A chunk
// ends after 512 lines per thread or once it holds 4 MiB of input per thread, so
// that long lines (each up to 1 MiB) do not pile up gigabytes; and it ends early
// when standard input has nothing more waiting, so that a program that writes one
// line and waits for its answer (a co-process) gets it at once. Every chunk's answers
// are flushed. On two cores the threads answer 200,000 circuits 1.5 to 1.8 times as
// fast as one thread while the other core is free.
int run_batch(DescriptorReader &in, const Calculator &start_up, const Arguments &arguments)
{
    constexpr std::size_t lines_per_worker = 512;
    constexpr std::size_t bytes_per_worker = std::size_t{4} * 1024 * 1024;
    // A line buffer holding more than this is given back after its chunk, so that
    // the idle buffers of all lines stay small as well.
    constexpr std::size_t kept_line_capacity = 4096;
    const std::size_t workers = std::clamp(std::thread::hardware_concurrency(), 1U, 16U);
    const std::size_t chunk_bytes = workers * bytes_per_worker;
    const int waiting_fd = arguments.file && *arguments.file != "-" ? -1 : STDIN_FILENO;
    std::vector<std::unique_ptr<Calculation>> calculations;
    for (std::size_t w = 0; w < workers; ++w)
        calculations.push_back(std::make_unique<Calculation>());
    std::vector<std::string> outputs(workers);
    std::vector<std::string> errors(workers);
    std::vector<std::string> lines(workers * lines_per_worker);

    if (arguments.mode == Mode::csv) {
        std::string header;
        append_csv_header(header, *arguments.selection);
        if (!write_out(header) || std::fflush(stdout) != 0)
            return exit_failure;
    }
    std::size_t answered = 0; // lines before this chunk
    bool more = true;
    while (more) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        while (count < lines.size() && bytes < chunk_bytes) {
            if (!in.read_line(lines[count], max_circuit_file_bytes)) {
                more = false;
                break;
            }
            bytes += lines[count++].size();
            if (nothing_waiting(in, waiting_fd))
                break;
        }
        const auto release_long_lines = [&] {
            for (std::size_t i = 0; i < count; ++i) {
                if (lines[i].capacity() > kept_line_capacity)
                    std::string().swap(lines[i]);
            }
        };

        const std::size_t per_worker = (count + workers - 1) / workers;
        const auto work = [&](std::size_t w) {
            outputs[w].clear();
            errors[w].clear();
            const std::size_t end = std::min(count, (w + 1) * per_worker);
            for (std::size_t i = w * per_worker; i < end; ++i)
                answer_line(lines[i], answered + i + 1, start_up, arguments, *calculations[w],
                            outputs[w], errors[w]);
        };
        // Threads pay off from more than one worker's share of lines or of bytes.
        std::size_t used = workers;
        if ((count <= lines_per_worker && bytes < bytes_per_worker) || count < 2 || workers == 1) {
            used = 1;
            outputs.front().clear();
            errors.front().clear();
            for (std::size_t i = 0; i < count; ++i)
                answer_line(lines[i], answered + i + 1, start_up, arguments, *calculations.front(),
                            outputs.front(), errors.front());
        } else {
            std::vector<std::jthread> threads;
            for (std::size_t w = 1; w < workers; ++w)
                threads.emplace_back(work, w);
            work(0);
        }
        release_long_lines();
        answered += count;
        for (std::size_t w = 0; w < used; ++w) {
            if (!write_out(outputs[w]))
                return exit_failure;
            std::cerr << errors[w];
        }
        if (std::fflush(stdout) != 0)
            return exit_failure;
    }
    // A failed read ends the lines like the end of the input; the caller tells it.
    return finish_output() ? exit_ok : exit_failure;
}

int run(std::span<const std::string_view> given)
{
    std::string refusal;
    const std::optional<Arguments> arguments = parse_arguments(given, refusal);
    if (!arguments) {
        complain(refusal);
        std::cerr << i18n("Mehr dazu: kallistor-calc --help") << '\n';
        return exit_bad_input;
    }
    if (arguments->help) {
        std::string help;
        for (const char *section : usage_sections)
            help += i18n(section);
        return write_out(help) && finish_output() ? exit_ok : exit_failure;
    }
    if (arguments->version)
        return write_out("kallistor-calc " KALLISTOR_VERSION "\n") && finish_output()
                   ? exit_ok
                   : exit_failure;

    // FILE is read only when it is a regular file: a FIFO without a writer would
    // block, a device such as /dev/zero never end. Standard input is read as it comes.
    const bool from_file = arguments->file && *arguments->file != "-";
    const std::string input_name = from_file ? *arguments->file : i18n("die Standardeingabe");
    const auto refuse_file = [&](kallistor::FileKind kind, const std::string &reason) {
        if (kind == kallistor::FileKind::directory)
            complain(fill_in(i18n("%1 ist ein Ordner"), {input_name}));
        else if (kind == kallistor::FileKind::regular) // opened, but a read failed
            complain(fill_in(i18n("%1 kann nicht gelesen werden: %2"), {input_name, reason}));
        else
            complain(fill_in(i18n("%1 kann nicht geöffnet werden: %2"), {input_name, reason}));
        return exit_bad_input;
    };
    const auto unreadable = [&](int error) {
        return refuse_file(kallistor::FileKind::regular, kallistor::system_reason(error));
    };
    if (const std::string problem = picture_target_problem(*arguments); !problem.empty()) {
        complain(problem);
        return exit_bad_input;
    }

    const Calculator start_up = start_up_calculator();
    if (arguments->mode == Mode::batch || arguments->mode == Mode::csv) {
        kallistor::OpenedFile opened;
        if (from_file) {
            opened = kallistor::open_regular_file(*arguments->file);
            if (!opened.fd.valid())
                return refuse_file(opened.kind, opened.reason);
        }
        DescriptorReader reader(from_file ? opened.fd.get() : STDIN_FILENO);
        const int status = run_batch(reader, start_up, *arguments);
        // The lines before a failing read are answered; the failure is told after them.
        if (status == exit_ok && reader.error() != 0)
            return unreadable(reader.error());
        return status;
    }

    std::string text;
    if (from_file) {
        kallistor::FileRead read =
            kallistor::read_regular_file(*arguments->file, max_circuit_file_bytes);
        if (read.outcome == kallistor::FileRead::Outcome::too_large) {
            complain(*arguments->file + ": " + kallistor::too_large_input_message());
            return exit_bad_input;
        }
        if (read.outcome != kallistor::FileRead::Outcome::read)
            return refuse_file(read.kind, read.reason);
        text = std::move(read.bytes);
    } else {
        DescriptorReader reader(STDIN_FILENO);
        std::istream in(&reader);
        text = read_limited(in);
        if (reader.error() != 0)
            return unreadable(reader.error());
    }
    if (arguments->sweep)
        return run_sweep(text, *arguments, start_up);
    return run_single(text, *arguments, start_up);
}

} // namespace

int main(int argc, char **argv)
{
    // A standard descriptor the caller closed is opened on /dev/null the wrong way
    // round: using it still fails (EBADF) and is told as such, and no file this
    // program opens can take its number, so that nothing meant for standard output
    // ever lands in a picture or the input.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    std::ios::sync_with_stdio(false);
    try {
        const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
        if (!choose_language(arguments)) {
            std::cerr << i18n("Mehr dazu: kallistor-calc --help") << '\n';
            return exit_bad_input;
        }
        return run(arguments);
    } catch (const std::exception &error) {
        complain(fill_in(i18n("interner Fehler: %1"), {error.what()}));
    } catch (...) {
        complain(i18n("interner Fehler"));
    }
    return exit_failure;
}
