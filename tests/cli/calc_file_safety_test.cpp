// kallistor-calc and the files it is given: pictures never replace what they must
// not, FILE is read only when it is a regular file, a broken circuit file is refused.
// Every run goes through `timeout 20`, so that a calculator that blocks fails the
// test (status 124) instead of hanging it.

#include "../core/files/full_file_system.h"
#include "calc_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view limited = "timeout 20";
constexpr int timed_out = 124;

const std::string circuit = R"({"consumer_b": {"impedances": [[100, 0], [1000, 0], [1000, 0]]}})";
const std::string old_bytes = "the user's old file\n";

class CalcFiles : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_ = fresh_directory();
};

TEST_F(CalcFiles, SvgRefusesWhatItMustNotReplace)
{
    put(dir_ / "read-only.svg", old_bytes);
    fs::permissions(dir_ / "read-only.svg", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(::mkfifo((dir_ / "fifo.svg").c_str(), 0644), 0);
    struct Case {
        std::string name;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"read-only.svg", "Keine Berechtigung"},
        {"fifo.svg", "Sie ist keine gewöhnliche Datei, sondern eine benannte Pipe (FIFO)."},
    };
    // A device node of its own (root only), not /dev/null, in case this regresses.
    if (::mknod((dir_ / "device.svg").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"device.svg", "Sie ist keine gewöhnliche Datei, sondern ein Gerät."});
    for (const Case &c : cases) {
        const std::string path = (dir_ / c.name).string();
        for (const char *option : {"--svg ", "--phasors "}) {
            const CalcRun run = run_calc(option + path, circuit, limited);
            EXPECT_EQ(run.status, 1) << option << c.name;
            EXPECT_EQ(run.err, "kallistor-calc: " + path +
                                   " kann nicht geschrieben werden: " + c.reason + "\n");
        }
    }
    EXPECT_EQ(read_whole_file(dir_ / "read-only.svg"), old_bytes);
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.svg"));
    if (cases.size() == 3) {
        EXPECT_TRUE(fs::is_character_file(dir_ / "device.svg"));
    }
    EXPECT_EQ(names_in(dir_).size(), cases.size()) << "no temporary left";
}

TEST_F(CalcFiles, SvgWritesThroughALinkAndLeavesTheUsersPartFileAlone)
{
    fs::create_directory(dir_ / "pictures");
    put(dir_ / "pictures" / "window.svg", old_bytes);
    fs::create_symlink("pictures/window.svg", dir_ / "link.svg");
    put(dir_ / "phasors.svg.part", old_bytes);

    const CalcRun run = run_calc("--svg " + (dir_ / "link.svg").string() + " --phasors " +
                                     (dir_ / "phasors.svg").string(),
                                 circuit, limited);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.svg"));
    EXPECT_EQ(fs::read_symlink(dir_ / "link.svg"), "pictures/window.svg");
    EXPECT_TRUE(read_whole_file(dir_ / "pictures" / "window.svg").starts_with("<?xml"));
    EXPECT_TRUE(read_whole_file(dir_ / "phasors.svg").starts_with("<?xml"));
    EXPECT_EQ(read_whole_file(dir_ / "phasors.svg.part"), old_bytes);
    EXPECT_EQ(names_in(dir_),
              (std::set<std::string>{"link.svg", "phasors.svg", "phasors.svg.part", "pictures"}));
    EXPECT_EQ(names_in(dir_ / "pictures"), std::set<std::string>{"window.svg"});
}

TEST_F(CalcFiles, SvgOntoAFullDiskKeepsTheOldFile)
{
    const FullFileSystem full;
    if (!full.mounted())
        GTEST_SKIP() << full.reason();
    full.put("window.svg", old_bytes);
    full.fill();
    const std::string path = (full.dir() / "window.svg").string();
    const CalcRun run = run_calc("--svg " + path, circuit, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "") << "no answer without its picture";
    EXPECT_EQ(run.err, "kallistor-calc: " + path +
                           " kann nicht geschrieben werden: Kein Platz mehr auf dem Gerät\n");
    EXPECT_EQ(read_whole_file(path), old_bytes);
    EXPECT_EQ(names_in(full.dir()), (std::set<std::string>{"filler", "window.svg"}));
}

