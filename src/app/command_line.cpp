/*
 * Turns the window program's arguments into a WindowCommandLine, answers help, version and
 * refusals directly on file descriptors, and works out which display variables are lacking. The
 * steps build on one another: answer_without_window acts on the action the reader chose, and
 * missing_display needs the platform and the -display flag the reader recorded. One table of Qt
 * options drives both the reader and the option list in the help, so an entry added there is
 * accepted and shown alike. No state is kept between calls.
 */
#include "command_line.h"

#include "files/file_io.h"
#include "language/language.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kallistor {

namespace {

// How a Qt option takes its value: none, as the next argument, also as "-name=VALUE",
// or only so.
enum class Value { none, next, next_or_joined, joined };

// The reader compares the name whole, after cutting off the dashes and any "=VALUE", so a
// shortened "-plat" matches nothing.
struct ToolkitOption {
    std::string_view name; // without its dash
    Value value;
};

// The options QGuiApplication, its X11 platform and QApplication take out of the
// command line (Qt 6), in the order the help lists them.
constexpr std::array<ToolkitOption, 23> toolkit_options{{
    {"platform", Value::next},
    {"platformpluginpath", Value::next},
    {"platformtheme", Value::next},
    {"plugin", Value::next},
    {"display", Value::next},
    {"style", Value::next_or_joined},
    {"stylesheet", Value::next_or_joined},
    {"qwindowgeometry", Value::next},
    {"geometry", Value::next},
    {"qwindowtitle", Value::next},
    {"title", Value::next},
    {"qwindowicon", Value::next},
    {"icon", Value::next},
    {"name", Value::next},
    {"session", Value::next},
    {"visual", Value::next},
    {"reverse", Value::none},
    {"widgetcount", Value::none},
    {"sync", Value::none},
    {"nograb", Value::none},
    {"dograb", Value::none},
    {"testability", Value::none},
    {"qmljsdebugger", Value::joined},
}};

// Starts from a fresh result, so a refusal carries no file, platform or Qt options from the
// arguments read before it.
WindowCommandLine refused(std::string reason)
{
    WindowCommandLine command_line;
    command_line.action = WindowCommandLine::Action::refuse;
    command_line.refusal = std::move(reason);
    return command_line;
}

} // namespace

