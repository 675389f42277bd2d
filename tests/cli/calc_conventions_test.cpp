// kallistor-calc behaves as the Unix tools around it: every failure to open, read or
// write says which file and why, in the language chosen; a failed write to standard
// output is an error, a reader that stops early is not; "--" ends the options; the
// help and every message are in one language.

#include "calc_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

namespace fs = std::filesystem;

// Goes in front of the command as a variable assignment for that one run.
constexpr std::string_view english_locale = "LANG=en_US.UTF-8";

// The three ways of asking for a language: the C locale (German), --lang en and an
// English locale. Each run is limited by `timeout`: one that blocked (on a FIFO
// without a writer, say) fails with status 124 instead of hanging the test.
struct Answers {
    CalcRun german;
    CalcRun english;
    CalcRun english_by_locale;
};

// Runs the same arguments once for each member of Answers. An empty output leaves standard output
// to be captured by run_calc; otherwise the text is a piece of shell syntax, such as ">
// /dev/full", that says where the output goes.
Answers in_both_languages(const std::string &arguments, std::string_view input,
                          std::string_view output = {})
{
    const auto run = [&](const std::string &with, std::string_view environment) {
        return output.empty() ? run_calc(with, input, environment)
                              : run_calc_into(output, with, input, environment);
    };
    // The braces fill german, english and english_by_locale in this order. "--lang en" stands in
    // front so that an option at the end of the arguments, such as a "--select" without its list,
    // stays the last word and still lacks its value.
    return {run(arguments, "timeout 20"), run("--lang en " + arguments, "timeout 20"),
            run(arguments, std::string(english_locale) + " timeout 20")};
}

// Compares the messages whole, so the expected texts need the program's name in front and the line
// break at the end, and a message given twice fails. Standard output has to stay empty as well: a
// failed run leaves no half result there.
void expect_said(const Answers &answers, int status, const std::string &german,
                 const std::string &english, const std::string &what)
{
    EXPECT_EQ(answers.german.status, status) << what;
    EXPECT_EQ(answers.german.err, german) << what;
    EXPECT_EQ(answers.german.out, "") << what;
    // Both ways of asking for English have to give the same words and the same status.
    for (const CalcRun *run : {&answers.english, &answers.english_by_locale}) {
        EXPECT_EQ(run->status, status) << what;
        EXPECT_EQ(run->err, english) << what;
        EXPECT_EQ(run->out, "") << what;
    }
}

// Gives each test a directory of its own: GoogleTest builds a new fixture object for each test,
// which initialises dir_ again, and TearDown removes the directory with all that the test put
// there.
class CalcConventions : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    void put(const std::string &name, const std::string &text) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a run reads it; binary mode keeps the text byte for byte.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_ = fresh_directory();
};

