// What the phasor diagram and its table add to the arrows: the branch voltages
// outside the voltage band of EN 50160, and the star points' locus of a parameter
// study.

#include "painting/phasor_diagram.h"

#include "../in_language.h"
#include "../network/network_setup.h"
#include "canvas_queries.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

using kallistor::test::start_up;

// N opened between A and B, B a star of 20, 200 and 200 ohm: B's star point runs
// 172.5 V towards L1, U_Z1B falls to 57.5 V, U_Z2B and U_Z3B rise to 350 V.
Circuit broken_neutral()
{
    Circuit circuit = start_up();
    circuit.opened.N = true;
    circuit[ConsumerId::B].star_Z = {Complex{20, 0}, Complex{200, 0}, Complex{200, 0}};
    return circuit;
}

const DrawnPhasor *find(const std::vector<DrawnPhasor> &drawn, std::string_view name)
{
    const auto it = std::ranges::find(drawn, name, &DrawnPhasor::name);
    return it == drawn.end() ? nullptr : &*it;
}

const SequenceTableGroup *group_titled(const std::vector<SequenceTableGroup> &table,
                                       std::string_view title)
{
    const auto it = std::ranges::find(table, title, &SequenceTableGroup::title);
    return it == table.end() ? nullptr : &*it;
}

std::vector<std::string> rows_of(const SequenceTableGroup &group)
{
    std::vector<std::string> rows;
    for (const SequenceTableRow &row : group.rows)
        rows.push_back(row.label + " | " + row.value);
    return rows;
}

