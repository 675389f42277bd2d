/*
 * Tests the JSON circuit file in both directions: read_circuit turns text into a Calculator on the
 * basis of a start-up calculator, and write_circuit and circuit_json turn a Calculator back into
 * text or a JSON value. Fixed files pin layout and number spelling, one parameter table covers the
 * kinds of consumer entry and another the refusal messages, and random circuits are compared by
 * file, painted report and node potentials after a round trip. The tests share one constant
 * start-up calculator and change only copies of it. Solutions are compared after recalculate has
 * run.
 */
#include "files/circuit_file.h"

#include "painting/recording_canvas.h"
#include "random_circuits.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kallistor {
namespace {

using json = nlohmann::json;

// Built once and handed out as const, because it is the basis of every read here. A test that
// wants to change it takes a copy, as in "Calculator calculator = start_up()".
const Calculator &start_up()
{
    static const Calculator calculator = start_up_calculator();
    return calculator;
}

// Whatever the text leaves out comes from the start-up calculator, which is why the tests can pass
// fragments such as a lone "consumer_a". Text that is refused ends in a CircuitFileError instead
// of a result.
Calculator read(const std::string &text)
{
    return read_circuit(text, start_up());
}

// The report as painted: every text with its place, in painting order.
std::vector<std::string> report_texts(Calculator &calculator)
{
    // recalculate paints into the canvas while it computes, so this also brings the calculator's
    // solution up to date. The round-trip test relies on that when it reads solution() afterwards.
    RecordingCanvas canvas;
    calculator.recalculate(&canvas);
    std::vector<std::string> texts;
    for (const CanvasOp &op : canvas.texts())
        texts.push_back(std::to_string(op.x1) + ',' + std::to_string(op.y1) + ' ' + op.text);
    return texts;
}

// The file of the start-up circuit, which also pins the layout: keys in the order
// of the format, two spaces, a pair of numbers on one line, a final line end.
const char *const start_up_file = R"({
  "format": "kallistor-circuit",
  "version": 1,
  "sources": {
    "preset": "230,00 V"
  },
  "line": {
    "conductors": 4,
    "ideal": true,
    "opened": []
  },
  "consumer_a": {
    "structure": "star",
    "impedances": [[1000, 0], [1000, 0], [1000, 0]]
  },
  "consumer_b": {
    "structure": "star",
    "impedances": [[1000, 0], [1000, 0], [1000, 0]]
  },
  "display": "polar"
}
)";

// The first comparison is byte for byte and pins order, indentation and line end; the second
// compares values only, where key order and spacing do not count.
TEST(WriteCircuit, TheStartUpCircuitAsAFile)
{
    EXPECT_EQ(write_circuit(start_up()), start_up_file);
    EXPECT_EQ(circuit_json(start_up()), json::parse(start_up_file));
}

// Every part of the format once, written back exactly as it was read.
TEST(WriteCircuit, AFullFileComesBackAsItWasRead)
{
    // The numbers are chosen for their spelling: 1e-05 and 1e+10 in exponent form, -0.0 with its
    // sign, 0.30000000000000004 with all 17 digits, and 1000 without a decimal point. A writer
    // that shortened or normalised one of them would break the text comparison below.
    const std::string file = R"({
  "format": "kallistor-circuit",
  "version": 1,
  "sources": {
    "preset": "Speziell",
    "U_q": [[231.5, 0], [229, -119.5], [0.1, 120.25]]
  },
  "line": {
    "conductors": 3,
    "ideal": false,
    "Z_L1": [0.125, 0.3],
    "Z_L2": [1e-05, -0.0],
    "Z_L3": [0, 1e+10],
    "Z_N": [0.30000000000000004, 2],
    "opened": ["L2", "N"]
  },
  "consumer_a": {
    "structure": "delta",
    "polar": [[400, -300], [1e-12, 360], [1000, 0]]
  },
  "consumer_b": {
    "structure": "star",
    "motor": {
      "P_mech": 0.000125,
      "cos_phi": 0.1,
      "eta": 1
    }
  },
  "display": "rect"
}
)";
    Calculator calculator = read(file);
    EXPECT_EQ(write_circuit(calculator), file);
    const Circuit &circuit = calculator.circuit();
    EXPECT_EQ(circuit.preset, SourcePreset::free);
    EXPECT_EQ(circuit.U_q2.abs, 229);
    // Can be compared exactly because 0.125 is a power of two and has the same value as a double
    // and at extended precision.
    EXPECT_EQ(circuit.Z_L1.re, 0.125L);
    EXPECT_TRUE(circuit.three_wire);
    EXPECT_FALSE(circuit.display_polar);
    EXPECT_TRUE(circuit.opened.N && circuit.opened.L2 && !circuit.opened.L1);
    EXPECT_TRUE(circuit.both_entered());
    // Typed as 400 at -300 degrees: the impedance is 400 at +60.
    EXPECT_NEAR(static_cast<double>(circuit[ConsumerId::A].delta_Z[0].im), 346.4102, 1e-4);
}

