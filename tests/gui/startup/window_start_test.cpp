// The window program's start, up to the point where it needs a display: its command
// line (read in-process), and the program itself run as a child with an environment
// of the test's making, with and without a display. It never opens a window: every
// case ends before, with one line on standard error or the help.

#include "command_line.h"

#include "test_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {
namespace {

namespace fs = std::filesystem;
using Action = WindowCommandLine::Action;

// Lets a test pass a braced list. The list starts with the first argument, without the program's
// name.
WindowCommandLine read(const std::vector<std::string_view> &given)
{
    return read_window_command_line(given);
}

struct ReadCase {
    std::vector<std::string_view> given;
    Action action;
    // Empty when no file is named; "-" is handed on as a name like others.
    std::optional<std::string> file;
    std::vector<std::string> toolkit; // the arguments the application gets
    // Empty unless the action is refuse. The program itself puts "kallistor: " in front and a hint
    // at --help behind.
    std::string refusal;
};

// Options may stand before or after the file, and "--" ends them, so "-x.json" after it is a file.
// An unknown option is refused even beside --help. Where two requests meet, neither the first nor
// the last simply wins: -? before --version gives help, --help before --help-all gives help_all.
TEST(WindowCommandLine, TakesOneFileQtsOptionsAndNothingElse)
{
    const std::string more = "; das Fenster öffnet eine Schaltung";
    const ReadCase cases[] = {
        {{}, Action::open_window, {}, {}, ""},
        {{"c.json"}, Action::open_window, "c.json", {}, ""},
        {{"-"}, Action::open_window, "-", {}, ""},
        {{"-platform", "offscreen", "c.json"},
         Action::open_window,
         "c.json",
         {"-platform", "offscreen"},
         ""},
        {{"c.json", "--platform", "xcb", "-reverse"},
         Action::open_window,
         "c.json",
         {"--platform", "xcb", "-reverse"},
         ""},
        // A value that starts with a dash is still the value, as Qt reads it.
        {{"-qwindowtitle", "-x-", "-style=Fusion", "-stylesheet", "s.qss"},
         Action::open_window,
         {},
         {"-qwindowtitle", "-x-", "-style=Fusion", "-stylesheet", "s.qss"},
         ""},
        {{"-qmljsdebugger=port:1234"}, Action::open_window, {}, {"-qmljsdebugger=port:1234"}, ""},
        {{"--", "-x.json"}, Action::open_window, "-x.json", {}, ""},
        {{"-h"}, Action::help, {}, {}, ""},
        {{"-?", "--version"}, Action::help, {}, {}, ""},
        {{"--help", "--help-all"}, Action::help_all, {}, {}, ""},
        {{"-v", "c.json"}, Action::version, "c.json", {}, ""},
        {{"a.json", "b.json"},
         Action::refuse,
         {},
         {},
         "mehr als eine Datei: a.json und b.json" + more},
        {{"a.json", "--", "-b"},
         Action::refuse,
         {},
         {},
         "mehr als eine Datei: a.json und -b" + more},
        {{"--", "a", "b"}, Action::refuse, {}, {}, "mehr als eine Datei: a und b" + more},
        {{"--bogus"}, Action::refuse, {}, {}, "unbekannte Option --bogus"},
        {{"-help"}, Action::refuse, {}, {}, "unbekannte Option -help"},
        {{"--help", "-x"}, Action::refuse, {}, {}, "unbekannte Option -x"},
        // Qt reads these values only as the next argument, or only after '='.
        {{"-platform=offscreen"}, Action::refuse, {}, {}, "unbekannte Option -platform=offscreen"},
        {{"-qmljsdebugger", "port:1"}, Action::refuse, {}, {}, "unbekannte Option -qmljsdebugger"},
        {{"-reverse=1"}, Action::refuse, {}, {}, "unbekannte Option -reverse=1"},
        {{"c.json", "-platform"}, Action::refuse, {}, {}, "-platform braucht einen Wert"},
    };
    for (const ReadCase &c : cases) {
        // The cases have no names, so a failure is traced by the arguments themselves.
        std::string shown;
        for (const std::string_view argument : c.given)
            shown += std::string(argument) + " ";
        SCOPED_TRACE(shown);
        const WindowCommandLine line = read(c.given);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refusal, c.refusal);
        // After a refusal the file and the toolkit arguments are left open; the empty entries in
        // those cases are not compared.
        if (c.action != Action::refuse) {
            EXPECT_EQ(line.file, c.file);
            EXPECT_EQ(line.toolkit_arguments, c.toolkit);
        }
    }
    // These two members carry what the command line says about the display, with one dash or two.
    EXPECT_EQ(read({"-platform", "offscreen"}).platform, "offscreen");
    EXPECT_TRUE(read({"--display", ":1"}).display_given);
    EXPECT_FALSE(read({"-platform", "xcb"}).display_given);
}

struct DisplayCase {
    std::vector<std::string_view> given;
    std::map<std::string, std::string> environment;
    std::string lacking; // the variables the refusal names; empty: a display to try
};