WindowCommandLine read_window_command_line(std::span<const std::string_view> given)
{
    WindowCommandLine command_line;
    // These are only noted in the loop and weighed after it: "-h --foo" is still refused because
    // of --foo, and the order of -h and -v makes no difference.
    bool help = false;
    bool help_all = false;
    bool version = false;
    // Keeps the first file and answers false for a second one, which leaves the first in place for
    // the message of two_files.
    const auto take_file = [&](std::string_view argument) {
        if (!command_line.file) {
            command_line.file = std::string(argument);
            return true;
        }
        return false;
    };
    // Dereferences the file, so it may be called only after take_file has answered false.
    const auto two_files = [&](std::string_view second) {
        return refused(fill_in(i18n("mehr als eine Datei: %1 und %2; das Fenster öffnet eine "
                                    "Schaltung"),
                               {*command_line.file, second}));
    };
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string_view argument = given[i];
        // Everything after "--" is a file name, even "-h"; two names there, or one before and one
        // after, are refused. With "--" as the last argument the subspan is empty and no file is
        // set.
        if (argument == "--") {
            for (const std::string_view name : given.subspan(i + 1)) {
                if (!take_file(name))
                    return two_files(name);
            }
            break;
        }
        // An empty argument and a lone "-" count as file names. The size test comes first because
        // front() needs a character.
        if (argument.size() < 2 || argument.front() != '-') {
            if (!take_file(argument))
                return two_files(argument);
            continue;
        }
        if (argument == "-h" || argument == "--help" || argument == "-?") {
            help = true;
            continue;
        }
        if (argument == "--help-all") {
            help_all = true;
            continue;
        }
        if (argument == "-v" || argument == "--version") {
            version = true;
            continue;
        }
        // Qt reads its options with one dash or two.
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // Being optional, it tells "-style=" (joined, with an empty value) from "-style" (value in
        // the next argument).
        std::optional<std::string_view> joined;
        // The first '=' splits, so "--style=a=b" gives the name "style" and the value "a=b". The
        // value must be cut out before the name is shortened.
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            joined = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto *const option = std::ranges::find(toolkit_options, name, &ToolkitOption::name);
        const bool takes_joined =
            option != toolkit_options.end() &&
            (option->value == Value::next_or_joined || option->value == Value::joined);
        // The test for end() must stay first, as the later ones read option->value.
        // "-platform=xcb" is refused because platform takes its value only as the next argument,
        // "-reverse=1" because reverse takes none, and a bare "-qmljsdebugger" because its value
        // must be joined.
        if (option == toolkit_options.end() || (joined && !takes_joined) ||
            (!joined && option->value == Value::joined))
            return refused(fill_in(i18n("unbekannte Option %1"), {argument}));
        // Passed on exactly as written, with its dashes and any joined value.
        command_line.toolkit_arguments.emplace_back(argument);
        std::optional<std::string_view> value = joined;
        // The next argument is taken as the value whatever it looks like: "-platform -h" asks for
        // a platform named "-h", not for the help.
        if (!joined && option->value != Value::none) {
            if (i + 1 == given.size())
                return refused(fill_in(i18n("%1 braucht einen Wert"), {argument}));
            value = given[++i];
            command_line.toolkit_arguments.emplace_back(*value);
        }
        // The table gives platform a separate value, so one has been read by now. If the option is
        // repeated, the last value stands.
        if (name == "platform")
            command_line.platform = std::string(*value);
        if (name == "display")
            command_line.display_given = true;
    }
    // With several of these given, --help-all wins over --help, and --help over --version.
    if (help_all)
        command_line.action = WindowCommandLine::Action::help_all;
    else if (help)
        command_line.action = WindowCommandLine::Action::help;
    else if (version)
        command_line.action = WindowCommandLine::Action::version;
    return command_line;
}

std::string window_help(bool toolkit)
{
    std::string help = i18n(R"(Aufruf: kallistor [OPTIONEN] [DATEI]
Kallistor: Dreiphasennetz 230 V / 400 V, 50 Hz, mit zwei Verbrauchern. Das Fenster
öffnet die Schaltung aus DATEI (JSON, wie das Fenster sie speichert oder wie
kallistor-calc sie liest), ohne DATEI die Schaltung des Programmstarts.

Optionen:
  -h, --help     diese Hilfe ausgeben
  --help-all     diese Hilfe mit den Optionen von Qt ausgeben
  -v, --version  den Namen und die Version ausgeben
  --             Ende der Optionen: das nächste Argument ist die DATEI, auch
                 eines wie "-x"

Rückgabewert: 0 das Fenster wurde geschlossen oder die Hilfe ausgegeben; 1 keine
Anzeige oder die Standardausgabe kann nicht geschrieben werden; 2 fehlerhafte
Argumente. Der Grund steht in der Standardfehlerausgabe.
)");
    if (!toolkit)
        return help;
    help += i18n(R"(
Die Optionen von Qt (siehe die Dokumentation von QApplication), mit einem Strich
oder zwei:
)");
    // TRANSLATORS: the value of a Qt option in the help, in capitals.
    const std::string value = i18n("WERT");
    // Lines of at most 80 columns, each option starting with two blanks.
    std::string line;
    for (const ToolkitOption &option : toolkit_options) {
        std::string text = "  -" + std::string(option.name);
        if (option.value == Value::next || option.value == Value::next_or_joined)
            text += " " + value;
        else if (option.value == Value::joined)
            text += "=" + value;
        // With "WERT" as the value, the first four options take 16 + 26 + 21 + 14 = 77 columns; "
        // -display WERT" would make 92, so it begins the next line. The test for an empty line
        // avoids a blank one before an option that is too long by itself.
        if (!line.empty() && line.size() + text.size() > 80) {
            help += line + "\n";
            line.clear();
        }
        line += text;
    }
    // The loop flushes a line only when the next option doesn't fit, so the last one is added
    // here.
    return help + line + "\n";
}