// Two values that a plain "nearest double" would not write as typed: 0.8079152 read
// at extended precision lies nearer to the double after 0.8079152's; an angle
// beyond 180 degrees is stored normalised, 315.691 as 315.691 - 360, which reads
// back only from "315.691" (-200.123 and -300 are stored as values that read back).
TEST(WriteCircuit, TypedDecimalsAreWrittenAsTyped)
{
    // The fragment names only what matters here. "Speziell" is needed because source voltages are
    // refused under a fixed preset, and the motor gives no structure, which is optional.
    const std::string file = write_circuit(read(R"({
        "sources": {"preset": "Speziell", "U_q": [[230, 315.691], [229.99, -200.123], [1, -300]]},
        "consumer_a": {"motor": {"P_el": 1, "cos_phi": 0.8079152}}})"));
    // The first angle is stored as 315.691 - 360 = -44.309 and still written as typed. The other
    // two come out normalised: -200.123 + 360 = 159.877 and -300 + 360 = 60.
    EXPECT_NE(file.find(R"("U_q": [[230, 315.691], [229.99, 159.877], [1, 60]])"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find(R"("cos_phi": 0.8079152)"), std::string::npos) << file;
}

// One consumer object and the kind number that reading it must give. The table runs through both
// structures for each kind: 1 for impedances, 2 for polar, 3 for series_rl, 4 for capacitances, 5
// for a motor with P_el and 6 for a motor with P_mech.
struct KindCase {
    const char *name;
    const char *consumer; // the consumer object as the writer writes it
    int kind;
};

// GoogleTest finds this function by its name and the argument's type and uses it to describe the
// parameter in its output; otherwise it would show the raw bytes of the struct.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

// Several rows sit on the edge of a range, such as 1e10 and -1e10 ohm, -360 degrees, 10000 H, 100
// F and 1e-12 F, so that the limits themselves are shown to be accepted and written back.
const KindCase kind_cases[] = {
    {"impedances_star",
     R"({"structure": "star", "impedances": [[12.5, -3], [0, 0], [1e10, -1e10]]})", 1},
    {"impedances_delta", R"({"structure": "delta", "impedances": [[0.1, 0.2], [3, 4], [5, 6]]})",
     1},
    {"polar_star", R"({"structure": "star", "polar": [[1000, 30], [0.5, -360], [7, 359.99]]})", 2},
    {"polar_delta", R"({"structure": "delta", "polar": [[1, 1], [2, 2], [3, 3]]})", 2},
    {"series_rl_star",
     R"({"structure": "star", "series_rl": [[1000, 0.1], [0, 10000], [0.001, 1e-09]]})", 3},
    {"series_rl_delta", R"({"structure": "delta", "series_rl": [[1, 2], [3, 4], [5, 6]]})", 3},
    {"capacitances_star", R"({"structure": "star", "capacitances": [1e-06, 4.7e-07, 100]})", 4},
    {"capacitances_delta", R"({"structure": "delta", "capacitances": [1e-12, 2e-05, 0.001]})", 4},
    {"motor_el_star", R"({"structure": "star", "motor": {"P_el": 10, "cos_phi": 0.9}})", 5},
    {"motor_el_delta", R"({"structure": "delta", "motor": {"P_el": 1e-06, "cos_phi": 1}})", 5},
    {"motor_mech_star",
     R"({"structure": "star", "motor": {"P_mech": 1000, "cos_phi": 0.85, "eta": 0.93}})", 6},
    {"motor_mech_delta",
     R"({"structure": "delta", "motor": {"P_mech": 7.5, "cos_phi": 0.8, "eta": 0.9}})", 6},
};

class KindRoundTrip : public testing::TestWithParam<KindCase> {};

// The kind and the typed values come back, for consumer A and B alike; the
// converted impedances are those of the typed values.
TEST_P(KindRoundTrip, WritesTheKindAndTheValuesItWasEnteredWith)
{
    const KindCase &c = GetParam();
    // Starting from the complete start-up file gives a document with all the keys the writer puts
    // out. Only the two consumers are replaced, so the whole output can be compared with the
    // input.
    json file = json::parse(start_up_file);
    file["consumer_a"] = json::parse(c.consumer);
    file["consumer_b"] = json::parse(c.consumer);
    Calculator calculator = read(file.dump());
    EXPECT_EQ(circuit_json(calculator), file);
    for (const ConsumerId id : consumer_ids) {
        EXPECT_EQ(calculator.circuit()[id].kind, c.kind);
        EXPECT_TRUE(calculator.circuit()[id].entered);
        // A session kind of 0 means that no entry is running: reading has already converted the
        // values, while the circuit keeps the kind they were entered in.
        EXPECT_EQ(calculator.sessions()[id].kind, 0);
    }
    // A second generation is the first.
    EXPECT_EQ(write_circuit(read(write_circuit(calculator))), write_circuit(calculator));
}

// The row's name becomes part of the test name, so it has to be unique within the table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, KindRoundTrip, testing::ValuesIn(kind_cases),
                         [](const testing::TestParamInfo<KindCase> &info) {
                             return std::string(info.param.name);
                         });

