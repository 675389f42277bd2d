// The report as data: which blocks make_report returns, in which order and where,
// and that painting them draws exactly their texts.

#include "painting/report.h"

#include "canvas_queries.h"
#include "entry/source_presets.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

// The start-up circuit with its sources as the preset's set-up stores them.
Circuit start_up()
{
    Circuit circuit = start_up_circuit();
    apply_source_preset(circuit);
    return circuit;
}

Report report_of(const Circuit &circuit)
{
    // The second argument of solve is an earlier solution; the empty one makes the report depend
    // on the circuit alone.
    return make_report(circuit, solve(circuit, empty_solution()));
}

// The first line of each block: its title and where the block sits.
std::vector<Text> titles_of(const std::vector<ReportBlock> &blocks)
{
    // Text is filled as text, x, y, while PlacedText is filled as x, y, text. The at(0) throws for
    // a block without lines, so such a block fails the test instead of being skipped.
    std::vector<Text> titles;
    for (const ReportBlock &block : blocks)
        titles.push_back({block.lines.at(0).text, block.lines.at(0).x, block.lines.at(0).y});
    return titles;
}

// Flattens the blocks into one list, block after block and line after line, which is the order in
// which painting must draw them. Comparing it with the texts of a canvas therefore checks order
// and position together.
std::vector<Text> block_texts(const std::vector<ReportBlock> &blocks)
{
    std::vector<Text> texts;
    for (const ReportBlock &block : blocks)
        for (const PlacedText &line : block.lines)
            texts.push_back({line.text, line.x, line.y});
    return texts;
}

// Every line of a block at the block's x; the value lines one pitch apart from the
// first value line on.
void expect_value_lines_one_pitch_apart(const ReportBlock &block, std::size_t title_lines)
{
    for (const PlacedText &line : block.lines)
        EXPECT_EQ(line.x, block.lines[0].x) << line.text;
    // Starts at the second value line, so the gap between title and first value is left out. With
    // one title line the first comparison is lines[2] with lines[1]: for the sources 343 - 328 =
    // 15, while the title at 308 is 20 above its first value.
    for (std::size_t i = title_lines + 1; i < block.lines.size(); ++i)
        EXPECT_EQ(block.lines[i].y - block.lines[i - 1].y, report_line_pitch)
            << block.lines[i].text;
}

TEST(MakeReport, InputBlocksAreSourcesLineAndBothConsumersInTheFirstRow)
{
    const Report report = report_of(start_up());
    ASSERT_EQ(report.inputs.size(), 4u);

    // One block is compared in full, to pin the number format and the y of each line; for the
    // others the titles and selected lines suffice.
    EXPECT_EQ(report.inputs[0].lines,
              (std::vector<PlacedText>{{21, 308, "Spannungs-Effektivwerte in VOLT :"},
                                       {21, 328, "U_q1 =  230.0000 ·  exp(+j   0.00° )"},
                                       {21, 343, "U_q2 =  230.0000 ·  exp(-j 120.00° )"},
                                       {21, 358, "U_q3 =  230.0000 ·  exp(+j 120.00° )"}}));
    EXPECT_EQ(titles_of(report.inputs),
              (std::vector<Text>{{"Spannungs-Effektivwerte in VOLT :", 21, 308},
                                 {"Leitungs-Impedanzen in OHM :", 342, 306},
                                 {"Verbraucher A: Impedanzen in OHM :", 670, 308},
                                 {"Verbraucher B: Impedanzen in OHM :", 1044, 308}}));
    // The line's block sits 2 px higher and starts its values one pitch below the
    // title; with four conductors it ends with Z_LN.
    EXPECT_EQ(report.inputs[1].lines[1],
              (PlacedText{342, 321, "Z_L1 =    0.0000 · exp(+j   0.00° )"}));
    // The title, Z_L1 to Z_L3 and Z_LN make five lines.
    EXPECT_EQ(report.inputs[1].lines.size(), 5u);
    EXPECT_EQ(report.inputs[1].lines[4].text, "Z_LN =    0.0000 · exp(+j   0.00° )");
    // Indices 2 and 3 are consumers A and B: a title at 308 and three impedances, the first of
    // them 20 px lower at 328.
    for (const std::size_t consumer : {2u, 3u}) {
        EXPECT_EQ(report.inputs[consumer].lines.size(), 4u);
        EXPECT_EQ(report.inputs[consumer].lines[1].y, 328);
    }
    for (const ReportBlock &block : report.inputs)
        expect_value_lines_one_pitch_apart(block, 1);
}

