#pragma once

// Runs the built kallistor-calc as a separate process, as a script would.

#include "test_text.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace kallistor::test {

struct CalcRun {
    int status = -1; // exit status; -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A directory of its own for each call: ctest runs tests in parallel processes.
inline std::filesystem::path fresh_directory()
{
    static std::atomic<int> counter{0};
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("kallistor-calc-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

// `arguments` is pasted into a shell command line; the tests pass fixed words only.
// The program runs under LANG=C with no other locale variable, so it answers in
// German whatever locale the tests run in; `environment` is an optional prefix that
// may change that, such as "LC_ALL=de_DE.UTF-8" or "LANG=en_US.UTF-8".
inline CalcRun run_calc(std::string_view arguments, std::string_view input,
                        std::string_view environment = {});

// As run_calc, but standard output goes where the shell redirection `output` says
// ("> /dev/full", ">&-", "| head -c 1 > /dev/null"); `out` stays empty.
inline CalcRun run_calc_into(std::string_view output, std::string_view arguments,
                             std::string_view input, std::string_view environment = {})
{
    const std::filesystem::path dir = fresh_directory();
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::string command = "unset LC_ALL LC_MESSAGES LANGUAGE; LANG=C; export LANG; ";
    command += environment;
    command += " '" KALLISTOR_CALC_PATH "' ";
    command += arguments;
    command += " < '" + (dir / "in").string() + "' 2> '" + (dir / "err").string() + "' ";
    command += output;
    const int raw = std::system(command.c_str());
    CalcRun run;
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    run.err = read_whole_file(dir / "err");
    std::filesystem::remove_all(dir);
    return run;
}

inline CalcRun run_calc(std::string_view arguments, std::string_view input,
                        std::string_view environment)
{
    const std::filesystem::path dir = fresh_directory();
    CalcRun run = run_calc_into("> '" + (dir / "out").string() + "'", arguments, input,
                                environment);
    run.out = read_whole_file(dir / "out");
    std::filesystem::remove_all(dir);
    return run;
}

} // namespace kallistor::test
