// The JSON Schema in docs/ against the reader: written files and plain inputs are
// valid for both, and each bad file is refused by both. The schema is checked with
// Python's jsonschema, as anyone using the schema would.

#include "files/circuit_file.h"

#include "random_circuits.h"
#include "test_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace kallistor {
namespace {

// Puts one table of circuit texts before two judges, the JSON Schema run by an external Python
// validator and read_circuit in this process, and expects from both the verdict the table states.
// schema_cases builds the table from hand-written edge cases and generated circuits. The agreement
// test writes each text to a file of its own, has all of them validated by one command, maps the
// output lines back to the cases by name and then reads the same texts with read_circuit. A
// separate test holds the example text to the writer's exact output.
struct SchemaCase {
    // File name stem and key of the verdict map, so it must be unique and hold neither ".json" nor
    // a single quote. A duplicate would overwrite the earlier file and leave the map smaller than
    // the table.
    std::string name;
    std::string text;
    bool valid;
};

// A file as the README shows it.
const char *const example_file = R"({
  "format": "kallistor-circuit",
  "version": 1,
  "sources": {
    "preset": "Speziell",
    "U_q": [[230, 0], [225, -121.5], [232, 119]]
  },
  "line": {
    "conductors": 4,
    "ideal": false,
    "Z_L1": [0.5, 0.25],
    "Z_L2": [0.5, 0.25],
    "Z_L3": [0.5, 0.25],
    "Z_N": [0.4, 0.2],
    "opened": ["N"]
  },
  "consumer_a": {
    "structure": "delta",
    "motor": {
      "P_mech": 7.5,
      "cos_phi": 0.85,
      "eta": 0.9
    }
  },
  "consumer_b": {
    "structure": "star",
    "impedances": [[100, 50], [220, -80], [470, 0]]
  },
  "display": "polar"
}
)";

std::vector<SchemaCase> schema_cases()
{
    const Calculator start_up = start_up_calculator();
    // Some cases belong together: 2e7 as the first series_rl value is good for consumer_a but
    // refused for consumer_b, which still takes 1e7 in "bounds". Whole numbers may be written as
    // 1.0 or 4.0, while "1" as text is refused.
    std::vector<SchemaCase> cases = {
        {"start_up", write_circuit(start_up), true},
        {"example", example_file, true},
        {"empty_object", "{}", true},
        {"bounds", R"({"version": 1.0, "line": {"conductors": 4.0},
            "sources": {"preset": "free", "U_q": [[500, -360], [0, 360], [0, 0]]},
            "consumer_a": {"motor": {"P_mech": 1e-6, "cos_phi": 0.1, "eta": 1}},
            "consumer_b": {"series_rl": [[1e7, 10000], [0, 0], [0, 0]]}})",
         true},
        {"capacitance_bounds", R"({"consumer_a": {"capacitances": [1e-12, 100, 1e-6]}})", true},
        {"series_rl_a_above_1e7", R"({"consumer_a": {"series_rl": [[2e7, 0], [1, 0], [1, 0]]}})",
         true},

        {"foreign_format", R"({"format": "svg"})", false},
        {"version_2", R"({"format": "kallistor-circuit", "version": 2})", false},
        {"version_as_text", R"({"version": "1"})", false},
        {"unknown_key", R"({"lines": {}})", false},
        {"unknown_line_key", R"({"line": {"Z_L4": [1, 0]}})", false},
        {"not_an_object", "[]", false},
        {"source_out_of_range",
         R"({"sources": {"preset": "Speziell", "U_q": [[501, 0], [230, 0], [230, 0]]}})", false},
        {"sources_under_a_preset",
         R"({"sources": {"preset": "230", "U_q": [[230, 0], [230, 0], [230, 0]]}})", false},
        {"sources_without_preset", R"({"sources": {"U_q": [[230, 0], [230, 0], [230, 0]]}})",
         false},
        {"preset_name", R"({"sources": {"preset": "400 V"}})", false},
        {"line_impedance_on_ideal_line", R"({"line": {"ideal": true, "Z_N": [1, 0]}})", false},
        {"line_impedance_without_ideal", R"({"line": {"Z_N": [1, 0]}})", false},
        {"negative_line_resistance", R"({"line": {"ideal": false, "Z_L2": [-1, 0]}})", false},
        {"conductors", R"({"line": {"conductors": 5}})", false},
        {"opened_name", R"({"line": {"opened": ["L4"]}})", false},
        {"two_kinds",
         R"({"consumer_a": {"capacitances": [1, 1, 1], "polar": [[1, 1], [1, 1], [1, 1]]}})",
         false},
        {"no_kind", R"({"consumer_a": {"structure": "star"}})", false},
        {"wrong_length", R"({"consumer_a": {"impedances": [[1, 1], [1, 1]]}})", false},
        {"pair_of_three", R"({"consumer_a": {"polar": [[1, 1, 1], [1, 1], [1, 1]]}})", false},
        {"impedance_out_of_range", R"({"consumer_b": {"impedances": [[1, 2e10], [1, 1], [1, 1]]}})",
         false},
        {"angle_out_of_range", R"({"consumer_b": {"polar": [[1, 361], [1, 1], [1, 1]]}})", false},
        {"series_rl_b_above_1e7", R"({"consumer_b": {"series_rl": [[2e7, 0], [1, 0], [1, 0]]}})",
         false},
        {"capacitance_too_small", R"({"consumer_b": {"capacitances": [1e-13, 1, 1]}})", false},
        {"motor_both_powers", R"({"consumer_a": {"motor": {"P_el": 1, "P_mech": 1}}})", false},
        {"motor_eta_with_electrical_power", R"({"consumer_a": {"motor": {"P_el": 1, "eta": 1}}})",
         false},
        {"cos_phi_too_small", R"({"consumer_a": {"motor": {"P_el": 1, "cos_phi": 0.05}}})", false},
        {"structure", R"({"consumer_a": {"structure": "Stern", "capacitances": [1, 1, 1]}})",
         false},
        {"display", R"({"display": "both"})", false},
        {"number_as_text", R"({"consumer_a": {"capacitances": [1, "1", 1]}})", false},
    };
    test::RandomInputs inputs(7);
    // Adds 80 cases, two for each circuit: the input as generated, and the same input after
    // reading and writing. The reading happens while the table is built, so a refused input throws
    // here, before the validator runs.
    for (int n = 0; n < 40; ++n) {
        const nlohmann::json input = inputs.circuit();
        cases.push_back({"input_" + std::to_string(n), input.dump(), true});
        cases.push_back({"written_" + std::to_string(n),
                         write_circuit(read_circuit(input.dump(), start_up)), true});
    }
    return cases;
}