// Returns a copy of the consumer object, which stays usable after the full document it was taken
// from is gone.
json consumer_a_of(const Calculator &calculator)
{
    return circuit_json(calculator)["consumer_a"];
}

TEST(WriteCircuit, ARunningEntryIsWrittenWithTheValuesCommittedSoFar)
{
    // A copy, because the shared start-up calculator must not pick up the running entry.
    Calculator calculator = start_up();
    calculator.start_entry(ConsumerId::A, 3);
    // A decimal comma is taken like a point here: "12,5" is stored as 12.5 and has to appear in
    // the file as 12.5.
    ASSERT_EQ(calculator.commit("E_a3_21", "12,5").status, CommitStatus::stored);
    ASSERT_EQ(calculator.commit("E_a3_22", "0.5").status, CommitStatus::stored);
    // The radio selection moved on; the running entry is still of kind 3.
    calculator.choose_kind(ConsumerId::A, 5);
    // Only the second pair was committed. The first and third keep the values the entry began
    // with, 1000 ohm and 0 H, and are written all the same, so the file is complete although the
    // entry is not.
    EXPECT_EQ(consumer_a_of(calculator), json::parse(R"({"structure": "star",
                              "series_rl": [[1000, 0], [12.5, 0.5], [1000, 0]]})"));

    // Reading converts: the file opens with consumer A finished.
    const Calculator reread = read(write_circuit(calculator));
    EXPECT_TRUE(reread.circuit()[ConsumerId::A].entered);
    EXPECT_EQ(reread.sessions()[ConsumerId::A].kind, 0);
    // The resistance of the second branch becomes the real part of its impedance unchanged; 12.5
    // is exact in binary, so no tolerance is needed.
    EXPECT_EQ(reread.circuit()[ConsumerId::A].star_Z[1].re, 12.5L);
}

TEST(WriteCircuit, AStructureSwitchIsWrittenWithTheResetValues)
{
    // No structure is given, so the consumer keeps the star of the start-up circuit, and the
    // switch to delta below is a real change.
    Calculator calculator = read(R"({"consumer_a": {"polar": [[5, 5], [5, 5], [5, 5]]}})");
    calculator.switch_structure(ConsumerId::A, false);
    EXPECT_FALSE(calculator.circuit()[ConsumerId::A].entered);
    // Neither the polar values nor the kind survive the switch: the consumer is written as
    // impedances of 1000 ohm, the start-up values.
    EXPECT_EQ(consumer_a_of(calculator), json::parse(R"({"structure": "delta",
                              "impedances": [[1000, 0], [1000, 0], [1000, 0]]})"));
    // The unfinished state is not part of the file, so the consumer that was not entered before
    // writing counts as entered after reading.
    EXPECT_TRUE(read(write_circuit(calculator)).circuit()[ConsumerId::A].entered);
}