TEST(WindowCommandLine, KnowsWhenThePlatformHasNoDisplay)
{
    // The option -platform goes before QT_QPA_PLATFORM. That variable may list several platforms
    // split by semicolons, and one that can be tried is enough; what follows a colon, as in
    // "xcb:nograb", does not change the variable needed. The refusal names the variables in the
    // order of the list: "wayland-egl;xcb" gives WAYLAND_DISPLAY/DISPLAY, while no platform at all
    // gives DISPLAY/WAYLAND_DISPLAY.
    const DisplayCase cases[] = {
        {{}, {}, "DISPLAY/WAYLAND_DISPLAY"},
        {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "DISPLAY/WAYLAND_DISPLAY"},
        {{}, {{"DISPLAY", ":0"}}, ""},
        {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {{"-display", ":1"}, {}, ""},
        {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
        {{}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "DISPLAY"},
        {{}, {{"QT_QPA_PLATFORM", "xcb:nograb"}}, "DISPLAY"},
        {{}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, "WAYLAND_DISPLAY"},
        {{}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, ""},
        {{}, {{"QT_QPA_PLATFORM", "wayland-egl;xcb"}}, "WAYLAND_DISPLAY/DISPLAY"},
        {{}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, ""},
        {{"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, "DISPLAY"},
    };
    for (const DisplayCase &c : cases) {
        // Reads the case's own variables instead of the process's, so the machine running the test
        // has no say. A name that is not in the map is unset; the second case expects a variable
        // set to nothing to count the same.
        const auto environment = [&](const char *name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
        };
        std::string shown;
        for (const auto &[name, value] : c.environment)
            shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        const std::string missing = missing_display(read(c.given), environment);
        if (c.lacking.empty())
            EXPECT_EQ(missing, "");
        else
            EXPECT_EQ(missing, "keine Anzeige (" + c.lacking +
                                   " ist nicht gesetzt): Das Fenster braucht eine grafische "
                                   "Sitzung; kallistor-calc rechnet ohne Fenster.");
    }
}

// A normal exit sets the status and leaves the signal 0; a signal does the reverse. When no child
// could be started or waited for, both keep their first values, and a test that expects a status
// fails on -1.
struct WindowRun {
    int status = -1; // the exit status; -1 when the program ended by a signal
    int signal = 0;
    // Stays empty when the caller names an output of its own.
    std::string out;
    std::string err;
};

// Runs the window program with `arguments` and nothing in its environment but PATH, a
// HOME of its own (no remembered language), LANG=C and `environment` (which may set
// LANG otherwise); standard output
// goes to `output` (a file of the test's own when empty).
WindowRun run_window(const std::vector<std::string> &arguments,
                     const std::vector<std::string> &environment, const std::string &output = {})
{
    // The process id keeps test programs running side by side apart, the counter the runs within
    // one of them.
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("kallistor-window-start-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Makes the run's directory along with the home in it; the child's output files need it to
    // exist.
    fs::create_directories(dir / "home");
    const std::string out_path = output.empty() ? (dir / "out").string() : output;
    const std::string err_path = (dir / "err").string();
    std::vector<std::string> variables{"PATH=/usr/bin:/bin", "HOME=" + (dir / "home").string(),
                                       "LANG=C"};
    for (const std::string &variable : environment) {
        // Keeps the '=' in the name, so "LANG=en_US.UTF-8" replaces "LANG=C" but would leave a
        // LANGUAGE entry alone. Every entry passed in must contain an '='.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(variables, [&](const std::string &set) { return set.starts_with(name); });
        variables.push_back(variable);
    }
    std::vector<std::string> words{KALLISTOR_WINDOW_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, and those of envp into variables, so neither
    // vector may grow or change from here until the child has started.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    // execve finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // All strings and arrays are ready before the fork, so the child makes only system calls until
    // the program replaces it. That matters if the test process has other threads, whose locks the
    // child would inherit as they stand.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves without flushing the stream buffers copied from the parent. 126 tells a
        // failed redirection and 127 a program that could not be started; no test expects either.
        // The alarm outlasts execve, so a hanging program ends by a signal, which the parent then
        // records.
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        ::alarm(60); // a program that waits for a window fails the test instead of hanging it
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    WindowRun run;
    int status = 0;
    // A failed fork gives -1, with which waitpid would wait for any child, hence the check first.
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    // Only the run's own file is read back; a caller's output may be a device such as /dev/full.
    // Both reads must come before the directory is removed.
    if (output.empty())
        run.out = read_whole_file(dir / "out");
    run.err = read_whole_file(err_path);
    fs::remove_all(dir);
    return run;
}

// Without a display and with one that cannot be reached: Qt is never asked before the
// arguments are checked, and a display that fails is told, never an abort.
const std::vector<std::vector<std::string>> displays = {
    {},
    {"DISPLAY=:98765"},
    {"DISPLAY=:98765", "QT_QPA_PLATFORM=xcb"},
    {"QT_QPA_PLATFORM=offscreen"},
};

TEST(WindowStart, BadArgumentsAreOneLineAndExitTwoWithOrWithoutADisplay)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::string more = " (mehr dazu: kallistor --help)\n";
    const Case cases[] = {
        {{"a.json", "b.json"},
         "kallistor: mehr als eine Datei: a.json und b.json; das Fenster öffnet eine Schaltung" +
             more},
        {{"--bogus"}, "kallistor: unbekannte Option --bogus" + more},
        {{"--help", "--bogus"}, "kallistor: unbekannte Option --bogus" + more},
        {{"c.json", "-platform"}, "kallistor: -platform braucht einen Wert" + more},
    };
    // Each of the four bad command lines runs in each of the four environments, sixteen runs in
    // all, and must end the same way.
    for (const std::vector<std::string> &display : displays) {
        for (const Case &c : cases) {
            // An empty list has no front, so the case without a display gets a name of its own.
            SCOPED_TRACE((display.empty() ? std::string("no display") : display.front()) + ", " +
                         c.arguments.front());
            const WindowRun run = run_window(c.arguments, display);
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            // Compares the whole text, so a further line from Qt would fail the test as well.
            EXPECT_EQ(run.err, c.err);
        }
    }
}

TEST(WindowStart, NoDisplayIsOneLineAndExitOne)
{
    // No c.json is made for this run, yet the message is about the display alone.
    const WindowRun unset = run_window({"c.json"}, {});
    EXPECT_EQ(unset.signal, 0);
    EXPECT_EQ(unset.status, 1);
    EXPECT_EQ(unset.out, "");
    EXPECT_EQ(unset.err, "kallistor: keine Anzeige (DISPLAY/WAYLAND_DISPLAY ist nicht gesetzt): "
                         "Das Fenster braucht eine grafische Sitzung; kallistor-calc rechnet ohne "
                         "Fenster.\n");

    // A display that does not answer: Qt's own reason, in one line.
    const WindowRun unreachable = run_window({}, {"DISPLAY=:98765"});
    EXPECT_EQ(unreachable.signal, 0) << unreachable.err;
    EXPECT_EQ(unreachable.status, 1);
    // The reason is in Qt's words, so only its frame is checked: one line, the program's opening
    // words and the display that was tried.
    EXPECT_EQ(lines_of(unreachable.err).size(), 1U) << unreachable.err;
    EXPECT_TRUE(unreachable.err.starts_with("kallistor: das Fenster kann nicht starten: "))
        << unreachable.err;
    EXPECT_NE(unreachable.err.find(":98765"), std::string::npos) << unreachable.err;
}

TEST(WindowStart, HelpAndVersionNeedNoDisplayAndTellAFullDisk)
{
    for (const std::vector<std::string> &display : displays) {
        const WindowRun version = run_window({"--version"}, display);
        EXPECT_EQ(version.status, 0);
        // The macro is a string literal that the compiler joins with its neighbours.
        EXPECT_EQ(version.out, "kallistor " KALLISTOR_VERSION "\n");
        EXPECT_EQ(version.err, "");
        const WindowRun help = run_window({"--help", "c.json"}, display);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("Aufruf: kallistor [OPTIONEN] [DATEI]\n")) << help.out;
        EXPECT_EQ(help.out.find("-platform"), std::string::npos)
            << "Qt's options only in --help-all";
        EXPECT_EQ(help.err, "");
    }
    const WindowRun all = run_window({"--help-all"}, {});
    EXPECT_EQ(all.status, 0);
    // The long help repeats the short one in full and adds to it after its end.
    EXPECT_TRUE(all.out.starts_with(run_window({"--help"}, {}).out));
    EXPECT_NE(all.out.find("  -platform WERT  "), std::string::npos) << all.out;
    for (const std::string &line : lines_of(all.out))
        EXPECT_LE(line.size(), 82U) << line; // 80 columns, and an umlaut takes two bytes

    // This LANG takes the place of the usual LANG=C, under which the program speaks German.
    const WindowRun english = run_window({"--help"}, {"LANG=en_US.UTF-8"});
    EXPECT_TRUE(english.out.starts_with("Usage: kallistor [OPTIONS] [FILE]\n")) << english.out;
    EXPECT_EQ(run_window({"--bogus"}, {"LANG=en_US.UTF-8"}).err,
              "kallistor: unknown option --bogus (try kallistor --help)\n");

    // Opening /dev/full succeeds but writing to it fails for lack of space. The program has to
    // notice that and exit with 1, where the same options otherwise give 0.
    for (const char *option : {"--help", "--help-all", "--version"}) {
        const WindowRun full = run_window({option}, {}, "/dev/full");
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_EQ(full.err, "kallistor: In die Standardausgabe kann nicht geschrieben werden: "
                            "Kein Platz mehr auf dem Gerät\n")
            << option;
    }
}

} // namespace
} // namespace kallistor::test