// Root reads and writes past permissions, so the cases are the ones no user passes.
TEST_F(CalcConventions, EveryFileFailureNamesTheFileAndTheReason)
{
    put("circuit.json", "{}");
    fs::create_directory(dir_ / "folder");
    // Nothing ever writes to this pipe, so a run that simply opened it for reading would block
    // until `timeout` ends it. ASSERT stops the test here, as the FIFO case means nothing without
    // the pipe.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    const std::string missing = path("missing.json");
    // Uses a regular file as if it were a folder, which the system reports as "Not a directory"
    // and not as a missing file.
    const std::string under_file = path("circuit.json/x.json");
    const std::string folder = path("folder");
    const std::string fifo = path("fifo");
    // The folder "none" is never created, so the picture has no place to go.
    const std::string no_folder_svg = path("none/picture.svg");
    const std::string under_file_svg = path("circuit.json/picture.svg");
    struct Case {
        std::string arguments;
        int status;
        std::string german;
        std::string english;
        std::string input = {}; // a redirection of standard input, instead of "{}"
    };
    // The status tells the two sides apart: 2 when the input cannot be opened or read, 1 when a
    // picture cannot be written.
    const Case cases[] = {
        {missing, 2, missing + " kann nicht geöffnet werden: Datei oder Ordner nicht vorhanden",
         "cannot open " + missing + ": No such file or directory"},
        {"--batch " + missing, 2,
         missing + " kann nicht geöffnet werden: Datei oder Ordner nicht vorhanden",
         "cannot open " + missing + ": No such file or directory"},
        {under_file, 2, under_file + " kann nicht geöffnet werden: Kein Ordner",
         "cannot open " + under_file + ": Not a directory"},
        {folder, 2, folder + " ist ein Ordner", folder + " is a directory"},
        {"--batch " + fifo, 2,
         fifo + " kann nicht geöffnet werden: Sie ist keine gewöhnliche Datei, sondern eine "
                "benannte Pipe (FIFO).",
         "cannot open " + fifo + ": It is not a regular file but a named pipe (FIFO)."},
        {"--svg " + no_folder_svg, 1,
         no_folder_svg + " kann nicht geschrieben werden: Datei oder Ordner nicht vorhanden",
         "cannot write " + no_folder_svg + ": No such file or directory"},
        {"--phasors " + under_file_svg, 1,
         under_file_svg + " kann nicht geschrieben werden: Kein Ordner",
         "cannot write " + under_file_svg + ": Not a directory"},
        {"--svg " + folder, 1,
         folder + " kann nicht geschrieben werden: Sie ist keine gewöhnliche Datei, sondern "
                  "ein Ordner.",
         "cannot write " + folder + ": It is not a regular file but a folder."},
        // Standard input a folder: reading it fails with EISDIR.
        {"", 2, "die Standardeingabe kann nicht gelesen werden: Ist ein Ordner",
         "cannot read standard input: Is a directory", "< " + folder},
        {"--batch", 2, "die Standardeingabe kann nicht gelesen werden: Ist ein Ordner",
         "cannot read standard input: Is a directory", "< " + folder},
        {"--json", 2, "die Standardeingabe kann nicht gelesen werden: Ungültiger Dateideskriptor",
         "cannot read standard input: Bad file descriptor", "<&-"},
    };
    for (const Case &c : cases) {
        // A redirection of standard input travels in the output argument, together with one that
        // discards standard output. For the folder case this gives "< " with the folder's path,
        // then "> /dev/null".
        const Answers answers =
            c.input.empty() ? in_both_languages(c.arguments, "{}")
                            : in_both_languages(c.arguments, "", c.input + " > /dev/null");
        expect_said(answers, c.status, "kallistor-calc: " + c.german + "\n",
                    "kallistor-calc: " + c.english + "\n", c.arguments);
    }
    // A picture that cannot be written must not leave the missing folder behind, created on the
    // way.
    EXPECT_FALSE(fs::exists(dir_ / "none"));
}

TEST_F(CalcConventions, AFailedWriteToStandardOutputIsAnError)
{
    // Writing to /dev/full fails with "no space left", while a descriptor closed by ">&-" is a bad
    // one. These are two different reasons, and the message has to name the right one.
    const std::string full = "In die Standardausgabe kann nicht geschrieben werden: Kein Platz "
                             "mehr auf dem Gerät";
    const std::string full_en = "cannot write to standard output: No space left on device";
    const std::string closed = "In die Standardausgabe kann nicht geschrieben werden: Ungültiger "
                               "Dateideskriptor";
    const std::string closed_en = "cannot write to standard output: Bad file descriptor";
    // Two thousand circuits give the batch runs a long output, so that a write can fail while
    // there are still lines to answer.
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "{}\n";
    struct Case {
        std::string arguments;
        std::string input;
        std::string output;
        std::string german;
        std::string english;
    };
    // The help and the version are held to the same rule as results, although they read no
    // circuit.
    const Case cases[] = {
        {"", "{}", "> /dev/full", full, full_en},
        {"--json", "{}", ">&-", closed, closed_en},
        {"--table", "{}", "> /dev/full", full, full_en},
        {"--batch --fields results", lines, "> /dev/full", full, full_en},
        {"--batch", lines, ">&-", closed, closed_en},
        {"--help", "", "> /dev/full", full, full_en},
        {"--help", "", ">&-", closed, closed_en},
        {"--version", "", "> /dev/full", full, full_en},
    };
    for (const Case &c : cases) {
        const Answers answers = in_both_languages(c.arguments, c.input, c.output);
        // The status is 1 in each form of output, and the exact comparison allows one message for
        // the whole run, not one for each of the 2000 answers.
        expect_said(answers, 1, "kallistor-calc: " + c.german + "\n",
                    "kallistor-calc: " + c.english + "\n", c.arguments + " " + c.output);
    }
}