// The radio selection may have moved since the conversion: the writer finds the kind
// whose conversion gives the impedances in use, so nothing is lost to rounding.
TEST(WriteCircuit, AConversionIsWrittenInItsKindWhateverTheSelectionSays)
{
    Calculator calculator =
        read(R"({"consumer_a": {"series_rl": [[3, 0.01], [3, 0.02], [3, 0.03]]}})");
    // Only the selection changes here; no entry is started and nothing is converted. Written by
    // the selection alone, the inductances 0.01, 0.02 and 0.03 H would turn into reactances.
    calculator.choose_kind(ConsumerId::A, 1);
    EXPECT_EQ(consumer_a_of(calculator), json::parse(R"({"structure": "star",
                              "series_rl": [[3, 0.01], [3, 0.02], [3, 0.03]]})"));

    calculator = read(R"({"consumer_a": {"motor": {"P_mech": 3, "cos_phi": 0.7, "eta": 0.6}}})");
    // Kind 5 is a motor with electrical power, the conversion was one with mechanical power. The
    // output must keep P_mech and eta instead of a P_el derived from them.
    calculator.choose_kind(ConsumerId::A, 5);
    EXPECT_EQ(consumer_a_of(calculator)["motor"],
              json::parse(R"({"P_mech": 3, "cos_phi": 0.7, "eta": 0.6})"));

    // Typed impedances stay typed impedances, even when other records would agree.
    calculator = read(R"({"consumer_a": {"impedances": [[1000, 0], [1000, 0], [1000, 0]]}})");
    // Here two records give the same impedances: 1000 ohm typed directly, and the series record
    // still at 1000 ohm and 0 H. With kind 3 selected the series form is written, with no kind
    // selected the impedances, so the selection decides between records that agree.
    calculator.choose_kind(ConsumerId::A, 3);
    EXPECT_TRUE(consumer_a_of(calculator).contains("series_rl"));
    calculator.choose_kind(ConsumerId::A, 0);
    EXPECT_TRUE(consumer_a_of(calculator).contains("impedances"));
}

TEST(WriteCircuit, TheLineImpedancesOnlyOfARealLine)
{
    Calculator calculator =
        read(R"({"line": {"ideal": false, "Z_L1": [1, 2], "Z_L2": [3, 4], "Z_L3": [5, 6],
                          "Z_N": [7, 8]}})");
    // After the switch to the ideal line the set-up of the line follows. The file must then leave
    // out all four impedances rather than write zeros, because the reader refuses a line impedance
    // on an ideal line, as the bad files below show.
    calculator.set_ideal_line(true);
    calculator.set_up_line();
    const json line = circuit_json(calculator)["line"];
    EXPECT_EQ(line, json::parse(R"({"conductors": 4, "ideal": true, "opened": []})"));
}

TEST(ReadCircuit, PresetsInEverySpellingWrittenAsTheWindowSpellsThem)
{
    const struct {
        const char *spelling;
        const char *written;
        // Expected magnitude of source 1. For the free mode it is 230 because the text gives no
        // voltages, so those of the start-up circuit stay in force.
        Real volts; // source 1
    } cases[] = {
        {"230,00 V", "230,00 V", 230},
        {"230.00 V", "230,00 V", 230},
        {"230", "230,00 V", 230},
        {"230,94 V", "230,94 V", 230.9401L},
        {"230.94 V", "230,94 V", 230.9401L},
        {"Speziell", "Speziell", 230},
        {"free", "Speziell", 230},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spelling);
        // From the other preset, so that every choice changes something.
        const std::string other = std::string(c.written) == "230,94 V" ? "230" : "230,94 V";
        // The nested braces build an object inside an object: {"sources": {"preset": ...}}. A list
        // of pairs whose first element is a string becomes a JSON object.
        const json input = {{"sources", {{"preset", c.spelling}}}};
        Calculator calculator = read(input.dump());
        EXPECT_EQ(calculator.circuit().U_q1.abs, c.volts);
        EXPECT_EQ(circuit_json(calculator)["sources"]["preset"], c.written);
        const json input_from_other = {{"sources", {{"preset", other}}}};
        calculator = read(input_from_other.dump());
        // Applies the input to a calculator that already has the other preset, whereas read begins
        // from the start-up circuit. For the 230 V spellings only this second pass shows that the
        // preset really changes.
        apply_circuit_json(input, calculator);
        EXPECT_EQ(circuit_json(calculator)["sources"]["preset"], c.written);
    }
}