bool write_whole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // write() sets no errno when it returns 0, yet callers read the reason from there.
            // Giving up also keeps the loop from spinning without progress.
            if (written == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<int> answer_without_window(const WindowCommandLine &command_line, int out_fd,
                                         int err_fd)
{
    // The result of the write is dropped: if standard error fails too, the exit status is all that
    // remains to tell of it.
    const auto complain = [err_fd](std::string_view text) {
        std::string line = "kallistor: ";
        line += text;
        line += '\n';
        write_whole(err_fd, line);
    };
    std::string out;
    switch (command_line.action) {
    case WindowCommandLine::Action::open_window:
        return std::nullopt;
    case WindowCommandLine::Action::refuse:
        complain(fill_in(i18n("%1 (mehr dazu: kallistor --help)"), {command_line.refusal}));
        return window_exit_bad_arguments;
    case WindowCommandLine::Action::help:
    case WindowCommandLine::Action::help_all:
        out = window_help(command_line.action == WindowCommandLine::Action::help_all);
        break;
    case WindowCommandLine::Action::version:
        out = "kallistor " KALLISTOR_VERSION "\n";
        break;
    }
    if (write_whole(out_fd, out))
        return window_exit_ok;
    // errno still has to be the one write_whole left, so no call that may change it belongs
    // between the two.
    complain(fill_in(i18n("In die Standardausgabe kann nicht geschrieben werden: %1"),
                     {system_reason(errno)}));
    return window_exit_failure;
}

// Walks the platform list and returns empty at the first entry that can run; only when all of them
// fail are the collected variables named. "xcb;wayland" with neither variable set reports
// "DISPLAY/WAYLAND_DISPLAY".
std::string
missing_display(const WindowCommandLine &command_line,
                const std::function<std::optional<std::string>(const char *name)> &environment)
{
    // A variable set to an empty string counts as unset.
    const auto set = [&](const char *name) {
        const std::optional<std::string> value = environment(name);
        return value && !value->empty();
    };
    const bool x11 = set("DISPLAY") || command_line.display_given;
    const bool wayland = set("WAYLAND_DISPLAY");
    // A given -platform replaces the environment's list entirely, even when its value is empty.
    const std::string platforms =
        command_line.platform.value_or(environment("QT_QPA_PLATFORM").value_or(std::string()));
    std::vector<std::string> lacking; // the variables the platforms tried would need
    bool any = false;
    std::size_t start = 0;
    // The "<=" lets an empty list run the body once, as one empty entry meaning Qt's own choice.
    // After the last entry, start is size() + 1 and the loop ends.
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        start = end + 1;
        const std::string name = entry.substr(0, entry.find(':'));
        // An empty entry counts only in first place; the one after the semicolon in "xcb;" is
        // skipped.
        if (name.empty() && any)
            continue;
        any = true;
        if (name.empty()) { // Qt's own choice: X11, or Wayland in a Wayland session
            if (x11 || wayland)
                return {};
            // Assigning loses nothing, since an empty entry gets here only as the first.
            lacking = {"DISPLAY", "WAYLAND_DISPLAY"};
        } else if (name == "xcb") {
            if (x11)
                return {};
            lacking.emplace_back("DISPLAY");
        } else if (name.starts_with("wayland")) {
            if (wayland)
                return {};
            lacking.emplace_back("WAYLAND_DISPLAY");
        } else {
            return {};
        }
    }
    std::string variables;
    for (std::size_t k = 0; k < lacking.size(); ++k) {
        // Names each variable once, at its first place: ";xcb" collects DISPLAY, WAYLAND_DISPLAY
        // and DISPLAY again, and the last is skipped.
        if (std::find(lacking.begin(), lacking.begin() + static_cast<std::ptrdiff_t>(k),
                      lacking[k]) != lacking.begin() + static_cast<std::ptrdiff_t>(k))
            continue;
        variables += variables.empty() ? "" : "/";
        variables += lacking[k];
    }
    return fill_in(i18n("keine Anzeige (%1 ist nicht gesetzt): Das Fenster braucht eine "
                        "grafische Sitzung; kallistor-calc rechnet ohne Fenster."),
                   {variables});
}

} // namespace kallistor