// The neutral's values are single lines inside blocks that stay, so the test counts the lines of
// the input block and looks for the neutral's labels at the start of each result line.
TEST(MakeReport, ThreeConductorsLeaveTheNeutralOutOfTheLineBlocks)
{
    Circuit circuit = start_up();
    circuit.three_wire = true;
    const Report report = report_of(circuit);
    EXPECT_EQ(report.inputs[1].lines.size(), 4u) << "no Z_LN";
    for (const ReportBlock &block : report.results)
        for (const PlacedText &line : block.lines)
            EXPECT_FALSE(line.text.starts_with("I_N") || line.text.starts_with("U_ZN") ||
                         line.text.starts_with("S_LN"))
                << line.text;
}

// The order is by column, not from left to right: consumer A at x 670, B at 1044, then the sources
// at 21 and the line at 342. Within a column y grows. The spellings differ between A and B and are
// compared as they are, so a change to one title needs the same change here.
TEST(MakeReport, ResultBlocksAreConsumerAThenConsumerBThenTheNetwork)
{
    const Report report = report_of(start_up());
    EXPECT_EQ(titles_of(report.results),
              (std::vector<Text>{{"Verbraucher A: Ströme in AMPERE :", 670, 393},
                                 {"Verbraucher A: Spannungen in VOLT :", 670, 563},
                                 {"Verbraucher A: Leistungen in kVA :", 670, 646},
                                 {"Ströme im Verbraucher B in AMPERE :", 1044, 393},
                                 {"Verbraucher B : Spannungen in Volt :", 1044, 563},
                                 {"Verbraucher B : Leistungen in kVA :", 1044, 646},
                                 {"Generator-Ströme in AMPERE :", 21, 393},
                                 {"Gesamtleistung der Quellen in kVA :", 21, 478},
                                 {"Leistungen der Quellen in kVA :", 21, 648},
                                 {"Leitungs-Ströme in AMPERE :", 342, 391},
                                 {"Spannungen an den Leitungen in VOLT :", 342, 561},
                                 {"Leistungen in den Leitungen in VA :", 342, 646}}));
    for (const ReportBlock &block : report.results)
        expect_value_lines_one_pitch_apart(block, 1);
}

// A star has one block of currents, at y 393. A delta has two, the branch currents at 393 and the
// conductor currents at 478, which moves the voltages and powers one place back in the list but
// not on the canvas. The fifth title shows that B, still a star, follows directly.
TEST(MakeReport, DeltaConsumersReportBranchAndConductorCurrentsInRowsOneAndTwo)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star = false;
    const Report report = report_of(circuit);
    const std::vector<Text> titles = titles_of(report.results);
    // Ends the test before begin() + 5 could run past a shorter list.
    ASSERT_GE(titles.size(), 5u);
    EXPECT_EQ(std::vector<Text>(titles.begin(), titles.begin() + 5),
              (std::vector<Text>{{"Ströme im Verbraucher A in AMPERE :", 670, 393},
                                 {"Ströme zum Verbraucher A in AMPERE :", 670, 478},
                                 {"Verbraucher A: Spannungen in VOLT :", 670, 563},
                                 {"Verbraucher A: Leistungen in kVA :", 670, 646},
                                 {"Ströme im Verbraucher B in AMPERE :", 1044, 393}}));
}

// One circuit, described as a change to the start-up circuit, with the columns in which a
// star-point block is expected: 670 for consumer A, 1044 for B, an empty list for none.
struct StarPointCase {
    const char *name;
    std::function<void(Circuit &)> set_up;
    std::vector<int> block_xs; // of the star-point blocks, in painting order
};