TEST(ReadCircuit, FormatAndVersionAreOptional)
{
    // One consumer fragment with and without the two header keys; the files written from both must
    // be identical, header included.
    const Calculator plain = read(R"({"consumer_b": {"capacitances": [1e-6, 1e-6, 1e-6]}})");
    const Calculator file = read(
        R"({"format": "kallistor-circuit", "version": 1,
            "consumer_b": {"capacitances": [1e-6, 1e-6, 1e-6]}})");
    EXPECT_EQ(write_circuit(plain), write_circuit(file));
}

TEST(ReadCircuit, TakesAFileOfTheLargestSize)
{
    std::string text = R"({"display": "rect"})";
    // Trailing blanks are valid JSON, so padding brings the text to exactly the limit without
    // changing its content. That size is still read; one more byte is refused.
    text.resize(max_circuit_file_bytes, ' ');
    EXPECT_FALSE(read(text).circuit().display_polar);
    text += ' ';
    EXPECT_THROW(read(text), CircuitFileError);
}

// One text that must be refused, with the German message expected for it. Most rows name the whole
// message; where only its beginning is pinned, whole is set to false.
struct BadFile {
    const char *name;
    std::string text;
    std::string message; // the whole message, or its start when `whole` is false
    bool whole = true;
};

// Prints the name alone, which also keeps the padded text of more than 2 MiB out of the test
// output.
void PrintTo(const BadFile &c, std::ostream *os)
{
    *os << c.name;
}

// The range part of an out-of-range message starts on a new line indented by 23 blanks. This
// constant has to stand before the table, since objects at namespace scope are initialised in the
// order of their definition and the rows below use it.
const std::string range_line = "\n" + std::string(23, ' ');