// A picture replaces its file whole: onto the input it would destroy the circuit, onto
// the file standard output goes to it would take the answer with it. Each is refused
// before anything is written, also through links and /dev/stdin.
TEST_F(CalcFiles, APictureNeverReplacesTheInputOrAnotherPicture)
{
    const std::string in = (dir_ / "in.json").string();
    put(in, circuit);
    fs::create_symlink("in.json", dir_ / "link.json");
    fs::create_hard_link(in, dir_ / "hard.json");
    const std::string link = (dir_ / "link.json").string();
    const std::string hard = (dir_ / "hard.json").string();
    const std::string picture = (dir_ / "picture.svg").string();
    const std::string sweep = "--sweep 'consumer_b.impedances[0][0]=10:100:3' --select I_N.abs";
    struct Case {
        std::string arguments;
        std::string err;
    };
    const std::string input = ": Das ist die Eingabe; ein Bild ersetzt sie nicht.\n";
    const Case cases[] = {
        {"--svg " + in + " " + in, "kallistor-calc: --svg " + in + input},
        {"--phasors " + link + " " + in, "kallistor-calc: --phasors " + link + input},
        {"--svg " + hard + " " + in, "kallistor-calc: --svg " + hard + input},
        {"--svg " + in + " -- " + link, "kallistor-calc: --svg " + in + input},
        {"--svg /dev/stdin", "kallistor-calc: --svg /dev/stdin" + input},
        {sweep + " --plot " + in + " " + in, "kallistor-calc: --plot " + in + input},
        {sweep + " --plot " + picture + " --phasors " + link + " " + in,
         "kallistor-calc: --phasors " + link + input},
        {"--svg " + picture + " --phasors " + (dir_ / "." / "picture.svg").string() + " " + in,
         "kallistor-calc: --phasors " + (dir_ / "." / "picture.svg").string() +
             ": Dorthin geht schon das Bild von --svg.\n"},
    };
    for (const Case &c : cases) {
        const CalcRun run = run_calc(c.arguments, circuit, limited);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(read_whole_file(in), circuit);
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"hard.json", "in.json", "link.json"}));
}

TEST_F(CalcFiles, APictureNeverTakesTheFileOfStandardOutput)
{
    const std::string out = (dir_ / "out.txt").string();
    const std::string refusal = ": Das ist die Standardausgabe; ein Bild geht dorthin mit „--svg "
                                "-“, dann ohne weitere Ausgabe.\n";
    for (const std::string &path : {out, std::string("/dev/stdout")}) {
        const CalcRun run = run_calc_into("> " + out, "--svg " + path, circuit, limited);
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_EQ(run.err, "kallistor-calc: --svg " + path + refusal);
        EXPECT_TRUE(fs::is_regular_file(out));
    }
    // Into a pipe: the pipe is standard output as well (its exit status is cat's).
    const CalcRun piped = run_calc_into("| cat > /dev/null", "--svg /dev/stdout", circuit, limited);
    EXPECT_EQ(piped.err, "kallistor-calc: --svg /dev/stdout" + refusal);
}

// "-" is standard output on purpose: the picture alone, byte for byte the file's.
TEST_F(CalcFiles, APictureNamedDashIsAloneOnStandardOutput)
{
    const std::string file = (dir_ / "picture.svg").string();
    const std::string sweep = "--sweep 'consumer_b.impedances[0][0]=10:100:3' --select I_N.abs ";
    for (const std::string &option :
         {std::string("--svg "), std::string("--phasors "), sweep + "--plot "}) {
        const CalcRun to_file = run_calc(option + file, circuit, limited);
        ASSERT_EQ(to_file.status, 0) << to_file.err;
        const CalcRun to_output = run_calc(option + "-", circuit, limited);
        EXPECT_EQ(to_output.status, 0) << to_output.err;
        EXPECT_EQ(to_output.err, "");
        EXPECT_TRUE(to_output.out.starts_with("<?xml")) << option;
        EXPECT_EQ(to_output.out, read_whole_file(file)) << option;
    }
    struct Case {
        std::string arguments;
        std::string err;
    };
    const Case refused[] = {
        {"--svg - --json", "kallistor-calc: --svg - schreibt das Bild in die Standardausgabe, wo "
                           "dann kein Platz für --json ist\n"},
        {"--table --phasors=-", "kallistor-calc: --phasors - schreibt das Bild in die "
                                "Standardausgabe, wo dann kein Platz für --table ist\n"},
        {"--svg - --phasors -", "kallistor-calc: --svg - und --phasors - wollen beide in die "
                                "Standardausgabe; dorthin geht nur ein Bild\n"},
    };
    for (const Case &c : refused) {
        const CalcRun run = run_calc(c.arguments, circuit, limited);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err + "Mehr dazu: kallistor-calc --help\n");
    }
    // A full disk behind standard output is told as for any answer.
    const CalcRun full = run_calc_into("> /dev/full", "--svg -", circuit, limited);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kallistor-calc: In die Standardausgabe kann nicht geschrieben werden: "
                        "Kein Platz mehr auf dem Gerät\n");
}

// The system's reason, not a guessed one.
TEST_F(CalcFiles, SvgOntoAReadOnlyFileSystemSaysSo)
{
    const FullFileSystem read_only;
    if (!read_only.mounted())
        GTEST_SKIP() << read_only.reason();
    read_only.put("window.svg", old_bytes);
    ASSERT_TRUE(read_only.make_read_only());
    for (const char *name : {"window.svg", "new.svg"}) {
        const std::string path = (read_only.dir() / name).string();
        const CalcRun run = run_calc("--svg " + path, circuit, limited);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kallistor-calc: " + path +
                               " kann nicht geschrieben werden: Dateisystem nur "
                               "lesbar\n");
    }
    EXPECT_EQ(read_whole_file(read_only.dir() / "window.svg"), old_bytes);
}