TEST(BranchVoltageTable, ShowsTheBranchesFiguresAndMarksBesideTheTerminals)
{
    const Solution solution = solve(broken_neutral(), empty_solution());
    const std::vector<SequenceTableGroup> table = sequence_table(solution);
    std::vector<std::string> titles;
    titles.reserve(table.size());
    for (const SequenceTableGroup &group : table)
        titles.push_back(group.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Klemmen Verbraucher A", "Zweigspannungen Verbraucher A",
                                        "Klemmen Verbraucher B", "Zweigspannungen Verbraucher B",
                                        "Leitungsströme"}));

    // U_SPB = 172.5 V: U_Z1B = 57.5 V, U_Z2B = U_Z3B = |230 a² - 172.5| = 349.8 V.
    // The terminals carry the sources; the shift is the branches' zero sequence,
    // -U_SPB, 75 % of their positive sequence.
    const SequenceTableGroup &b = *group_titled(table, "Zweigspannungen Verbraucher B");
    EXPECT_EQ(rows_of(b), (std::vector<std::string>{
                              "Mitsystem | 230.0000 V · exp(+j 0.00° )",
                              "Gegensystem | 0.0000 V · exp(+j 0.00° )",
                              "Nullsystem | 172.5000 V · exp(+j 180.00° )",
                              "Unsymmetriegrad | 0.00 %",
                              "Nullsystem-Unsymmetriegrad | 75.00 %",
                              "U_Z1B | 57.5000 V zu niedrig",
                              "U_Z2B | 349.7588 V zu hoch",
                              "U_Z3B | 349.7588 V zu hoch",
                          }));
    EXPECT_EQ(b.rows[5].band, BandVerdict::low);
    EXPECT_EQ(b.rows[6].band, BandVerdict::high);
    EXPECT_EQ(b.rows[6].note, "über dem Band 207–253 V (EN 50160)");
    EXPECT_EQ(b.rows[0].band, BandVerdict::ok);
    EXPECT_EQ(b.rows[0].note, "");
    // A, still on N, sees the sources.
    const SequenceTableGroup &a = *group_titled(table, "Zweigspannungen Verbraucher A");
    EXPECT_EQ(a.rows[4].value, "0.00 %");
    EXPECT_EQ(a.rows[5].label + " | " + a.rows[5].value, "U_Z1A | 230.0000 V");
    EXPECT_EQ(band_summary(solution),
              "3 Zweigspannungen außerhalb des Spannungsbands nach EN 50160");

    // A delta's branches carry the line-to-line voltages: with U_q1 at 300 V, U_12A and
    // U_31A reach 460 V, U_23A stays at 398 V; B's U_Z1B is 300 V.
    Circuit delta = start_up();
    delta.preset = SourcePreset::free;
    delta.U_q1.abs = 300;
    delta[ConsumerId::A].star = false;
    const Solution delta_solution = solve(delta, empty_solution());
    const std::vector<SequenceTableGroup> delta_table = sequence_table(delta_solution);
    const SequenceTableGroup &d = *group_titled(delta_table, "Zweigspannungen Verbraucher A");
    EXPECT_EQ(d.rows[5].label, "U_12A");
    EXPECT_EQ(d.rows[7].label, "U_31A");
    EXPECT_EQ(d.rows[5].band, BandVerdict::high);
    EXPECT_EQ(d.rows[6].band, BandVerdict::ok);
    EXPECT_EQ(d.rows[6].note, "");
    EXPECT_EQ(d.rows[7].note, "über dem Band 360–440 V (EN 50160)");
    EXPECT_EQ(d.rows[4].value, "0.00 %"); // line-to-line voltages have no zero sequence
    EXPECT_EQ(band_summary(delta_solution),
              "3 Zweigspannungen außerhalb des Spannungsbands nach EN 50160");
    EXPECT_EQ(band_summary(solve(start_up(), empty_solution())),
              "Alle Zweigspannungen im Spannungsband nach EN 50160");
    Circuit one = start_up();
    one.opened.N = true;
    // U_SPB 35 V towards L1: U_Z1B 195 V, U_Z2B and U_Z3B 249 V.
    one[ConsumerId::B].star_Z = {Complex{650, 0}, Complex{1000, 0}, Complex{1000, 0}};
    EXPECT_EQ(band_summary(solve(one, empty_solution())),
              "1 Zweigspannung außerhalb des Spannungsbands nach EN 50160");

    Circuit negative = start_up();
    negative.preset = SourcePreset::free;
    negative.U_q2.deg = 120;
    negative.U_q3.deg = -120;
    const std::vector<SequenceTableGroup> negative_table =
        sequence_table(solve(negative, empty_solution()));
    const SequenceTableGroup &n = *group_titled(negative_table, "Zweigspannungen Verbraucher A");
    EXPECT_EQ(n.rows[3].value, "–");
    EXPECT_EQ(n.rows[4].value, "–");

    {
        const test::InLanguage english(Language::english);
        ASSERT_TRUE(english.found());
        const std::vector<SequenceTableGroup> en = sequence_table(solution);
        EXPECT_EQ(en[3].title, "Branch voltages of load B");
        EXPECT_EQ(en[3].rows[3].label, "Unbalance factor");
        EXPECT_EQ(en[3].rows[4].label, "Zero-sequence unbalance factor");
        EXPECT_EQ(en[3].rows[5].value, "57.5000 V too low");
        EXPECT_EQ(en[3].rows[6].value, "349.7588 V too high");
        EXPECT_EQ(en[3].rows[6].note, "above the band 207–253 V (EN 50160)");
        EXPECT_EQ(band_summary(solution), "3 branch voltages outside the EN 50160 band");
    }
}

// The branch voltages outside the band are drawn in the band's inks, their tooltips
// say why; the others keep their set's ink.
TEST(BranchVoltageMarks, ArrowsOutsideTheBandTakeTheBandsInk)
{
    const Circuit circuit = broken_neutral();
    const Solution solution = solve(circuit, empty_solution());
    RecordingCanvas canvas;
    const std::vector<DrawnPhasor> drawn =
        paint_phasor_diagram(circuit, solution, PhasorOptions{}, canvas);
    const struct {
        const char *name;
        BandVerdict band;
        Color ink;
        int pen; // px, the set's, 4 px wider outside the band
        const char *note;
    } cases[] = {
        {"U_Z1B", BandVerdict::low, band_ink(BandVerdict::low), 8,
         "unter dem Band 207–253 V (EN 50160)"},
        {"U_Z2B", BandVerdict::high, band_ink(BandVerdict::high), 8,
         "über dem Band 207–253 V (EN 50160)"},
        {"U_Z3B", BandVerdict::high, band_ink(BandVerdict::high), 8,
         "über dem Band 207–253 V (EN 50160)"},
        {"U_Z1A", BandVerdict::ok, phasor_ink(PhasorSet::consumer_a), 2, nullptr},
        {"U_q2", BandVerdict::ok, phasor_ink(PhasorSet::sources), 6, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnPhasor *arrow = find(drawn, c.name);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->band, c.band);
        // A's arrows lie on the sources' (A is still on N): shafts of either ink.
        const auto shafts = select(canvas.ops(), [&](const CanvasOp &op) {
            return shape(op) == line(arrow->from.x, arrow->from.y, arrow->to.x, arrow->to.y);
        });
        ASSERT_FALSE(shafts.empty());
        EXPECT_TRUE(std::ranges::any_of(shafts, [&](const CanvasOp &op) {
            return op.pen_color == c.ink && op.pen_width == c.pen;
        }));
        if (c.band != BandVerdict::ok) {
            EXPECT_EQ(shafts.size(), 1U);
        }
        const std::size_t newline = arrow->tooltip.find('\n');
        if (c.note) {
            ASSERT_NE(newline, std::string::npos);
            EXPECT_EQ(arrow->tooltip.substr(newline + 1), c.note);
        } else {
            EXPECT_EQ(newline, std::string::npos);
        }
    }
    // The band's inks stand apart from every set's ink.
    for (int k = 0; k < phasor_set_count; ++k)
        for (const BandVerdict band : {BandVerdict::low, BandVerdict::high})
            EXPECT_NE(band_ink(band), phasor_ink(static_cast<PhasorSet>(k)));
}

