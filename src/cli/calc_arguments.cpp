/*
 * Reads the calculator's command line into an Arguments value or a reason for refusing it.
 * parse_arguments first collects the options in any order, then checks which of them go together,
 * and only then has the selection and the sweep parsed, so a wrong combination is reported before
 * a fault inside a list. language_option is a separate, tolerant scan for --lang alone, which lets
 * the language be settled before the first message is made. Both scans must agree on which options
 * consume the next argument, so a new option with a value has to be added to each.
 */
#include "cli/calc_arguments.h"

#include "language/language.h"
#include "study/sweep_plot.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kallistor::calc {

namespace {

// The value of an option written "--name VALUE" or "--name=VALUE"; nullopt when
// `argument` is not that option. An option without its value is reported.
std::optional<std::string> option_value(std::string_view name,
                                        std::span<const std::string_view> arguments, std::size_t &i,
                                        bool &missing)
{
    // On the separate form, i is moved onto the value, so the caller's loop goes on behind it. The
    // value is taken even if it begins with a dash.
    const std::string_view argument = arguments[i];
    if (argument == name) {
        if (i + 1 == arguments.size()) {
            missing = true;
            return std::nullopt;
        }
        return std::string(arguments[++i]);
    }
    // The size test guards the index, and the '=' test keeps a longer option that merely begins
    // with this name from matching. "--sweep=a=1:2:3" yields "a=1:2:3"; "--svg=" yields an empty
    // value, which isn't reported as missing.
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=')
        return std::string(argument.substr(name.size() + 1));
    return std::nullopt;
}

} // namespace

bool Arguments::picture_to_standard_output() const
{
    // An option that was not given holds no value and so never equals the name.
    return svg_file == standard_output_name || phasors_file == standard_output_name ||
           plot_file == standard_output_name;
}

