// --batch and --csv as a co-process: each line is answered while standard input
// stays open, so that a program can write a line and wait for its answer.

#include "calc_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kallistor::test {
namespace {

// kallistor-calc started with pipes on standard input and output.
class CoProcess {
public:
    explicit CoProcess(const std::vector<std::string> &arguments)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            std::vector<char *> argv{const_cast<char *>(KALLISTOR_CALC_PATH)};
            for (const std::string &argument : arguments)
                argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(nullptr);
            setenv("LANG", "C", 1);
            execv(KALLISTOR_CALC_PATH, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    CoProcess(const CoProcess &) = delete;
    CoProcess &operator=(const CoProcess &) = delete;
    ~CoProcess()
    {
        close_input();
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    [[nodiscard]] bool started() const { return pid_ > 0 && to_ >= 0; }

    bool write_line(const std::string &line)
    {
        const std::string text = line + '\n';
        return write(to_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The next `count` lines of output, or what came of them before a second passed
    // without anything to read (a fault: the answer was held back).
    std::string read_lines(int count)
    {
        std::string text;
        while (count > 0) {
            pollfd descriptor{from_, POLLIN, 0};
            if (poll(&descriptor, 1, 1000) != 1)
                break;
            char c = 0;
            if (read(from_, &c, 1) != 1)
                break;
            text += c;
            if (c == '\n')
                --count;
        }
        return text;
    }

    void close_input()
    {
        if (to_ >= 0)
            close(to_);
        to_ = -1;
    }

    // The exit status after the end of the input; -1 when it did not exit normally.
    int finish()
    {
        close_input();
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

TEST(CalcBatch, AnswersEachLineWhileTheInputStaysOpen)
{
    struct Case {
        std::vector<std::string> arguments;
        int first_lines; // lines due before any input: the CSV header
        std::string first_answer_starts;
        std::string bad_answer_starts;
    };
    const std::vector<Case> cases{
        {{"--batch", "--fields", "results"}, 0, R"({"results":{"I_1A":)", R"({"error":)"},
        {{"--batch"}, 0, R"({"node_potentials":)", R"({"error":)"},
        {{"--batch", "--select", "I_1.abs"}, 0, R"({"I_1.abs":)", R"({"error":)"},
        {{"--csv", "--select", "I_1.abs,I_N.deg"}, 1, "0.", ",\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        CoProcess calc(c.arguments);
        ASSERT_TRUE(calc.started());
        if (c.first_lines > 0) {
            EXPECT_EQ(calc.read_lines(c.first_lines), "I_1.abs,I_N.deg\n");
        }
        ASSERT_TRUE(calc.write_line("{}"));
        const std::string first = calc.read_lines(1);
        EXPECT_TRUE(first.starts_with(c.first_answer_starts)) << first;
        // A bad line is answered at once too, and the process goes on.
        ASSERT_TRUE(calc.write_line("{broken"));
        const std::string second = calc.read_lines(1);
        EXPECT_TRUE(second.starts_with(c.bad_answer_starts)) << second;
        ASSERT_TRUE(calc.write_line(R"({"line": {"conductors": 3}})"));
        EXPECT_EQ(calc.read_lines(1).empty(), false);
        EXPECT_EQ(calc.finish(), 0);
    }
}

// Many lines at once still come back whole and in order.
TEST(CalcBatch, ALargeInputIsAnsweredInOrder)
{
    std::string input;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const int volts = 100 + i % 200;
        input += R"({"sources": {"preset": "Speziell", "U_q": [[)" + std::to_string(volts) +
                 R"(, 0], [0, 0], [0, 0]]}, "line": {"conductors": 3}})" + "\n";
    }
    const CalcRun run = run_calc("--csv --select sequence.A.pos.abs", input);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines_of(run.out);
    ASSERT_EQ(rows.size(), 3001U);
    // With U_q1 the only source the network is linear in it: consumer A's positive
    // sequence rises with U_q1, and falls where U_q1 starts again at 100 V.
    const auto value = [&](std::size_t row) {
        double x = 0;
        std::from_chars(rows[row].data(), rows[row].data() + rows[row].size(), x);
        return x;
    };
    for (std::size_t row = 2; row < rows.size(); ++row) {
        const bool rises = (row - 1) % 200 != 0;
        EXPECT_EQ(value(row) > value(row - 1), rises) << "row " << row;
    }
}

// One line of standard error per refused row, "Zeile N: reason", whatever line breaks
// and blank lines the reason has of its own: a script pairs the lines with the rows by N.
TEST(CalcCsv, EachRefusedRowIsOneLineOfStandardError)
{
    const std::string both_refused = R"({"consumer_a": {"impedances": [[0, 0], [1, 0], [1, 0]]},)"
                                     R"( "consumer_b": {"impedances": [[0, 0], [1, 0], [1, 0]]}})";
    const std::string kinds[] = {"{}", both_refused, "{broken", R"({"x": 1})"};
    std::string input;
    std::vector<std::size_t> refused_rows;
    for (std::size_t n = 1; n <= 40; ++n) {
        input += kinds[n % 4] + "\n";
        if (n % 4 != 0)
            refused_rows.push_back(n);
    }
    const CalcRun run = run_calc("--csv --select I_N.abs", input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines_of(run.out).size(), 41U);
    const std::vector<std::string> errors = lines_of(run.err);
    ASSERT_EQ(errors.size(), refused_rows.size()) << run.err;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string start = "kallistor-calc: Zeile " + std::to_string(refused_rows[i]) + ": ";
        EXPECT_TRUE(errors[i].starts_with(start)) << errors[i];
        EXPECT_GT(errors[i].size(), start.size() + 10) << errors[i];
        EXPECT_EQ(errors[i].find("  "), std::string::npos) << errors[i];
    }
    EXPECT_TRUE(errors[0].starts_with("kallistor-calc: Zeile 1: consumer_a: Die eingegebene"))
        << errors[0];
    EXPECT_NE(errors[0].find(". consumer_b: Die eingegebene"), std::string::npos) << errors[0];
}

} // namespace
} // namespace kallistor::test