// GoogleTest finds this overload through the namespace of the type and prints the name in failure
// messages; without it the parameter would appear as raw bytes.
void PrintTo(const StarPointCase &c, std::ostream *os)
{
    *os << c.name;
}

class StarPointBlocks : public ::testing::TestWithParam<StarPointCase> {};

// Each case checks three things: the exact layout of a star-point block, the columns in which such
// blocks appear, and their place in the list directly before the generator currents.
TEST_P(StarPointBlocks, HaveThreeTitleLines13ApartAndTheirValue20BelowBeforeTheNetwork)
{
    const StarPointCase &c = GetParam();
    Circuit circuit = start_up();
    c.set_up(circuit);
    const Report report = report_of(circuit);

    // The first title line is the same for A and B and identifies the block; the consumer is told
    // apart by the column only.
    const auto is_star_point = [](const ReportBlock &block) {
        return block.lines.at(0).text == "Potenzialdifferenz zwischen dem";
    };
    std::vector<int> xs;
    for (const ReportBlock &block : report.results) {
        if (!is_star_point(block))
            continue;
        xs.push_back(block.lines[0].x);
        const int x = block.lines[0].x;
        // The letter follows from the column, so a block that names the wrong consumer for its
        // position fails in the comparisons below.
        const std::string letter = x == 670 ? "A" : "B";
        ASSERT_EQ(block.lines.size(), 4u);
        EXPECT_EQ(block.lines[0], (PlacedText{x, 483, "Potenzialdifferenz zwischen dem"}));
        EXPECT_EQ(
            block.lines[1],
            (PlacedText{x, 496, "Sternpunkt \"SP" + letter + "\"  im Verbraucher " + letter}));
        EXPECT_EQ(block.lines[2], (PlacedText{x, 509, "und der Klemme  \"N\"  am Generator :"}));
        // The value is 20 px below the last title line: 509 + 20 = 529. Only its label is
        // compared, since the number depends on the circuit of the case.
        EXPECT_EQ(block.lines[3].y, 529);
        EXPECT_TRUE(block.lines[3].text.starts_with("U_SP" + letter + " = "))
            << block.lines[3].text;
    }
    // Compares number, order and columns at once; a case with an empty list thus demands that no
    // such block exists.
    EXPECT_EQ(xs, c.block_xs);

    // They follow both consumers' blocks and precede the generator currents.
    const auto generator =
        std::find_if(report.results.begin(), report.results.end(), [](const ReportBlock &block) {
            return block.lines[0].text == "Generator-Ströme in AMPERE :";
        });
    // The iterator is the end of the loop below and is used in subtractions, so a missing
    // generator block stops the test here.
    ASSERT_NE(generator, report.results.end());
    const auto star_points = static_cast<std::ptrdiff_t>(c.block_xs.size());
    ASSERT_GE(generator - report.results.begin(), star_points);
    // The last star_points blocks before the generator currents must be star-point blocks, and
    // those before them must not be. With two stars on three conductors, each consumer has three
    // blocks, so the generator is at index 8 and the star points at 6 and 7.
    for (auto it = report.results.begin(); it != generator; ++it)
        EXPECT_EQ(is_star_point(*it), it >= generator - star_points) << it->lines[0].text;
}