// Returns at the first problem, and `refusal` is written only then. --help and --version are
// merely recorded and don't cut the reading short: "--help --foo" is refused.
std::optional<Arguments> parse_arguments(std::span<const std::string_view> given,
                                         std::string &refusal)
{
    Arguments arguments;
    // The mode option as it was written, for the messages; empty as long as no mode was chosen
    // explicitly.
    std::optional<std::string_view> mode_option;
    std::optional<std::string> select_list; // read once the combination is known good
    std::optional<std::string> sweep_text;  // likewise
    bool logarithmic = false;
    bool options_ended = false;
    const auto refuse = [&refusal](std::string_view text) -> std::optional<Arguments> {
        refusal = text;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string_view argument = given[i];
        // A lone "-" counts as the input file, and so does an empty argument. After "--"
        // everything does, whatever its dashes.
        if (options_ended || argument == "-" || !argument.starts_with('-')) {
            if (arguments.file)
                return refuse(i18n("mehr als eine Eingabedatei"));
            arguments.file = std::string(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // Starts afresh for each argument. When option_value sets it, the result is empty and the
        // later names don't match either, so control falls to the next test of `missing`. Each
        // such test must therefore directly follow the options its message is meant for.
        bool missing = false;
        std::optional<std::string> value;
        // The assignment inside the condition is intended: the branch is taken when a value was
        // found. A repeated option overwrites the earlier value.
        if ((value = option_value("--svg", given, i, missing))) {
            arguments.svg_file = value;
        } else if ((value = option_value("--phasors", given, i, missing))) {
            arguments.phasors_file = value;
        } else if ((value = option_value("--plot", given, i, missing))) {
            arguments.plot_file = value;
        } else if (missing) {
            return refuse(fill_in(i18n("%1 braucht einen Dateinamen"), {argument}));
        } else if ((value = option_value("--sweep", given, i, missing))) {
            sweep_text = value;
        } else if (missing) {
            return refuse(i18n("--sweep braucht PFAD=VON:BIS:N"));
        } else if (option_value("--lang", given, i, missing) || missing) {
            // chosen before any message: see choose_language
        } else if ((value = option_value("--fields", given, i, missing))) {
            // Needs no other option to be understood, so it is parsed on the spot, unlike --select
            // and --sweep.
            const std::optional<JsonFields> fields = parse_json_fields(*value);
            if (!fields)
                return refuse(fill_in(i18n("--fields nimmt eine Komma-Liste aus node_potentials, "
                                           "impedances, results, messages, refused, report, "
                                           "table, sequence, line_voltages, band, powers; "
                                           "nicht %1"),
                                      {*value}));
            arguments.fields = *fields;
            arguments.fields_given = true;
        } else if ((value = option_value("--select", given, i, missing))) {
            select_list = value;
        } else if (missing) {
            return refuse(fill_in(i18n("%1 braucht eine Liste"), {argument}));
        } else if (argument == "--help" || argument == "-h") {
            arguments.help = true;
        } else if (argument == "--version") {
            arguments.version = true;
        } else if (argument == "--allow-refused") {
            arguments.allow_refused = true;
        } else if (argument == "--phasor-table") {
            arguments.phasor_table = true;
        } else if (argument == "--log") {
            logarithmic = true;
        } else {
            // The array lives only inside this branch, but its names are string literals, so the
            // view kept in mode_option stays valid after the loop.
            constexpr std::array<std::pair<std::string_view, Mode>, 5> modes{{
                {"--json", Mode::json},
                {"--table", Mode::table},
                {"--netlist", Mode::netlist},
                {"--batch", Mode::batch},
                {"--csv", Mode::csv},
            }};
            const auto *const mode =
                std::ranges::find(modes, argument, [](const auto &entry) { return entry.first; });
            if (mode == modes.end())
                return refuse(fill_in(i18n("unbekannte Option %1"), {argument}));
            // The same mode given twice is accepted; only two different ones are refused.
            if (mode_option && *mode_option != argument)
                return refuse(
                    i18n("nur eine von --json, --table, --netlist, --batch, --csv ist möglich"));
            mode_option = mode->first;
            arguments.mode = mode->second;
        }
    }
    const Mode mode = arguments.mode;
    const bool many = mode == Mode::batch || mode == Mode::csv;
    // The order of these checks decides which message appears when several apply: with both --json
    // and --svg beside --sweep, --json is named.
    if (sweep_text) {
        // A sweep answers with its own CSV; every other answer form is for one circuit
        // or for a batch, and the refused points are answered anyway.
        const auto clash = [&](std::string_view option) {
            return refuse(fill_in(i18n("--sweep verträgt sich nicht mit %1"), {option}));
        };
        if (mode_option)
            return clash(*mode_option);
        if (arguments.fields_given)
            return clash("--fields");
        if (arguments.svg_file)
            return clash("--svg");
        if (arguments.allow_refused)
            return clash("--allow-refused");
        if (!select_list)
            return refuse(i18n("--sweep braucht --select mit den Größen der Spalten"));
        std::string error;
        // Read after the loop so that --log takes effect whether it stands before or after
        // --sweep.
        arguments.sweep = kallistor::parse_sweep_plan(*sweep_text, logarithmic, error);
        if (!arguments.sweep)
            return refuse("--sweep: " + error);
    } else if (logarithmic) {
        return refuse(i18n("--log gehört zu --sweep"));
    } else if (arguments.plot_file) {
        // Ensures that a plot comes with a sweep, and so with --select, on which the plot check
        // further down relies.
        return refuse(i18n("--plot gehört zu --sweep"));
    }
    if (arguments.fields_given && mode != Mode::json && mode != Mode::batch)
        return refuse(i18n("--fields gehört zu --json oder --batch"));
    if (select_list && arguments.fields_given)
        return refuse(i18n("--select und --fields schließen einander aus: --select wählt "
                           "einzelne Größen, --fields ganze Einträge"));
    // A sweep needs --select whatever the mode is, hence the exception for it.
    if (select_list && mode != Mode::json && !many && !arguments.sweep)
        return refuse(i18n("--select gehört zu --json, --batch oder --csv"));
    if (mode == Mode::csv && !select_list)
        return refuse(i18n("--csv braucht --select mit den Größen der Spalten"));
    if (arguments.phasor_table && !arguments.phasors_file)
        return refuse(i18n("--phasor-table gehört zu --phasors"));
    if (many && (arguments.svg_file || arguments.phasors_file))
        return refuse(fill_in(i18n("--svg und --phasors gehören zu einer einzelnen Schaltung, "
                                   "nicht zu %1"),
                              {*mode_option}));
    if (select_list) {
        std::string error;
        arguments.selection = parse_selection(*select_list, error);
        if (!arguments.selection)
            return refuse("--select: " + error);
    }
    // The selection is present here: --plot was refused without --sweep, --sweep without --select,
    // and a list that couldn't be read has already returned.
    if (arguments.plot_file) {
        if (const std::string problem = kallistor::plot_problem(*arguments.selection);
            !problem.empty())
            return refuse("--plot: " + problem);
    }
    // A picture into standard output takes it alone: no second picture there and no
    // text answer around it.
    std::optional<std::string_view> to_output;
    // The pairs point at the members, so no file name is copied. An option that was not given is
    // unequal to the name for standard output and is skipped.
    for (const auto &[option, file] :
         {std::pair{"--svg", &arguments.svg_file}, std::pair{"--phasors", &arguments.phasors_file},
          std::pair{"--plot", &arguments.plot_file}}) {
        if (*file != standard_output_name)
            continue;
        // to_output holds the first option that claimed standard output: "--svg - --plot -" is
        // refused naming --svg and then --plot, in the order of this list and not of the command
        // line.
        if (to_output)
            return refuse(fill_in(i18n("%1 - und %2 - wollen beide in die Standardausgabe; "
                                       "dorthin geht nur ein Bild"),
                                  {*to_output, option}));
        // Only a mode written out clashes here; without one, a single picture may go to standard
        // output.
        if (mode_option)
            return refuse(fill_in(i18n("%1 - schreibt das Bild in die Standardausgabe, wo dann "
                                       "kein Platz für %2 ist"),
                                  {option, *mode_option}));
        to_output = option;
    }
    return arguments;
}

// Reports no errors except a --lang without its value, and passes over whatever it doesn't know,
// leaving that to parse_arguments. If --lang is repeated, the last value stands.
LanguageOption language_option(std::span<const std::string_view> arguments)
{
    LanguageOption option;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--lang") {
            if (i + 1 == arguments.size())
                option.missing = true;
            else
                option.asked = std::string(arguments[++i]);
        } else if (argument.starts_with("--lang=")) {
            // "--lang=" with nothing behind it gives an empty `asked` and doesn't set `missing`.
            option.asked = std::string(argument.substr(std::string_view("--lang=").size()));
        } else if (argument == "--svg" || argument == "--phasors" || argument == "--fields" ||
                   argument == "--select" || argument == "--sweep" || argument == "--plot") {
            // Without this skip, "--svg --lang" would be read as a language option although
            // "--lang" is the picture's file name. The joined form "--svg=FILE" needs none, as its
            // value is in the same argument.
            ++i; // their value is a file name or a list, whatever it reads like
        } else if (argument == "--") {
            break; // file names follow, whatever they read like
        }
    }
    return option;
}

} // namespace kallistor::calc