// As with cat: a reader that has read enough and gone is no error worth a message.
TEST_F(CalcConventions, AReaderThatStopsEarlyEndsTheRunQuietly)
{
    // The output has to be larger than a pipe holds, or the program could finish without noticing
    // that the reader has gone. An answer begins with {"results":{"I_1A": which is 19 bytes, so
    // 20000 of them make at least 380000 bytes, against the 65536 of a usual Linux pipe.
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "{}\n";
    for (const char *arguments : {"--batch --fields results", "--help"}) {
        // head leaves after one byte. The shell normally reports the status of the last command in
        // a pipeline, here head, so standard error is what shows whether the program complained.
        const CalcRun run =
            run_calc_into("| head -c 1 > /dev/null", arguments, lines, "timeout 60");
        EXPECT_EQ(run.err, "") << arguments;
    }
}

TEST_F(CalcConventions, DoubleDashEndsTheOptions)
{
    // Three conductors with L2 opened differ from what "{}" gives, and the same text serves as
    // file and as standard input, so the outputs can be compared directly.
    const std::string circuit = R"({"line": {"conductors": 3, "opened": ["L2"]}})";
    // The files bear the names of options, one of them unknown to the program and two that it
    // knows.
    for (const char *name : {"-x", "--json", "--help"})
        put(name, circuit);
    // The runs on standard input supply the expected outputs; if one of them failed, the
    // comparisons below would mean nothing, hence the ASSERTs.
    const CalcRun from_input = run_calc("", circuit);
    const CalcRun table_from_input = run_calc("--table", circuit);
    ASSERT_EQ(from_input.status, 0) << from_input.err;
    ASSERT_EQ(table_from_input.status, 0) << table_from_input.err;
    // The run has to start inside the directory, because a name with a path in front would no
    // longer begin with a dash.
    const std::string in_dir = "cd '" + dir_.string() + "' &&";
    struct Case {
        const char *arguments;
        // Refers to the outputs of the two runs above, which outlive the table.
        const std::string &expected;
    };
    // A lone "-" keeps its meaning of standard input even after "--": no file of that name exists
    // here, and the table still comes out.
    const Case cases[] = {
        {"-- -x", from_input.out},
        {"-- --json", from_input.out},
        {"-- --help", from_input.out},
        {"--table -- -x", table_from_input.out},
        {"--table -- -", table_from_input.out},
        {"-- ./-x", from_input.out},
    };
    for (const Case &c : cases) {
        const CalcRun run = run_calc(c.arguments, circuit, in_dir);
        EXPECT_EQ(run.status, 0) << c.arguments << run.err;
        EXPECT_EQ(run.out, c.expected) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
    // Without "--" such a name is an option, and a second name one file too many.
    const CalcRun option = run_calc("-x", circuit, in_dir);
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err, "kallistor-calc: unbekannte Option -x\nMehr dazu: kallistor-calc --help\n");
    // Both files exist, so it is their number that is refused and not one of the names.
    const CalcRun two = run_calc("-- -x --json", circuit, in_dir);
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "kallistor-calc: mehr als eine Eingabedatei\nMehr dazu: kallistor-calc --help\n");
    // The value of --lang after "--" is a file, not a language.
    const CalcRun lang = run_calc("-- --lang=en", circuit, in_dir);
    EXPECT_EQ(lang.status, 2);
    // The message is in German, which shows that the word did not switch the language either.
    EXPECT_EQ(lang.err, "kallistor-calc: --lang=en kann nicht geöffnet werden: Datei oder Ordner "
                        "nicht vorhanden\n");
}