const BadFile bad_files[] = {
    {"empty", " \n", "Die Eingabe ist leer; erwartet wird ein JSON-Objekt."},
    {"not_json", "Schaltung A\n",
     "Die Eingabe ist kein lesbares JSON: Fehler in Zeile 1, Spalte 1 (zuletzt gelesen: \"S\")."},
    {"truncated", "{\n  \"line\": {", "Die Eingabe ist kein lesbares JSON: Fehler in Zeile 2",
     false},
    {"number_beyond_double", R"({"line": {"ideal": false, "Z_N": [1e400, 0]}})",
     "Die Eingabe ist kein lesbares JSON: Die Zahl 1e400 ist zu groß."},
    {"too_large", R"({"display": "rect"})" + std::string(2 * 1024 * 1024, ' '),
     "Die Eingabe ist größer als 1 MiB (1048576 Byte) und wird nicht gelesen."},
    {"not_an_object", "[1, 2]", "Die Eingabe muss ein JSON-Objekt sein, gefunden wurde ein Array."},
    {"foreign_format", R"({"format": "svg", "consumer_a": {}})",
     "format: Dies ist keine Schaltungsdatei von Kallistor: erwartet wird "
     "\"kallistor-circuit\", gefunden wurde die Zeichenkette \"svg\"."},
    {"foreign_file", R"({"name": "Netz 1", "nodes": []})",
     "name: Unbekannter Schlüssel; auf der obersten Ebene sind nur format, version, sources, "
     "line, consumer_a, consumer_b und display zulässig."},
    {"version_2", R"({"format": "kallistor-circuit", "version": 2, "lines": []})",
     "version: Die Datei ist in Version 2 des Formats geschrieben; dieses Programm kennt nur "
     "Version 1 und kann diese Version nicht lesen."},
    {"version_as_text", R"({"version": "1"})",
     "version: Erwartet wird die Formatversion 1, gefunden wurde die Zeichenkette \"1\"."},
    {"version_0", R"({"version": 0})",
     "version: Erwartet wird die Formatversion 1, gefunden wurde die Zahl 0."},
    {"unknown_key", R"({"line": {"Z_L4": [1, 0]}})",
     "line.Z_L4: Unbekannter Schlüssel; in line sind nur conductors, ideal, Z_L1, Z_L2, Z_L3, "
     "Z_N und opened zulässig."},
    {"unknown_key_with_blanks", R"({"consumer_a": {"Struktur ": "star"}})",
     "consumer_a.\"Struktur \": Unbekannter Schlüssel", false},
    {"wrong_type", R"({"line": {"ideal": "nein"}})",
     "line.ideal: Erwartet wird true oder false, gefunden wurde die Zeichenkette \"nein\"."},
    {"wrong_length", R"({"consumer_a": {"impedances": [[1, 0], [1, 0]]}})",
     "consumer_a.impedances: Erwartet wird ein Array mit 3 Einträgen, es hat aber 2."},
    {"number_as_text", R"({"consumer_a": {"polar": [[1, 0], [1, "0"], [1, 0]]}})",
     "consumer_a.polar[1][1]: Erwartet wird eine Zahl, gefunden wurde die Zeichenkette \"0\"."},
    {"two_kinds",
     R"({"consumer_b": {"impedances": [[1, 0], [1, 0], [1, 0]], "capacitances": [1e-6, 1e-6, 1e-6]}})",
     "consumer_b: Zwei Eingabearten angegeben, \"impedances\" und \"capacitances\"; ein "
     "Verbraucher wird auf genau eine Art eingegeben."},
    {"no_kind", R"({"consumer_a": {"structure": "delta"}})",
     "consumer_a: Keine Eingabeart angegeben; erwartet wird genau eine von \"impedances\", "
     "\"polar\", \"series_rl\", \"capacitances\" oder \"motor\"."},
    {"out_of_range", R"({"consumer_a": {"impedances": [[1, 0], [1, 2e10], [1, 0]]}})",
     "consumer_a.impedances[1][1]: Ihre Eingabe   2e+10   liegt ausserhalb des zulässigen "
     "Wertebereiches!" +
         range_line + "-1.00E+010 <= Zahl <= 1.00E+010"},
    {"out_of_range_b", R"({"consumer_b": {"series_rl": [[1000, 0], [2e7, 0], [1000, 0]]}})",
     "consumer_b.series_rl[1][0]: Ihre Eingabe   2e+07   liegt ausserhalb des zulässigen "
     "Wertebereiches!" +
         range_line + "0.00E+000 <= Zahl <= 1.00E+007"},
    {"out_of_range_source",
     R"({"sources": {"preset": "free", "U_q": [[230, 0], [230, -120], [230, 400]]}})",
     "sources.U_q[2][1]: Ihre Eingabe   400   liegt ausserhalb des zulässigen "
     "Wertebereiches!" +
         range_line + "-3.60E+002 <= Zahl <= 3.60E+002"},
    {"out_of_range_motor", R"({"consumer_a": {"motor": {"P_el": 1, "cos_phi": 0.05}}})",
     "consumer_a.motor.cos_phi: Ihre Eingabe   0.05   liegt ausserhalb des zulässigen "
     "Wertebereiches!" +
         range_line + "1.00E-001 <= Zahl <= 1.00E+000"},
    {"motor_both_powers", R"({"consumer_a": {"motor": {"P_el": 1, "P_mech": 1}}})",
     "consumer_a.motor: \"P_el\" und \"P_mech\" zugleich angegeben", false},
    {"motor_no_power", R"({"consumer_a": {"motor": {"cos_phi": 1}}})",
     "consumer_a.motor: Die Leistung fehlt", false},
    {"eta_with_electrical_power", R"({"consumer_a": {"motor": {"P_el": 1, "eta": 0.9}}})",
     "consumer_a.motor.eta: Ein Wirkungsgrad gehört nur zur mechanischen Leistung", false},
    {"sources_under_a_preset", R"({"sources": {"U_q": [[230, 0], [230, -120], [230, 120]]}})",
     "sources.U_q: Quellenspannungen lassen sich nur mit \"preset\": \"Speziell\" eingeben", false},
    {"preset_name", R"({"sources": {"preset": "400 V"}})",
     "sources.preset: Erwartet wird \"230,00 V\", \"230,94 V\" oder \"Speziell\", gefunden wurde "
     "die Zeichenkette \"400 V\"."},
    {"line_impedance_on_ideal_line", R"({"line": {"Z_L1": [1, 0]}})",
     "line.Z_L1: Leitungsimpedanzen gibt es nur bei einer realen Leitung (\"ideal\": false)."},
    {"conductors", R"({"line": {"conductors": 5}})",
     "line.conductors: Erwartet wird 3 oder 4, gefunden wurde die Zahl 5."},
    {"opened_name", R"({"line": {"opened": ["N", "L4"]}})",
     "line.opened[1]: Erwartet wird \"L1\", \"L2\", \"L3\" oder \"N\", gefunden wurde die "
     "Zeichenkette \"L4\"."},
    {"structure", R"({"consumer_b": {"structure": "Stern", "capacitances": [1, 1, 1]}})",
     "consumer_b.structure: Erwartet wird \"star\" oder \"delta\", gefunden wurde die "
     "Zeichenkette \"Stern\"."},
    {"display", R"({"display": null})",
     "display: Erwartet wird \"polar\" oder \"rect\", gefunden wurde null."},
    {"long_text_cut_short", R"({"display": ")" + std::string(1000, 'x') + "\"}",
     "display: Erwartet wird \"polar\" oder \"rect\", gefunden wurde die Zeichenkette \"" +
         std::string(40, 'x') + "…\"."},
    // nlohmann's parser stops at a NUL byte as at the end; what follows must not be
    // dropped unseen.
    {"nul_then_garbage", std::string("{\"display\": \"rect\"}\n  \0{\"display\": 3", 36),
     "Die Eingabe ist kein lesbares JSON: Fehler in Zeile 2, Spalte 3 (ein Nullbyte; eine "
     "Schaltungsdatei ist Text)."},
    {"nul_at_the_start", std::string("\0{}", 3),
     "Die Eingabe ist kein lesbares JSON: Fehler in Zeile 1, Spalte 1 (ein Nullbyte; eine "
     "Schaltungsdatei ist Text)."},
    {"duplicate_key", R"({"display": "rect", "line": {}, "display": "polar"})",
     "display: Der Schlüssel steht doppelt im Objekt; jeder Schlüssel darf nur einmal "
     "vorkommen."},
    {"duplicate_key_in_a_consumer",
     R"({"consumer_a": {"structure": "star", "polar": [[1, 0], [1, 0], [1, 0]], "structure": "delta"}})",
     "consumer_a.structure: Der Schlüssel steht doppelt im Objekt", false},
    {"duplicate_key_in_the_motor",
     R"({"consumer_b": {"motor": {"P_el": 1, "cos_phi": 0.9, "P_el": 2}}})",
     "consumer_b.motor.P_el: Der Schlüssel steht doppelt im Objekt", false},
    {"duplicate_key_deep_in_arrays", R"({"line": {"opened": [[], [{"a": 1}, {"b": 1, "b": 1}]]}})",
     "line.opened[1][1].b: Der Schlüssel steht doppelt im Objekt", false},
    {"duplicate_key_needing_quotes", R"({"x y": 1, "x y": 1})",
     "\"x y\": Der Schlüssel steht doppelt im Objekt", false},
};

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedInGermanNamingTheKeyAndChangeNothing)
{
    const BadFile &c = GetParam();
    // Taken before the refused read and compared again at the end: a refusal must leave the shared
    // start-up calculator as it was, or later tests would start from a different circuit.
    const std::string before = write_circuit(start_up());
    try {
        read(c.text);
        // Reached only if the text was accepted. An exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "read";
    } catch (const CircuitFileError &error) {
        const std::string message = error.what();
        // With whole set to false only as many characters are compared as the row gives, so the
        // rest of the message may change without touching the table.
        if (c.whole)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        // The window's control names mean nothing in a file.
        EXPECT_EQ(message.find("E_"), std::string::npos) << message;
        // The range text spans two lines; they have to be separated by a plain line feed, without
        // a carriage return.
        EXPECT_EQ(message.find('\r'), std::string::npos);
    }
    EXPECT_EQ(write_circuit(start_up()), before);
}