// The picture's table ends with the line on the band, inside the picture's size.
TEST(BranchVoltageMarks, ThePicturesTableEndsWithTheBandLine)
{
    const Circuit circuit = broken_neutral();
    const Solution solution = solve(circuit, empty_solution());
    for (const Language language : {Language::german, Language::english}) {
        const test::InLanguage in_language(language);
        const PhasorOptions options{.width = 360, .height = 280};
        RecordingCanvas canvas;
        paint_phasor_picture(circuit, solution, options, true, canvas);
        const PictureSize size = phasor_picture_size(options, true);
        const std::vector<CanvasOp> texts = canvas.texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, band_summary(solution));
        EXPECT_GE(texts.back().x1, options.width);
        EXPECT_LE(texts.back().x1 + svg_text_width("Arial", texts.back().text), size.width);
        EXPECT_LE(texts.back().y1 + 13, size.height);
        const CanvasOp &last_row = texts[texts.size() - 2];
        EXPECT_GT(texts.back().y1, last_row.y1 + 13);
    }
}

struct LocusMarks {
    std::vector<CanvasPoint> dots;                          // centres
    std::vector<std::pair<CanvasPoint, CanvasPoint>> lines; // the polyline's segments
};

// The locus on a recorded canvas: the star points' ink at 1 px, dots filled with it.
LocusMarks locus_marks(const std::vector<CanvasOp> &ops)
{
    const Color ink = phasor_ink(PhasorSet::star_points);
    LocusMarks marks;
    for (const CanvasOp &op : ops) {
        if (op.kind == Kind::ellipse && op.brush_style == BrushStyle::solid &&
            op.brush_color == ink)
            marks.dots.push_back({(op.x1 + op.x2 - 1) / 2, (op.y1 + op.y2 - 1) / 2});
        if (op.kind == Kind::line && op.pen_color == ink && op.pen_width == 1)
            marks.lines.push_back({{op.x1, op.y1}, {op.x2, op.y2}});
    }
    return marks;
}