// Neither may block: the FIFO has no writer, /dev/zero has no end.
TEST_F(CalcFiles, FileMustBeARegularFile)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    const std::string fifo = (dir_ / "fifo").string();
    struct Case {
        std::string arguments;
        std::string err;
    };
    const Case cases[] = {
        {fifo, "kallistor-calc: " + fifo +
                   " kann nicht geöffnet werden: Sie ist keine gewöhnliche Datei, sondern eine "
                   "benannte Pipe (FIFO).\n"},
        {"--batch " + fifo, "kallistor-calc: " + fifo +
                                " kann nicht geöffnet werden: Sie ist keine gewöhnliche Datei, "
                                "sondern eine benannte Pipe (FIFO).\n"},
        {"--batch /dev/zero",
         "kallistor-calc: /dev/zero kann nicht geöffnet werden: Sie ist keine gewöhnliche Datei, "
         "sondern ein Gerät.\n"},
        {"/dev/zero", "kallistor-calc: /dev/zero kann nicht geöffnet werden: Sie ist keine "
                      "gewöhnliche Datei, sondern ein Gerät.\n"},
    };
    for (const Case &c : cases) {
        const CalcRun run = run_calc(c.arguments, "{}", limited);
        EXPECT_NE(run.status, timed_out) << c.arguments << " blocked";
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(CalcFiles, ARegularFileIsReadAsStandardInputIs)
{
    put(dir_ / "circuit.json", circuit);
    put(dir_ / "lines.jsonl", circuit + "\n{}\n");
    EXPECT_EQ(run_calc((dir_ / "circuit.json").string(), "", limited).out,
              run_calc("", circuit, limited).out);
    const CalcRun batch =
        run_calc("--batch --fields messages " + (dir_ / "lines.jsonl").string(), "", limited);
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "{\"messages\":[]}\n{\"messages\":[]}\n");

    std::string large = R"({"display": "rect"})";
    large.resize(2 * 1024 * 1024, ' ');
    put(dir_ / "large.json", large);
    const CalcRun refused = run_calc((dir_ / "large.json").string(), "", limited);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "kallistor-calc: " + (dir_ / "large.json").string() +
                               ": Die Eingabe ist größer als 1 MiB (1048576 Byte) und wird "
                               "nicht gelesen.\n");
}

struct BrokenFile {
    const char *name;
    std::string text;
    std::string message;
};

const BrokenFile broken_files[] = {
    {"nul_then_garbage", std::string("{\"display\": \"rect\"}\n\0{\"line\": 7", 31),
     "Die Eingabe ist kein lesbares JSON: Fehler in Zeile 2, Spalte 1 (ein Nullbyte; eine "
     "Schaltungsdatei ist Text)."},
    {"duplicate_key", R"({"display": "rect", "display": "polar"})",
     "display: Der Schlüssel steht doppelt im Objekt; jeder Schlüssel darf nur einmal "
     "vorkommen."},
    {"duplicate_nested_key",
     R"({"consumer_a": {"motor": {"P_el": 1, "cos_phi": 0.9, "cos_phi": 0.8}}})",
     "consumer_a.motor.cos_phi: Der Schlüssel steht doppelt im Objekt; jeder Schlüssel darf nur "
     "einmal vorkommen."},
};

class BrokenFiles : public CalcFiles, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFiles, AreRefusedNamingThePlace)
{
    const BrokenFile &c = GetParam();
    put(dir_ / "circuit.json", c.text);
    for (const std::string &arguments : {std::string("--json"), (dir_ / "circuit.json").string()}) {
        const CalcRun run = run_calc(arguments, c.text, limited);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kallistor-calc: " + c.message + "\n");
    }
    const CalcRun batch = run_calc("--batch", c.text + "\n", limited);
    EXPECT_EQ(batch.status, 0);
    EXPECT_NE(batch.out.find("{\"error\":"), std::string::npos) << batch.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFiles, testing::ValuesIn(broken_files),
                         [](const testing::TestParamInfo<BrokenFile> &info) {
                             return std::string(info.param.name);
                         });

// 100 lines of nearly 1 MiB each under an address-space limit of about 80 MB: the
// batch holds a few MiB of them at a time, not all (once 512 lines per thread).
TEST_F(CalcFiles, BatchHoldsLongLinesByTheirBytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#else
    std::string line = R"({"display": "rect"})";
    line.resize(1024 * 1024 - 64, ' ');
    line += '\n';
    std::string input;
    input.reserve(line.size() * 100);
    for (int i = 0; i < 100; ++i)
        input += line;
    const CalcRun run = run_calc("--batch --fields messages", input, "ulimit -v 80000; timeout 60");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> answers = lines_of(run.out);
    EXPECT_EQ(answers.size(), 100U);
    EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()),
              std::set<std::string>{"{\"messages\":[]}"});
#endif
}

} // namespace
} // namespace kallistor::test