// Needs distinct names made of letters, digits and underscores, as for the kinds above.
INSTANTIATE_TEST_SUITE_P(Cases, BadFiles, testing::ValuesIn(bad_files),
                         [](const testing::TestParamInfo<BadFile> &info) {
                             return std::string(info.param.name);
                         });

TEST(CircuitFileRoundTrip, RandomCircuitsGiveTheSameFileAndTheSameReport)
{
    // The fixed seed gives the same 2000 circuits on each run, so a failure can be repeated; the
    // trace below prints the input that caused it.
    test::RandomInputs inputs(20240611);
    for (int n = 0; n < 2000; ++n) {
        const json input = inputs.circuit();
        SCOPED_TRACE(input.dump());
        Calculator original = read(input.dump());
        const std::string file = write_circuit(original);
        Calculator reread = read(file);
        // Stops at the first file that differs, because the comparisons of report and solution
        // would only repeat the same difference many times over.
        ASSERT_EQ(write_circuit(reread), file);
        EXPECT_EQ(circuit_json(reread), json::parse(file));

        // Both calls recalculate, which has to happen before the solutions are read below. Each
        // text is compared together with its position, so a shifted line counts as a difference
        // too.
        EXPECT_EQ(report_texts(reread), report_texts(original));
        for (std::size_t node = 0; node < original.solution().node_potential.size(); ++node) {
            // Equal to the last bit, without a tolerance: a value that changed slightly on its way
            // through the file would show up here even if the printed report rounded it away.
            EXPECT_EQ(reread.solution().node_potential[node].re,
                      original.solution().node_potential[node].re);
            EXPECT_EQ(reread.solution().node_potential[node].im,
                      original.solution().node_potential[node].im);
        }
    }
}