// Covers options that lack their partner, options that exclude each other and options without
// their value. The texts name the options concerned, so that the user can tell which one to
// change.
TEST_F(CalcConventions, CombinationsThatMakeNoSenseAreRefused)
{
    struct Case {
        const char *arguments;
        std::string german;
        std::string english;
    };
    // "--select" is refused without an output form too, so the default output does not count as
    // one of those it goes with. It is tried with "=" and with a blank before its value. The
    // options without a value stand last, where no other word could be taken for it.
    const Case cases[] = {
        {"--csv", "--csv braucht --select mit den Größen der Spalten",
         "--csv needs --select with the quantities of its columns"},
        {"--json --select I_N.abs --fields results",
         "--select und --fields schließen einander aus: --select wählt einzelne Größen, "
         "--fields ganze Einträge",
         "--select and --fields exclude each other: --select chooses single quantities, "
         "--fields whole members"},
        {"--table --select I_N.abs", "--select gehört zu --json, --batch oder --csv",
         "--select goes with --json, --batch or --csv"},
        {"--netlist --select=I_N.abs", "--select gehört zu --json, --batch oder --csv",
         "--select goes with --json, --batch or --csv"},
        {"--select I_N.abs", "--select gehört zu --json, --batch oder --csv",
         "--select goes with --json, --batch or --csv"},
        {"--phasor-table", "--phasor-table gehört zu --phasors",
         "--phasor-table goes with --phasors"},
        {"--svg x.svg --phasor-table", "--phasor-table gehört zu --phasors",
         "--phasor-table goes with --phasors"},
        {"--csv --select I_N.abs --phasors x.svg",
         "--svg und --phasors gehören zu einer einzelnen Schaltung, nicht zu --csv",
         "--svg and --phasors go with a single circuit, not --csv"},
        {"--svg x.svg --batch",
         "--svg und --phasors gehören zu einer einzelnen Schaltung, nicht zu --batch",
         "--svg and --phasors go with a single circuit, not --batch"},
        {"--json --csv", "nur eine von --json, --table, --netlist, --batch, --csv ist möglich",
         "choose one of --json, --table, --netlist, --batch, --csv"},
        {"--json --select", "--select braucht eine Liste", "--select needs a list"},
        {"--json --fields", "--fields braucht eine Liste", "--fields needs a list"},
        {"--phasors", "--phasors braucht einen Dateinamen", "--phasors needs a file name"},
        {"--fields results", "--fields gehört zu --json oder --batch",
         "--fields goes with --json or --batch"},
    };
    for (const Case &c : cases) {
        const Answers answers = in_both_languages(c.arguments, "{}");
        // A wrong call ends with status 2 and a second line that points to the help; the failures
        // to open, read or write tested above have no such line.
        expect_said(answers, 2,
                    "kallistor-calc: " + c.german + "\nMehr dazu: kallistor-calc --help\n",
                    "kallistor-calc: " + c.english + "\nTry kallistor-calc --help\n",
                    c.arguments);
    }
    // The name is relative to the working directory of the test. A refused call must not have
    // painted its picture before it noticed the conflict.
    EXPECT_FALSE(fs::exists("x.svg"));
}

// Words that only one of the two languages uses in the help.
const std::vector<std::string> german_words = {"Aufruf", "Optionen", "Ausgabe", "Rückgabewert",
                                               "Beispiele", "Schaltung", " oder ", " und "};
// The blanks keep short words from matching inside longer ones: without them "or" would be found
// in "for". " circuit" has none behind it and so matches "circuits" as well.
const std::vector<std::string> english_words = {"Usage", "Options", "Output", "Exit status",
                                                "Examples", " circuit", " or ", " and "};

TEST(CalcHelp, IsWholeInTheChosenLanguageAndNamesEveryOption)
{
    const Answers answers = in_both_languages("--help", "");
    ASSERT_EQ(answers.german.status, 0);
    // "--lang en" and an English locale have to lead to the same help, so the checks below need
    // only one of the two.
    EXPECT_EQ(answers.english.out, answers.english_by_locale.out);
    // Each word is looked for in both texts: it has to be in its own language's help and absent
    // from the other, so a part left untranslated shows up as soon as it uses one of these words.
    for (const std::string &word : german_words) {
        EXPECT_NE(answers.german.out.find(word), std::string::npos) << word;
        EXPECT_EQ(answers.english.out.find(word), std::string::npos) << word;
    }
    for (const std::string &word : english_words) {
        EXPECT_EQ(answers.german.out.find(word), std::string::npos) << word;
        EXPECT_NE(answers.english.out.find(word), std::string::npos) << word;
    }
    for (const std::string &help : {answers.german.out, answers.english.out}) {
        // The two blanks in front and the one behind tie a name to its entry in the list of
        // options. "  --select " is not satisfied by the example "kallistor-calc --csv --select",
        // where a single blank stands before it, nor "  --phasors " by the entry for
        // "--phasor-table".
        for (const char *option :
             {"  --json ", "  --table ", "  --netlist ", "  --batch ", "  --csv ", "  --fields ",
              "  --select ", "  --svg ", "  --phasors ", "  --phasor-table ", "  --allow-refused ",
              "  --lang de|en ", "  -h, --help ", "  --version ", "  -- "})
            EXPECT_NE(help.find(option), std::string::npos) << option;
        // The output forms and the two examples.
        for (const char *text : {"sequence", "line_voltages", "I_N.abs", "kallistor-calc --json",
                                 "kallistor-calc --csv --select"})
            EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace kallistor::test