// A study of Z_1B from 20 to 2000 ohm with N opened, made of single solves: B's
// locus passes through the tip of U_SPB in the diagram of each single circuit, drawn
// at the same scale because each carries the same locus; a point without results
// breaks the line.
TEST(StarPointLocus, PassesThroughTheStarPointOfEachSingleCircuit)
{
    std::vector<Circuit> circuits;
    StarPointLocus locus;
    constexpr int steps = 9;
    for (int i = 0; i < steps; ++i) {
        Circuit circuit = start_up();
        circuit.opened.N = true;
        circuit[ConsumerId::B].star_Z[0] = {20 * std::pow(100.0L, i / Real(steps - 1)), 0};
        const Solution s = solve(circuit, empty_solution());
        circuits.push_back(circuit);
        for (const ConsumerId id : consumer_ids)
            locus.points[static_cast<std::size_t>(id)].push_back(s[id].U_SP.rect());
    }
    // A refused point between the fifth and the sixth.
    constexpr std::size_t gap = 5;
    for (auto &points : locus.points)
        points.insert(points.begin() + gap, std::nullopt);

    const PhasorOptions options{.width = 640, .height = 480};
    const std::vector<std::optional<Complex>> &b = locus.points[1];
    std::vector<CanvasPoint> tips;
    LocusMarks first;
    for (std::size_t i = 0; i < circuits.size(); ++i) {
        SCOPED_TRACE(i);
        RecordingCanvas canvas;
        const std::vector<DrawnPhasor> drawn = paint_phasor_diagram(
            circuits[i], solve(circuits[i], empty_solution()), options, canvas, locus);
        const DrawnPhasor *spb = find(drawn, "U_SPB");
        ASSERT_NE(spb, nullptr);
        tips.push_back(spb->to);
        const LocusMarks marks = locus_marks(canvas.ops());
        if (i == 0)
            first = marks;
        // Every circuit's picture has the same locus at the same place.
        EXPECT_EQ(marks.dots, first.dots);
        EXPECT_EQ(marks.lines, first.lines);
        // The locus is drawn beneath the arrows.
        const auto first_locus = std::ranges::find_if(canvas.ops(), [](const CanvasOp &op) {
            return op.kind == Kind::ellipse && op.brush_color == phasor_ink(PhasorSet::star_points);
        });
        const auto spb_shaft = std::ranges::find_if(canvas.ops(), [&](const CanvasOp &op) {
            return shape(op) == line(spb->from.x, spb->from.y, spb->to.x, spb->to.y);
        });
        EXPECT_LT(first_locus, spb_shaft);
    }
    // B's dots, after A's (all at N, where A's star point stays).
    ASSERT_EQ(first.dots.size(), 2U * steps);
    const std::vector<CanvasPoint> b_dots(first.dots.begin() + steps, first.dots.end());
    for (std::size_t i = 0; i < tips.size(); ++i) {
        EXPECT_LE(std::abs(b_dots[i].x - tips[i].x), 1) << i;
        EXPECT_LE(std::abs(b_dots[i].y - tips[i].y), 1) << i;
    }
    // The polyline runs from dot to dot, A's (degenerate, at N) and B's, and not
    // across the gap.
    std::vector<std::pair<CanvasPoint, CanvasPoint>> b_lines;
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (i + 1 != gap && i != gap) {
            const std::size_t from = i < gap ? i : i - 1;
            b_lines.push_back({b_dots[from], b_dots[from + 1]});
        }
    const std::vector<std::pair<CanvasPoint, CanvasPoint>> drawn_b(
        first.lines.end() - static_cast<long>(b_lines.size()), first.lines.end());
    EXPECT_EQ(drawn_b, b_lines);
    EXPECT_EQ(first.lines.size(), 2 * b_lines.size());

    // Without the star points' set, no locus.
    PhasorOptions without = options;
    without.star_points = false;
    RecordingCanvas canvas;
    paint_phasor_diagram(circuits[0], solve(circuits[0], empty_solution()), without, canvas, locus);
    const LocusMarks none = locus_marks(canvas.ops());
    EXPECT_TRUE(none.dots.empty());
    EXPECT_TRUE(none.lines.empty());
}

// A locus reaching far beyond the arrows widens the scale: every dot stays inside
// the voltage panel, in the picture for a file too.
TEST(StarPointLocus, TheScaleTakesTheLocusIn)
{
    const Circuit circuit = start_up();
    StarPointLocus locus;
    locus.points[1] = {Complex{2000, 0}, Complex{-1500, 900}, std::nullopt, Complex{0, -3000}};
    const PhasorOptions options{.width = 640, .height = 480};
    RecordingCanvas canvas;
    paint_phasor_picture(circuit, solve(circuit, empty_solution()), options, false, canvas, locus);
    const LocusMarks marks = locus_marks(canvas.ops());
    ASSERT_EQ(marks.dots.size(), 3U);
    ASSERT_EQ(marks.lines.size(), 1U);
    for (const CanvasPoint dot : marks.dots) {
        EXPECT_GT(dot.x, 0);
        EXPECT_LT(dot.x, options.width / 2); // the voltages' half
        EXPECT_GT(dot.y, 0);
        EXPECT_LT(dot.y, options.height);
    }
    // The dots keep the proportions of their values: 2000 V right of N, 3000 V below.
    const Real right = marks.dots[0].x - marks.dots[2].x;
    const Real down = marks.dots[2].y - marks.dots[0].y;
    EXPECT_NEAR(static_cast<double>(down / right), 3000.0 / 2000.0, 0.02);
}

} // namespace
} // namespace kallistor::testing