// Many circuits read one after another into one calculator, refused ones among them,
// give each what reading it into a fresh copy gives: nothing of the circuit before
// (its entry, its solution, its refusal) is left over.
TEST(ReadCircuitInto, EachCircuitAsIfReadAlone)
{
    // Three kinds of refusal: a wrong type found after valid values of the same consumer, a
    // duplicate key, and text that breaks off. The first would leave a half-read consumer behind
    // if values went straight into the target.
    const std::vector<std::string> refused{
        R"({"consumer_a": {"structure": "star", "impedances": [[1, 2], [3, 4], [5, "x"]]}})",
        R"({"line": {"ideal": false, "ideal": true}})",
        R"({"consumer_b": )",
    };
    test::RandomInputs inputs(20261216);
    // The one calculator that lives through the whole loop; the others are made anew for each
    // circuit and serve as the reference.
    Calculator reused = start_up();
    for (int n = 0; n < 300; ++n) {
        // Every seventh round, from n = 3, reads a refused text. The index n % 3 gives 0, 1 and 2
        // for n = 3, 10 and 17, so the three texts take turns.
        if (n % 7 == 3) {
            const std::string &text = refused[static_cast<std::size_t>(n) % refused.size()];
            // The reused calculator is not examined right after the refusal. The next accepted
            // circuit shows whether anything of it remained, since it must match the fresh copy.
            EXPECT_THROW(read_circuit_into(text, start_up(), reused), CircuitFileError);
            continue;
        }
        const std::string text = inputs.circuit().dump();
        SCOPED_TRACE(text);
        Calculator alone = read(text);
        // The second argument is the basis the circuit is read onto, the third receives the
        // result. Passing the start-up calculator each time keeps parts missing from a text from
        // being filled with those of the circuit before.
        read_circuit_into(text, start_up(), reused);
        ASSERT_EQ(write_circuit(reused), write_circuit(alone));
        // Both are recalculated, without painting, before solution() is compared; otherwise the
        // reused one could still hold the solution of the previous circuit.
        const RecalculationResult reused_result = reused.recalculate(nullptr);
        const RecalculationResult alone_result = alone.recalculate(nullptr);
        // Only the number of messages is compared, as a sign that no message of an earlier circuit
        // is carried along.
        ASSERT_EQ(reused_result.messages.size(), alone_result.messages.size());
        for (std::size_t node = 0; node < alone.solution().node_potential.size(); ++node) {
            EXPECT_EQ(reused.solution().node_potential[node].re,
                      alone.solution().node_potential[node].re);
            EXPECT_EQ(reused.solution().node_potential[node].im,
                      alone.solution().node_potential[node].im);
        }
        EXPECT_EQ(reused.solution().I_N.abs, alone.solution().I_N.abs);
    }
}

} // namespace
} // namespace kallistor
