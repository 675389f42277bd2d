// kallistor-calc in German and English: the language follows --lang, else the
// locale; every message and the report's words change with it, nothing a machine
// reads does.

#include "calc_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace kallistor::test {
namespace {

// Passed to run_calc as the environment argument. A --lang option has to win over it, which the
// next test checks by asking for German under this locale.
constexpr std::string_view english_locale = "LANG=en_US.UTF-8";

// A circuit the plausibility check refuses: Z_1A is below 0.001 ohm.
const char *const refused_circuit = R"({"line": {"conductors": 3},
    "consumer_a": {"impedances": [[0.0005, 0], [100, 0], [100, 0]]}})";

// The start-up circuit's report as the German golden text has it.
std::string german_start_up_report()
{
    return read_whole_file(std::string(KALLISTOR_TEST_DATA_DIR) +
                           "/../core/painting/golden/text/start_up_polar.txt");
}

TEST(CalcLanguage, GermanWhereTheLocaleIsGermanOrNamesNone)
{
    const std::string golden = german_start_up_report();
    // Stops the test when the golden text is empty, since an empty output would otherwise compare
    // equal to it.
    ASSERT_FALSE(golden.empty());
    // LC_ALL outranks LANG, so the third environment is the C locale in spite of its English LANG;
    // it names no language and has to give German, as the empty environment does.
    for (const char *environment : {"", "LANG=de_DE.UTF-8", "LC_ALL=C LANG=en_US.UTF-8"}) {
        const CalcRun run = run_calc("", "{}", environment);
        EXPECT_EQ(run.status, 0) << environment << run.err;
        EXPECT_EQ(run.out, golden) << environment;
        EXPECT_EQ(run.err, "") << environment;
    }
    // Both spellings of the option, separate word and equals sign, have to override the English
    // locale.
    EXPECT_EQ(run_calc("--lang de", "{}", english_locale).out, golden);
    EXPECT_EQ(run_calc("--lang=de", "{}", english_locale).out, golden);
}

TEST(CalcLanguage, EnglishLocaleGivesTheEnglishReportWithTheSameNumbers)
{
    const CalcRun run = run_calc("", "{}", english_locale);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no warning: the build's catalog is found";
    EXPECT_NE(run.out.find("\nLoad A: impedances in OHM :\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nGenerator currents in AMPERE :\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Verbraucher"), std::string::npos) << run.out;
    // Line by line, only the titles differ: every value line is the German one.
    const std::vector<std::string> english = lines_of(run.out);
    const std::vector<std::string> german = lines_of(german_start_up_report());
    // The loop below reads german[i] with an index bounded by the English lines, so unequal counts
    // have to end the test here.
    ASSERT_EQ(english.size(), german.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        // The text "= " tells a value line from a title: "U_q1 =  230.0000" and "S_Ages=
        // 0.1587" contain it, while titles end in a colon and are skipped.
        if (german[i].find("= ") != std::string::npos) {
            EXPECT_EQ(english[i], german[i]);
        }
    }
    for (const char *arguments : {"--lang en", "--lang=en"})
        EXPECT_EQ(run_calc(arguments, "{}", "LANG=C").out, run.out) << arguments;
}

TEST(CalcLanguage, MessagesFollowTheLanguage)
{
    // german and english are searched for inside the error output, so an entry may hold a whole
    // message or only a part of it. That is why refused_circuit can stand in two entries, each
    // looking for another sentence.
    struct Case {
        const char *arguments;
        std::string input;
        std::string german;
        std::string english;
    };
    const Case cases[] = {
        {"", R"({"line": {"ideal": false, "Z_N": [-1, 0]}})",
         "kallistor-calc: line.Z_N[0]: Ihre Eingabe   -1   liegt ausserhalb des zulässigen "
         "Wertebereiches!\n",
         "kallistor-calc: line.Z_N[0]: Your input   -1   is outside the permitted range!\n"},
        {"", R"({"display": "round"})",
         "kallistor-calc: display: Erwartet wird \"polar\" oder \"rect\", gefunden wurde die "
         "Zeichenkette \"round\".\n",
         "kallistor-calc: display: Expected \"polar\" or \"rect\", found the string \"round\".\n"},
        {"", refused_circuit,
         "Die Plausibilitätsprüfung weist die Schaltung zurück.",
         "The plausibility check refuses the circuit."},
        {"", refused_circuit, "Dieser Wert ist zu niederohmig",
         "This value is too low and points to an input error."},
        {"--frobnicate", "{}",
         "kallistor-calc: unbekannte Option --frobnicate\nMehr dazu: kallistor-calc --help\n",
         "kallistor-calc: unknown option --frobnicate\nTry kallistor-calc --help\n"},
        {"--lang xx", "{}", "kallistor-calc: --lang nimmt de oder en, nicht xx\n",
         "kallistor-calc: --lang takes de or en, not xx\n"},
    };
    for (const Case &c : cases) {
        const CalcRun german = run_calc(c.arguments, c.input);
        const CalcRun english = run_calc(c.arguments, c.input, english_locale);
        // A bad value, a refused circuit and a bad option all end with status 2, whatever the
        // language.
        EXPECT_EQ(german.status, 2);
        EXPECT_EQ(english.status, 2);
        EXPECT_NE(german.err.find(c.german), std::string::npos) << german.err;
        EXPECT_NE(english.err.find(c.english), std::string::npos) << english.err;
    }
}

// The strings a person reads in the JSON, blanked: what stays must be identical.
nlohmann::json without_words(nlohmann::json answer)
{
    // answer is a copy, so the caller's object keeps its words. On a non-const object operator[]
    // adds an absent key as null, which iterates as empty.
    for (nlohmann::json &message : answer["messages"])
        message = "";
    // Only strings are blanked; a refusal of another type stays and is compared between the
    // languages.
    for (auto &[consumer, refusal] : answer["refused"].items())
        if (refusal.is_string())
            refusal = "";
    // Blanks the text alone, so the other members of each report entry, such as x and y, still
    // have to agree.
    for (nlohmann::json &text : answer["report"])
        text["text"] = "";
    for (nlohmann::json &line : answer["table"])
        line = "";
    return answer;
}

TEST(CalcLanguage, JsonKeysAndNumbersDoNotChange)
{
    // One accepted and one refused circuit. With --allow-refused the second ends with status 0
    // instead of the 2 it gives in MessagesFollowTheLanguage.
    for (const std::string &input : {std::string("{}"), std::string(refused_circuit)}) {
        const CalcRun german = run_calc("--json --allow-refused", input);
        const CalcRun english = run_calc("--json --allow-refused --lang en", input);
        ASSERT_EQ(german.status, 0) << german.err;
        ASSERT_EQ(english.status, 0) << english.err;
        // Without this check the comparison below would also pass if both runs answered in the
        // same language.
        EXPECT_NE(german.out, english.out) << "the words are translated";
        const nlohmann::json de = nlohmann::json::parse(german.out);
        const nlohmann::json en = nlohmann::json::parse(english.out);
        EXPECT_EQ(without_words(de), without_words(en)) << input;
        // The JSON comparison treats 0 and 0.0 as equal; comparing the dumped text also catches a
        // change in how a number is written.
        EXPECT_EQ(de["node_potentials"].dump(), en["node_potentials"].dump());
    }
}

} // namespace
} // namespace kallistor::test