// A star point gets its block when its consumer is a star and has no connection to N. Three
// conductors take the neutral from both consumers, whereas opening N affects B alone. The last
// argument makes the case name part of the test name, so names must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Circuits, StarPointBlocks,
                         ::testing::Values(StarPointCase{"four_wires_none", [](Circuit &) {}, {}},
                                           StarPointCase{"three_wires_both_stars",
                                                         [](Circuit &c) { c.three_wire = true; },
                                                         {670, 1044}},
                                           StarPointCase{"three_wires_a_delta",
                                                         [](Circuit &c) {
                                                             c.three_wire = true;
                                                             // A delta has no star point, which leaves the block
                                                             // of B.
                                                             c[ConsumerId::A].star = false;
                                                         },
                                                         {1044}},
                                           StarPointCase{"three_wires_b_delta",
                                                         [](Circuit &c) {
                                                             c.three_wire = true;
                                                             c[ConsumerId::B].star = false;
                                                         },
                                                         {670}},
                                           StarPointCase{"neutral_opened_only_b",
                                                         [](Circuit &c) { c.opened.N = true; },
                                                         {1044}},
                                           StarPointCase{"neutral_opened_b_delta",
                                                         [](Circuit &c) {
                                                             c.opened.N = true;
                                                             // The opened N would concern B only, and B is now a
                                                             // delta, so no block remains.
                                                             c[ConsumerId::B].star = false;
                                                         },
                                                         {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A circuit that exercises every kind of block: unbalanced delta and star consumers,
// a real line, three conductors and the rectangular form.
Circuit busy_circuit()
{
    Circuit circuit = start_up();
    // Only the impedances of the form in use are changed: delta_Z for A, star_Z for B.
    circuit[ConsumerId::A].delta_Z = {{{330, 120}, {150, -60}, {680, 10}}};
    circuit[ConsumerId::A].star = false;
    circuit[ConsumerId::B].star_Z = {{{1000, 300}, {50, 0}, {270, -270}}};
    circuit.ideal_line = false;
    circuit.Z_L1 = {0.5L, 0.25L};
    circuit.Z_L2 = {0.75L, 0.3L};
    circuit.Z_L3 = {1.2L, -0.1L};
    // Three conductors also bring in the star-point block of B. Z_N is left as it was, because the
    // neutral is not part of this circuit.
    circuit.three_wire = true;
    circuit.display_polar = false;
    return circuit;
}

TEST(PaintBlocks, DrawsExactlyTheTextsOfTheBlocksInTheirOrderAndNothingElse)
{
    const Report report = report_of(busy_circuit());
    // Inputs and results are painted on separate canvases; the list holds pointers, so the vectors
    // are not copied.
    for (const std::vector<ReportBlock> *blocks : {&report.inputs, &report.results}) {
        RecordingCanvas canvas;
        // Font and brush style are set by the caller, and the check on each operation below
        // demands that paint_blocks draws with them unchanged.
        canvas.set_font_name("courier_new");
        canvas.set_brush_style(BrushStyle::clear);
        paint_blocks(*blocks, canvas);
        EXPECT_EQ(texts_of(canvas.ops()), block_texts(*blocks));
        // Equal counts mean that no operation other than a text was recorded, which the comparison
        // of texts alone would not show.
        EXPECT_EQ(canvas.texts().size(), canvas.ops().size());
        for (const CanvasOp &op : canvas.ops())
            EXPECT_TRUE(op.font_name == "courier_new" && op.brush_style == BrushStyle::clear)
                << op.text;
    }
}

// The expected list is built by running each painter on a canvas of its own and joining their
// texts. The test therefore pins the order of the parts without repeating their contents, and it
// stays valid when one painter changes its texts.
TEST(PaintRecalculation, PaintsDiagramInputsNodeTagsAndResultsInThisOrder)
{
    for (const Circuit &circuit : {start_up(), busy_circuit()}) {
        const Solution solution = solve(circuit, empty_solution());
        RecordingCanvas painted;
        // The captions returned must be those that draw_circuit gives for the same circuit.
        const DiagramCaptions captions = paint_recalculation(circuit, solution, painted);

        RecordingCanvas diagram;
        const DiagramCaptions drawn = draw_circuit(circuit, diagram);
        EXPECT_EQ(captions.a, drawn.a);
        EXPECT_EQ(captions.b, drawn.b);
        RecordingCanvas tags;
        draw_node_tags(tags);
        const Report report = make_report(circuit, solution);

        // Only texts are compared here; lines and rectangles of the diagram are not part of this
        // list.
        std::vector<Text> expected = texts_of(diagram.ops());
        for (const std::vector<Text> &part :
             {block_texts(report.inputs), texts_of(tags.ops()), block_texts(report.results)})
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(texts_of(painted.ops()), expected);

        // The report's texts lie transparently on the cell colours.
        const std::vector<CanvasOp> texts = painted.texts();
        for (const CanvasOp &op : texts)
            EXPECT_EQ(op.font_name, "courier_new") << op.text;
        // The results are painted last, so they are the final texts on the canvas, as many as
        // their blocks have lines. The texts before them are not held to the clear brush.
        for (auto it =
                 texts.end() - static_cast<std::ptrdiff_t>(block_texts(report.results).size());
             it != texts.end(); ++it)
            EXPECT_EQ(it->brush_style, BrushStyle::clear) << it->text;
    }
}

// A consumer refused by the plausibility check: the report keeps the diagram, the
// cells and the echo of what was entered, and says in the refused consumer's column
// which impedance was refused; no block of results, no number of a solution.
struct RefusedCase {
    const char *name;
    bool polar;
    bool a_star;
    bool b_star;
    // Which impedance is made too small depends on the form of the consumer: the second star
    // branch or the first delta branch for A, the third of either form for B.
    bool refuse_a;
    bool refuse_b;
    // Two texts for each refused consumer, A before B; the test also takes their number to find
    // where the alerts begin.
    std::vector<Text> alerts; // in painting order
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Refused values: A star Z_2A = 0.0003 - j 0.0004 (0.0005 ohm), A delta Z_12A = 0,
// B star Z_3B = j 0.0002, B delta Z_31B = 0.0001 ohm.
Circuit refused_circuit(const RefusedCase &c)
{
    Circuit circuit = start_up();
    circuit.display_polar = c.polar;
    Consumer &a = circuit[ConsumerId::A];
    Consumer &b = circuit[ConsumerId::B];
    a.star = c.a_star;
    b.star = c.b_star;
    if (c.refuse_a) {
        // Only the set in use is spoiled; the other keeps its start-up values, so a refusal can
        // come from nothing but the value set here.
        if (c.a_star)
            a.star_Z[1] = {0.0003L, -0.0004L};
        else
            a.delta_Z[0] = {0, 0};
    }
    if (c.refuse_b) {
        if (c.b_star)
            b.star_Z[2] = {0, 0.0002L};
        else
            b.delta_Z[2] = {0.0001L, 0};
    }
    return circuit;
}

// Second line of each alert. The limit it names, 0.001 ohm, is above each refused value used here,
// the largest being 0.0005 ohm.
const char *const no_results = "keine Ergebnisse (Grenze 0.001 Ohm)";

class RefusedReport : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedReport, EchoesTheInputsAndAlertsOnRedInsteadOfAnyResult)
{
    const RefusedCase &c = GetParam();
    const Circuit circuit = refused_circuit(c);
    // The earlier solution is a valid one with figures of its own, so a report that still showed
    // its results would paint texts missing from the expected list.
    const Solution solution = solve(circuit, solve(start_up(), empty_solution()));
    ASSERT_TRUE(solution.refused());
    RecordingCanvas painted;
    paint_recalculation(circuit, solution, painted);

    // Everything painted: the diagram's texts, the echo, the node tags, the alerts.
    RecordingCanvas diagram;
    draw_circuit(circuit, diagram);
    RecordingCanvas tags;
    draw_node_tags(tags);
    std::vector<Text> expected = texts_of(diagram.ops());
    // Only the inputs are taken from the report; the place of the results is filled by the alerts
    // of the case.
    const std::vector<Text> echo = block_texts(make_report(circuit, solution).inputs);
    for (const std::vector<Text> &part : {echo, texts_of(tags.ops()), c.alerts})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(texts_of(painted.ops()), expected);
    // Four blocks of a title and three values give 16 lines, and Z_LN adds one with four
    // conductors. The cases keep the start-up wiring, so a shortened echo cannot pass by matching
    // itself.
    ASSERT_EQ(echo.size(), 4u * 4u + (circuit.three_wire ? 0u : 1u));

    // The alerts on red, each within row 1 of its 280 px cell in the report font;
    // all other texts are on the white or clear brush they had.
    const std::vector<CanvasOp> texts = painted.texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const CanvasOp &op = texts[i];
        // The alerts are painted last, so with two of them the last two texts are alerts.
        // Comparing for equality below works both ways: an alert must be on red and any other text
        // must not be.
        const bool alert = i >= texts.size() - c.alerts.size();
        EXPECT_EQ(on_solid(op, colors::red), alert) << op.text;
        if (!alert)
            continue;
        // The cell begins 20 px left of its text, at 650 for A and 1024 for B, so a text starting
        // at 670 or 1044 may be at most 260 px wide.
        const int cell_left = op.x1 < 1024 ? 650 : 1024;
        EXPECT_LE(op.x1 + svg_text_width("courier_new", op.text), cell_left + 280) << op.text;
        EXPECT_GE(op.y1, report_rows[1]) << op.text;
        // Takes 15 px as the height of a line: the second alert line at 408 reaches 423, which
        // must not go beyond the start of the next row.
        EXPECT_LE(op.y1 + 15, report_rows[2]) << op.text;
    }
    // The red brush must not stay behind for whatever is painted next.
    EXPECT_EQ(painted.brush_style(), BrushStyle::clear);
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, RefusedReport,
    ::testing::Values(
        RefusedCase{"a_star_polar",
                    true,
                    true,
                    true,
                    true,
                    false,
                    {{"Z_2A zu niederohmig: 0.0005 Ohm", 670, 393}, {no_results, 670, 408}}},
        RefusedCase{"a_delta_rect",
                    false,
                    false,
                    true,
                    true,
                    false,
                    {{"Z_12A zu niederohmig: 0.0000 Ohm", 670, 393}, {no_results, 670, 408}}},
        RefusedCase{"b_star_rect",
                    false,
                    true,
                    true,
                    false,
                    true,
                    {{"Z_3B zu niederohmig: 0.0002 Ohm", 1044, 393}, {no_results, 1044, 408}}},
        RefusedCase{"b_delta_polar",
                    true,
                    true,
                    false,
                    false,
                    true,
                    {{"Z_31B zu niederohmig: 0.0001 Ohm", 1044, 393}, {no_results, 1044, 408}}},
        RefusedCase{"both_a_delta_b_star_polar",
                    true,
                    false,
                    true,
                    true,
                    true,
                    {{"Z_12A zu niederohmig: 0.0000 Ohm", 670, 393},
                     {no_results, 670, 408},
                     {"Z_3B zu niederohmig: 0.0002 Ohm", 1044, 393},
                     {no_results, 1044, 408}}},
        RefusedCase{"both_a_star_b_delta_rect",
                    false,
                    true,
                    false,
                    true,
                    true,
                    {{"Z_2A zu niederohmig: 0.0005 Ohm", 670, 393},
                     {no_results, 670, 408},
                     {"Z_31B zu niederohmig: 0.0001 Ohm", 1044, 393},
                     {no_results, 1044, 408}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The echo shows what was typed, the refused impedance included, in the display form.
TEST(RefusedReport, EchoesTheRefusedImpedance)
{
    // Name and alerts stay empty because refused_circuit does not read them.
    const RefusedCase polar{"", true, true, true, true, false, {}};
    const Circuit circuit = refused_circuit(polar);
    const Report report = report_of(circuit);
    // inputs[2] is consumer A and lines[2] its second impedance. The magnitude of 0.0003 - j
    // 0.0004 is 0.0005, and the angle is -atan(4 / 3) = -53.13 degrees.
    EXPECT_EQ(report.inputs[2].lines[2].text, "Z_2A =    0.0005 · exp(-j  53.13° )");
    // The same circuit in the rectangular form must show the two parts as entered.
    RefusedCase rect = polar;
    rect.polar = false;
    EXPECT_EQ(report_of(refused_circuit(rect)).inputs[2].lines[2].text,
              "Z_2A =    0.0003 - j    0.0004");
}

} // namespace
} // namespace kallistor::testing