TEST(CircuitSchema, TheExampleIsAFileAsTheWindowWritesIt)
{
    // Compares text, not parsed values, so key order, indentation, number format and the final
    // newline all count.
    EXPECT_EQ(write_circuit(read_circuit(example_file, start_up_calculator())), example_file);
}

TEST(CircuitSchema, AgreesWithTheReaderOnGoodAndBadFiles)
{
    const std::vector<SchemaCase> cases = schema_cases();
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kallistor-schema-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string command =
        "'" KALLISTOR_PYTHON3 "' '" KALLISTOR_SCHEMA_VALIDATOR "' '" KALLISTOR_SCHEMA "'";
    for (const SchemaCase &c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the validator opens it.
        std::ofstream(dir / (c.name + ".json"), std::ios::binary) << c.text;
        command += " '" + (dir / (c.name + ".json")).string() + "'";
    }
    // The order matters: stderr follows stdout into the file only after stdout is redirected, so a
    // Python error shows up in the failure message below.
    command += " > '" + (dir / "verdicts").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string verdicts = test::read_whole_file(dir / "verdicts");
    // Removed before the first ASSERT, which would return from the test and leave the folder
    // behind.
    std::filesystem::remove_all(dir);
    // Zero is expected although many files are bad: a refusal is read from the output, not from
    // the exit status.
    ASSERT_EQ(status, 0) << "python3 with the jsonschema module is needed (Debian: "
                            "python3-jsonschema):\n"
                         << verdicts;

    std::map<std::string, std::string> schema_says; // file name -> verdict line
    for (const std::string &line : test::lines_of(verdicts)) {
        const std::size_t start = line.find(dir.string());
        ASSERT_NE(start, std::string::npos) << line;
        // With the folder "/tmp/kallistor-schema-test-42", the line "valid
        // /tmp/kallistor-schema-test-42/bounds.json" gives start 6, name_start 6 + 29 + 1 = 36
        // past the slash, and name_end 42, hence "bounds".
        const std::size_t name_start = start + dir.string().size() + 1;
        const std::size_t name_end = line.find(".json", name_start);
        schema_says[line.substr(name_start, name_end - name_start)] = line;
    }
    // Without this, the lookup below would insert an empty verdict for a case that was not judged,
    // and a bad case would pass on it.
    ASSERT_EQ(schema_says.size(), cases.size()) << verdicts;

    const Calculator start_up = start_up_calculator();
    for (const SchemaCase &c : cases) {
        SCOPED_TRACE(c.name + ": " + c.text);
        const std::string &verdict = schema_says[c.name];
        EXPECT_EQ(verdict.starts_with("valid "), c.valid) << verdict;
        // Empty stands for accepted. Only CircuitFileError counts as a refusal; another exception
        // fails the test.
        std::string refusal;
        try {
            read_circuit(c.text, start_up);
        } catch (const CircuitFileError &error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal.empty(), c.valid) << refusal;
    }
}

} // namespace
} // namespace kallistor
