#include "painting/phasor_diagram.h"

#include "../in_language.h"
#include "../network/network_setup.h"
#include "canvas_queries.h"
#include "circuit/complex_ops.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"
#include "results/solution.h"
#include "xml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kallistor {

// Found by argument-dependent lookup: failures show the point, not its bytes.
inline void PrintTo(CanvasPoint p, std::ostream *out)
{
    *out << '(' << p.x << ',' << p.y << ')';
}

} // namespace kallistor

namespace kallistor::testing {
namespace {

using kallistor::test::start_up;

struct Painted {
    std::vector<DrawnPhasor> drawn;
    RecordingCanvas canvas;
};

void paint(const Circuit &circuit, const PhasorOptions &options, Painted &out)
{
    out.canvas.clear();
    out.drawn =
        paint_phasor_diagram(circuit, solve(circuit, empty_solution()), options, out.canvas);
}

const DrawnPhasor *find(const std::vector<DrawnPhasor> &drawn, std::string_view name)
{
    const auto it = std::ranges::find(drawn, name, &DrawnPhasor::name);
    return it == drawn.end() ? nullptr : &*it;
}

std::vector<std::string> names_of(const std::vector<DrawnPhasor> &drawn)
{
    std::vector<std::string> names;
    names.reserve(drawn.size());
    for (const DrawnPhasor &d : drawn)
        names.push_back(d.name);
    return names;
}

Real length_of(const DrawnPhasor &d)
{
    return std::hypot(d.to.x - d.from.x, d.to.y - d.from.y);
}

// The arrow runs from its start by value times `scale` px per V or A, y pointing down;
// `tolerance` px covers the rounding of both ends and of the scale taken from another
// arrow.
void expect_spans(const DrawnPhasor &d, Real scale, Real tolerance = 2)
{
    const Real x = d.from.x + d.value.re * scale;
    const Real y = d.from.y - d.value.im * scale;
    const Real tol = tolerance + 0.01L * length_of(d);
    EXPECT_NEAR(static_cast<double>(d.to.x), static_cast<double>(x), static_cast<double>(tol))
        << d.name;
    EXPECT_NEAR(static_cast<double>(d.to.y), static_cast<double>(y), static_cast<double>(tol))
        << d.name;
}

// Below this length (px) an arrow from the origin may go without its label.
constexpr Real short_arrow = 24;

// Whether the arrow starts at its panel's origin, the generator's N (where the
// sources start) or the currents' zero, where every short arrow's label would crowd
// the others.
bool starts_at_origin(const DrawnPhasor &d, const std::vector<DrawnPhasor> &drawn)
{
    if (d.unit == "A")
        return true;
    const auto source = std::ranges::find(drawn, PhasorSet::sources, &DrawnPhasor::set);
    return source != drawn.end() ? d.from == source->from
                                 : d.name.starts_with("U_SP") || d.name == "U_ZN";
}

// Whether the diagram must write the arrow's name beside it.
bool must_be_labelled(const DrawnPhasor &d, const std::vector<DrawnPhasor> &drawn)
{
    return d.set == PhasorSet::star_points || !starts_at_origin(d, drawn) ||
           length_of(d) >= short_arrow;
}

// A written text's box: the canvas measure of its width, 13 px for the 11 px font.
struct TextBox {
    std::string text;
    int left, top, right, bottom; // right and bottom exclusive
};

std::vector<TextBox> text_boxes(const std::vector<CanvasOp> &ops)
{
    std::vector<TextBox> boxes;
    for (const CanvasOp &op : ops)
        if (op.kind == Kind::text)
            boxes.push_back(
                {op.text, op.x1, op.y1, op.x1 + svg_text_width(op.font_name, op.text), op.y1 + 13});
    return boxes;
}

// Whether two texts come closer than `gap` px: run into each other or, at a gap,
// touch so that they read as one word.
bool crowd(const TextBox &a, const TextBox &b, int gap)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap &&
           b.top < a.bottom + gap;
}

// Whether a stroke of `width` px from (x1, y1) to (x2, y2) covers any pixel of `box`:
// walked in quarter pixels, independent of the diagram's own geometry.
bool stroke_touches(const CanvasOp &line, const TextBox &box)
{
    const double half = std::max(line.pen_width, 1) / 2.0;
    const double length = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
    const int steps = std::max(1, static_cast<int>(length * 4));
    for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double x = line.x1 + t * (line.x2 - line.x1);
        const double y = line.y1 + t * (line.y2 - line.y1);
        if (x + half > box.left && x - half < box.right - 1 && y + half > box.top &&
            y - half < box.bottom - 1)
            return true;
    }
    return false;
}

// The strokes of the arrows, shafts and heads: lines in one of the sets' inks.
std::vector<CanvasOp> arrow_strokes(const std::vector<CanvasOp> &ops)
{
    return select(ops, [](const CanvasOp &op) {
        if (op.kind != Kind::line)
            return false;
        for (int k = 0; k < phasor_set_count; ++k)
            if (op.pen_color == phasor_ink(static_cast<PhasorSet>(k)))
                return true;
        return false;
    });
}

// The circuits the crowded pictures were looked at for.
struct NamedCircuit {
    std::string name;
    Circuit circuit;
};

std::vector<NamedCircuit> looked_at_circuits()
{
    std::vector<NamedCircuit> circuits;
    circuits.push_back({"start-up", start_up()});

    Circuit three = start_up();
    three.three_wire = true;
    three[ConsumerId::A].star_Z = {{{50, 0}, {1000, 0}, {1000, 0}}};
    circuits.push_back({"three conductors, A unbalanced", three});

    Circuit opened_n = start_up();
    opened_n.opened.N = true;
    opened_n[ConsumerId::B].star_Z = {{{100, 0}, {1000, 0}, {1000, 0}}};
    circuits.push_back({"N opened, B unbalanced", opened_n});

    Circuit delta = start_up();
    delta[ConsumerId::B].star = false;
    const Complex z{400 * std::cos(30 * radians_per_degree),
                    400 * std::sin(30 * radians_per_degree)};
    delta[ConsumerId::B].delta_Z = {{z, z, z}};
    circuits.push_back({"B in delta", delta});

    Circuit real = start_up();
    real.ideal_line = false;
    real.Z_L1 = real.Z_L2 = real.Z_L3 = real.Z_N = {2, 1};
    real[ConsumerId::A].star_Z = {{{20, 10}, {40, 0}, {60, -20}}};
    circuits.push_back({"real line", real});

    Circuit l1_opened = start_up();
    l1_opened.opened.L1 = true;
    circuits.push_back({"L1 opened", l1_opened});
    return circuits;
}

struct Size {
    int width, height;
};
constexpr Size looked_at_sizes[] = {{640, 480}, {360, 280}, {1000, 700}};

TEST(NiceScaleStep, IsTheLargestOneTwoFiveStepUpToHalfTheLargestPhasor)
{
    const struct {
        Real max_magnitude;
        Real step;
    } cases[] = {
        {230, 100},     {400, 200},   {398.37L, 100}, {1000, 500},  {999, 200},   {10, 5},
        {20, 10},       {4, 2},       {2, 1},         {1.99L, 0.5}, {0.46L, 0.2}, {0.2, 0.1},
        {1e-6L, 5e-7L}, {3e7L, 1e7L}, {0, 0},         {-5, 0},
    };
    for (const auto &c : cases) {
        const Real step = nice_scale_step(c.max_magnitude);
        EXPECT_NEAR(static_cast<double>(step), static_cast<double>(c.step),
                    1e-12 * static_cast<double>(c.step))
            << static_cast<double>(c.max_magnitude);
    }
    EXPECT_EQ(nice_scale_step(std::numeric_limits<Real>::quiet_NaN()), 0);
    EXPECT_EQ(nice_scale_step(std::numeric_limits<Real>::infinity()), 0);
}

TEST(PhasorDiagram, StartUpSourcesSpanTheirValuesFromTheMarkedN)
{
    Painted p;
    paint(start_up(), {}, p);
    const std::vector<CanvasOp> &ops = p.canvas.ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(shape(ops[0]), rect(0, 0, 640, 480));
    EXPECT_TRUE(on_solid(ops[0], colors::white));

    // Ideal four-conductor line, balanced: the star points sit on N, the neutral
    // carries nothing, the line has no drops.
    EXPECT_EQ(names_of(p.drawn),
              (std::vector<std::string>{"U_q1", "U_q2", "U_q3", "U_Z1B", "U_Z2B", "U_Z3B", "U_Z1A",
                                        "U_Z2A", "U_Z3A", "I_1", "I_2", "I_3", "I_1B", "I_2B",
                                        "I_3B", "I_1A", "I_2A", "I_3A"}));

    const DrawnPhasor &u1 = *find(p.drawn, "U_q1");
    const CanvasPoint n = u1.from;
    EXPECT_TRUE(find_shape(ops, ellipse(n.x - 3, n.y - 3, n.x + 4, n.y + 4)).has_value());
    EXPECT_TRUE(find_text(ops, "N").has_value());
    EXPECT_EQ(u1.to.y, n.y);
    const Real scale = (u1.to.x - n.x) / 230.0L;
    EXPECT_GT(u1.to.x - n.x, 100); // a good part of the 320 px panel
    for (const char *name : {"U_q2", "U_q3"}) {
        const DrawnPhasor &u = *find(p.drawn, name);
        EXPECT_EQ(u.from, n) << name;
        expect_spans(u, scale);
    }
    const DrawnPhasor &u2 = *find(p.drawn, "U_q2");
    EXPECT_LT(u2.to.x, n.x); // -120 degrees: left and down
    EXPECT_GT(u2.to.y, n.y);
    EXPECT_EQ(u2.unit, "V");
    EXPECT_EQ(u2.tooltip, "U_q2 = 230.0000 V · exp(-j 120.00° )");
    EXPECT_EQ(u2.value.re, solve(start_up(), empty_solution()).U_q2.re);

    // Both stars' branch voltages lie on the sources.
    for (int k = 1; k <= 3; ++k)
        for (const char letter : {'A', 'B'}) {
            const std::string name = "U_Z" + std::to_string(k) + letter;
            const DrawnPhasor &u = *find(p.drawn, name);
            EXPECT_EQ(u.from, n) << name;
            EXPECT_EQ(u.to, find(p.drawn, "U_q" + std::to_string(k))->to) << name;
        }

    // The 100 V bar under the voltages.
    const Real bar = 100 * scale;
    const std::vector<CanvasOp> bars = select(ops, [&](const CanvasOp &op) {
        return op.kind == Kind::line && op.y1 == op.y2 && op.y1 > 440 && op.x2 < 320 &&
               std::abs(op.x2 - op.x1 - static_cast<double>(bar)) <= 2;
    });
    EXPECT_EQ(bars.size(), 1U);
    EXPECT_TRUE(find_text(ops, "100 V").has_value());

    // The currents on their own panel and scale: 0.46 A with a 200 mA bar.
    const DrawnPhasor &i1 = *find(p.drawn, "I_1");
    EXPECT_GE(i1.from.x, 320);
    EXPECT_EQ(i1.unit, "A");
    EXPECT_EQ(i1.tooltip, "I_1 = 0.4600 A · exp(+j 0.00° )");
    const Real current_scale = (i1.to.x - i1.from.x) / 0.46L;
    EXPECT_GT(i1.to.x - i1.from.x, 100);
    for (const DrawnPhasor &d : p.drawn)
        if (d.unit == "A") {
            EXPECT_EQ(d.from, i1.from) << d.name;
            expect_spans(d, current_scale);
        }
    const Real current_bar = 0.2L * current_scale;
    EXPECT_EQ(select(ops,
                     [&](const CanvasOp &op) {
                         return op.kind == Kind::line && op.y1 == op.y2 && op.y1 > 440 &&
                                op.x1 >= 320 &&
                                std::abs(op.x2 - op.x1 - static_cast<double>(current_bar)) <= 2;
                     })
                  .size(),
              1U);
    EXPECT_TRUE(find_text(ops, "200 mA").has_value());
}

// A three-conductor real line with unbalanced A in star and B in delta: every arrow
// spans its value, and arrows meet at the nodes they share.
TEST(PhasorDiagram, ArrowsMeetAtTheNodesTheyShare)
{
    Circuit circuit = start_up();
    circuit.three_wire = true;
    circuit.ideal_line = false;
    circuit.Z_L1 = {5, 2.5};
    circuit.Z_L2 = {7.5, 3};
    circuit.Z_L3 = {12, -1};
    circuit[ConsumerId::A].star_Z = {{{100, 50}, {220, -80}, {470, 0}}};
    circuit[ConsumerId::B].star = false;
    circuit[ConsumerId::B].delta_Z = {{{120, 90}, {560, -20}, {82, 40}}};
    Painted p;
    paint(circuit, {.width = 900, .height = 500}, p);

    const std::vector<std::string> expected{"U_q1",  "U_q2",  "U_q3",  "U_12B", "U_23B", "U_31B",
                                            "U_Z1A", "U_Z2A", "U_Z3A", "U_ZL1", "U_ZL2", "U_ZL3",
                                            "U_SPA", "I_1",   "I_2",   "I_3",   "I_12B", "I_23B",
                                            "I_31B", "I_1A",  "I_2A",  "I_3A"};
    ASSERT_EQ(names_of(p.drawn), expected);

    const DrawnPhasor &u1 = *find(p.drawn, "U_q1");
    const Real scale = length_of(u1) / 230;
    const DrawnPhasor &i1 = *find(p.drawn, "I_1");
    const Real current_scale = length_of(i1) / std::hypot(i1.value.re, i1.value.im);
    for (const DrawnPhasor &d : p.drawn)
        expect_spans(d, d.unit == "V" ? scale : current_scale, 3);

    const DrawnPhasor &star_point = *find(p.drawn, "U_SPA");
    EXPECT_EQ(star_point.from, u1.from);
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        const DrawnPhasor &branch = *find(p.drawn, "U_Z" + n + "A");
        const DrawnPhasor &drop = *find(p.drawn, "U_ZL" + n);
        EXPECT_EQ(branch.from, star_point.to) << n;
        EXPECT_EQ(branch.to, drop.from) << n; // A's terminal k
        EXPECT_EQ(drop.to, find(p.drawn, "U_q" + n)->to) << n;
    }
    // B's triangle joins at its terminals, the closed conductors put them on A's.
    const DrawnPhasor &u12 = *find(p.drawn, "U_12B");
    const DrawnPhasor &u23 = *find(p.drawn, "U_23B");
    const DrawnPhasor &u31 = *find(p.drawn, "U_31B");
    EXPECT_EQ(u12.to, u31.from);
    EXPECT_EQ(u23.to, u12.from);
    EXPECT_EQ(u31.to, u23.from);
    EXPECT_EQ(u12.to, find(p.drawn, "U_Z1A")->to);
    // Currents start at their own origin.
    for (const DrawnPhasor &d : p.drawn)
        if (d.unit == "A") {
            EXPECT_EQ(d.from, i1.from) << d.name;
        }
    EXPECT_GE(i1.from.x, 450);
}

TEST(PhasorDiagram, ArrowsAreDrawnInTheirSetsInks)
{
    Circuit circuit = start_up();
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = circuit.Z_N = {40, 20};
    circuit.three_wire = true;
    circuit[ConsumerId::A].star_Z[0] = {300, 0};
    Painted p;
    paint(circuit, {}, p);
    std::set<PhasorSet> sets;
    for (const DrawnPhasor &d : p.drawn) {
        sets.insert(d.set);
        // Coinciding arrows may share the shaft's geometry (U_SPA and U_SPB here). A
        // branch voltage outside the voltage band takes the band's ink instead.
        const Color ink = d.band == BandVerdict::ok ? phasor_ink(d.set) : band_ink(d.band);
        const std::vector<CanvasOp> shafts = select(p.canvas.ops(), [&](const CanvasOp &op) {
            return shape(op) == line(d.from.x, d.from.y, d.to.x, d.to.y) && op.pen_color == ink;
        });
        EXPECT_FALSE(shafts.empty()) << d.name;
        EXPECT_TRUE(find_text(p.canvas.ops(), d.name).has_value()) << d.name;
    }
    EXPECT_EQ(sets.size(), static_cast<std::size_t>(phasor_set_count));

    EXPECT_EQ(phasor_set_color(PhasorSet::sources), colors::generator);
    EXPECT_EQ(phasor_set_color(PhasorSet::line_drops), colors::line);
    EXPECT_EQ(phasor_set_color(PhasorSet::currents), colors::line);
    EXPECT_EQ(phasor_set_color(PhasorSet::consumer_a), colors::consumer_a);
    EXPECT_EQ(phasor_set_color(PhasorSet::consumer_b_currents), colors::consumer_b);
    // The inks keep the hue family and are darker than the window's light colours.
    const auto lightness = [](Color c) { return c.r + c.g + c.b; };
    for (int k = 0; k < phasor_set_count; ++k) {
        const auto set = static_cast<PhasorSet>(k);
        EXPECT_LT(lightness(phasor_ink(set)), lightness(phasor_set_color(set))) << k;
    }
}

// Each set alone shows only its arrows; with no current set the voltages take the
// whole area.
// A consumer of a few milliohms behind a line of 10 GOhm: its branch voltages are
// some ten picovolts, below the nano prefix the scale bar once ended with.
TEST(PhasorDiagram, TheScaleOfPicovoltsHasItsPrefix)
{
    struct Case {
        Real consumer_ohm;
        const char *bar;
    };
    for (const Case &c : {Case{2e-3L, " pV"}, Case{1e-3L, " pV"}}) {
        SCOPED_TRACE(c.bar);
        Circuit circuit = start_up();
        circuit.ideal_line = false;
        circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = circuit.Z_N = {1e10, 0};
        circuit[ConsumerId::A].star_Z.fill({c.consumer_ohm, 0});
        PhasorOptions consumer_a;
        for (int k = 0; k < phasor_set_count; ++k)
            consumer_a.show(static_cast<PhasorSet>(k), false);
        consumer_a.consumer_a = true;
        Painted p;
        paint(circuit, consumer_a, p);
        std::string texts;
        for (const CanvasOp &op : p.canvas.ops())
            texts += op.text.empty() ? "" : op.text + " | ";
        EXPECT_NE(texts.find(c.bar), std::string::npos) << texts;
    }
}

TEST(PhasorDiagram, ShowsOnlyTheChosenSets)
{
    Circuit circuit = start_up();
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = circuit.Z_N = {2, 1};
    circuit.opened.N = true;
    circuit[ConsumerId::B].star_Z[1] = {200, 100};

    Painted all;
    paint(circuit, {}, all);
    for (int k = 0; k < phasor_set_count; ++k) {
        const auto set = static_cast<PhasorSet>(k);
        PhasorOptions options;
        for (int other = 0; other < phasor_set_count; ++other)
            options.show(static_cast<PhasorSet>(other), other == k);
        EXPECT_TRUE(options.shows(set));
        Painted p;
        paint(circuit, options, p);
        SCOPED_TRACE(k);
        ASSERT_FALSE(p.drawn.empty());
        // Alone, a set may have the scale to show a phasor too short beside the others.
        for (const DrawnPhasor &d : p.drawn)
            EXPECT_EQ(d.set, set) << d.name;
        for (const DrawnPhasor &d : all.drawn)
            if (d.set == set) {
                EXPECT_NE(find(p.drawn, d.name), nullptr) << d.name;
            }
        const bool voltage = k <= static_cast<int>(PhasorSet::line_drops);
        EXPECT_EQ(find_text(p.canvas.ops(), "Spannungen").has_value(), voltage);
        EXPECT_EQ(find_text(p.canvas.ops(), "Ströme").has_value(), !voltage);
    }

    PhasorOptions sources_only;
    for (int k = 0; k < phasor_set_count; ++k)
        sources_only.show(static_cast<PhasorSet>(k), false);
    sources_only.sources = true;
    Painted alone;
    paint(circuit, sources_only, alone);
    EXPECT_GT(length_of(*find(alone.drawn, "U_q1")), 1.2L * length_of(*find(all.drawn, "U_q1")));

    PhasorOptions nothing = sources_only;
    nothing.sources = false;
    Painted empty;
    paint(circuit, nothing, empty);
    EXPECT_TRUE(empty.drawn.empty());
    EXPECT_EQ(empty.canvas.ops().size(), 1U); // the white area
}

// An opened conductor's branch carries nothing: no arrow for it.
TEST(PhasorDiagram, ZeroPhasorsAreNotDrawn)
{
    Circuit circuit = start_up();
    circuit.opened.L1 = true;
    Painted p;
    paint(circuit, {}, p);
    EXPECT_EQ(find(p.drawn, "U_Z1B"), nullptr);
    EXPECT_EQ(find(p.drawn, "I_1B"), nullptr);
    EXPECT_NE(find(p.drawn, "U_Z2B"), nullptr);
    EXPECT_NE(find(p.drawn, "I_N"), nullptr); // B's missing branch unbalances the neutral
    EXPECT_EQ(find_text(p.canvas.ops(), "U_Z1B"), std::nullopt);

    // Sources of 0 V (free values) leave nothing to draw but the origin.
    circuit.preset = SourcePreset::free;
    circuit.U_q1.abs = circuit.U_q2.abs = circuit.U_q3.abs = 0;
    paint(circuit, {}, p);
    EXPECT_TRUE(p.drawn.empty());
    EXPECT_TRUE(find_text(p.canvas.ops(), "N").has_value());
}

TEST(PhasorDiagram, TooltipsFollowTheDisplayForm)
{
    Circuit circuit = start_up();
    circuit.display_polar = false;
    Painted p;
    paint(circuit, {}, p);
    EXPECT_EQ(find(p.drawn, "U_q2")->tooltip, "U_q2 = (-115.0000 - j 199.1858) V");
    EXPECT_EQ(find(p.drawn, "I_3A")->tooltip, "I_3A = (-0.1150 + j 0.1992) A");

    circuit.display_polar = true;
    circuit[ConsumerId::B].star = false;
    paint(circuit, {}, p);
    EXPECT_EQ(find(p.drawn, "U_23B")->tooltip, "U_23B = 398.3717 V · exp(-j 90.00° )");
    EXPECT_EQ(find(p.drawn, "I_12B")->tooltip, "I_12B = 0.3984 A · exp(+j 30.00° )");
}

// Whatever the circuit and the area, arrows and texts stay inside it.
TEST(PhasorDiagram, FitsAnyAreaForRandomCircuits)
{
    test::RandomCircuits random;
    const std::pair<int, int> sizes[] = {{300, 200}, {640, 480}, {1200, 400}, {260, 700}};
    for (int round = 0; round < 60; ++round) {
        const Circuit circuit = random.next();
        const int width = sizes[round % 4].first;
        const int height = sizes[round % 4].second;
        SCOPED_TRACE(round);
        Painted p;
        paint(circuit, {.width = width, .height = height}, p);
        EXPECT_FALSE(p.drawn.empty());
        const auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height;
        };
        for (const CanvasOp &op : p.canvas.ops()) {
            if (op.kind == Kind::text) {
                EXPECT_TRUE(inside(op.x1, op.y1) && op.y1 + 13 <= height)
                    << op.text << " at " << op.x1 << ',' << op.y1;
            } else if (op.kind == Kind::line) {
                EXPECT_TRUE(inside(op.x1, op.y1) && inside(op.x2, op.y2)) << shape(op);
            } else {
                EXPECT_TRUE(op.x1 >= 0 && op.y1 >= 0 && op.x2 <= width && op.y2 <= height)
                    << shape(op);
            }
        }
        for (const DrawnPhasor &d : p.drawn)
            if (must_be_labelled(d, p.drawn)) {
                EXPECT_TRUE(find_text(p.canvas.ops(), d.name).has_value()) << d.name;
            }
    }
}

Real distance_to_box(CanvasPoint p, const TextBox &box)
{
    const int dx = std::max({box.left - p.x, p.x - (box.right - 1), 0});
    const int dy = std::max({box.top - p.y, p.y - (box.bottom - 1), 0});
    return std::hypot(Real(dx), Real(dy));
}

const TextBox *label_of(const std::vector<TextBox> &texts, const std::string &name)
{
    const auto it = std::ranges::find(texts, name, &TextBox::text);
    return it == texts.end() ? nullptr : &*it;
}

// The N stands beside the origin and no arrow's shaft or head runs through it: in
// the start-up picture the arrow to lower left (U_q2 and the branch voltages on it)
// takes the place it would stand by custom.
TEST(PhasorDiagram, TheNStandsBesideTheOriginWhereNoArrowRuns)
{
    for (const NamedCircuit &c : looked_at_circuits())
        for (const Size size : looked_at_sizes) {
            SCOPED_TRACE(c.name + " at " + std::to_string(size.width));
            Painted p;
            paint(c.circuit, {.width = size.width, .height = size.height}, p);
            const std::vector<TextBox> texts = text_boxes(p.canvas.ops());
            const TextBox *n = label_of(texts, "N");
            ASSERT_NE(n, nullptr);
            EXPECT_LE(distance_to_box(find(p.drawn, "U_q1")->from, *n), 20);
            for (const CanvasOp &stroke : arrow_strokes(p.canvas.ops()))
                EXPECT_FALSE(stroke_touches(stroke, *n)) << shape(stroke);
        }
}

// No text runs into or touches another, and every arrow that must carry its name
// does, in every circuit looked at and at every size, down to the window's smallest.
TEST(PhasorDiagram, LabelsStandApart)
{
    for (const NamedCircuit &c : looked_at_circuits())
        for (const Size size : looked_at_sizes) {
            SCOPED_TRACE(c.name + " at " + std::to_string(size.width));
            Painted p;
            paint(c.circuit, {.width = size.width, .height = size.height}, p);
            const std::vector<TextBox> texts = text_boxes(p.canvas.ops());
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(crowd(texts[i], texts[j], 2))
                        << texts[i].text << " at " << texts[i].left << ',' << texts[i].top
                        << " and " << texts[j].text << " at " << texts[j].left << ','
                        << texts[j].top;
            for (const DrawnPhasor &d : p.drawn)
                if (must_be_labelled(d, p.drawn)) {
                    EXPECT_NE(label_of(texts, d.name), nullptr) << d.name;
                }
        }
}

// With three conductors the unbalanced A shifts both star points along U_q1: their
// arrows lie on the wide source arrow and must show on it.
TEST(PhasorDiagram, StarPointsStandOutOnTheSourceTheyLieAlong)
{
    Painted p;
    paint(looked_at_circuits()[1].circuit, {}, p);
    const DrawnPhasor &u1 = *find(p.drawn, "U_q1");
    const std::vector<TextBox> texts = text_boxes(p.canvas.ops());
    for (const char *name : {"U_SPA", "U_SPB"}) {
        const DrawnPhasor *star_point = find(p.drawn, name);
        ASSERT_NE(star_point, nullptr) << name;
        EXPECT_EQ(star_point->from, u1.from) << name;
        EXPECT_EQ(star_point->to.y, u1.to.y) << name;
        EXPECT_LT(star_point->to.x, u1.to.x - 20) << name;
        // The label is read as the star point's: nearer its tip than U_q1's.
        const TextBox *label = label_of(texts, name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LT(distance_to_box(star_point->to, *label), distance_to_box(u1.to, *label)) << name;
    }

    // The star points' strokes come after every other voltage stroke, at a width that
    // shows on the source's.
    const std::vector<CanvasOp> strokes = arrow_strokes(p.canvas.ops());
    const Color ink = phasor_ink(PhasorSet::star_points);
    const auto first = std::ranges::find(strokes, ink, &CanvasOp::pen_color);
    ASSERT_NE(first, strokes.end());
    for (auto it = first; it != strokes.end(); ++it)
        if (it->x1 < 320 && it->x2 < 320) {
            EXPECT_EQ(it->pen_color, ink) << shape(*it);
            EXPECT_GE(it->pen_width, 3) << shape(*it);
        }
    const auto drawn_first = std::ranges::find(p.drawn, PhasorSet::star_points, &DrawnPhasor::set);
    EXPECT_TRUE(std::all_of(drawn_first, p.drawn.end(), [](const DrawnPhasor &d) {
        return d.set == PhasorSet::star_points || d.unit == "A";
    }));

    // A dark ink of its own, far from every other set's.
    const auto distance = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    EXPECT_LT(ink.r + ink.g + ink.b, 300);
    for (int k = 0; k < phasor_set_count; ++k) {
        const auto set = static_cast<PhasorSet>(k);
        if (set != PhasorSet::star_points) {
            EXPECT_GE(distance(ink, phasor_ink(set)), 150) << k;
        }
    }
}

// In the window's smallest picture the branch currents are too short to carry their
// names among the line currents at the origin: they go without; a short arrow away
// from the origin (a line drop at a source's tip) keeps its name. A short arrow's
// label that is written stands clear of every arrow and nearer its tip than any other.
TEST(PhasorDiagram, ShortArrowsAtTheOriginAreLabelledOnlyWhereItCanBeRead)
{
    const std::vector<NamedCircuit> circuits = looked_at_circuits();
    Painted small;
    paint(circuits[1].circuit, {.width = 360, .height = 280}, small);
    for (const char *name : {"I_2A", "I_2B", "I_3A", "I_3B"}) {
        const DrawnPhasor *d = find(small.drawn, name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_LT(length_of(*d), short_arrow) << name;
        EXPECT_FALSE(find_text(small.canvas.ops(), name).has_value()) << name;
    }
    for (const char *name : {"I_1", "I_2", "I_3", "I_1A", "U_SPA", "U_SPB"})
        EXPECT_TRUE(find_text(small.canvas.ops(), name).has_value()) << name;

    Painted real;
    paint(circuits[4].circuit, {}, real);
    for (const char *name : {"U_ZL1", "U_ZL2", "U_ZL3"}) {
        const DrawnPhasor *d = find(real.drawn, name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_LT(length_of(*d), short_arrow) << name;
        EXPECT_TRUE(find_text(real.canvas.ops(), name).has_value()) << name;
    }

    for (const NamedCircuit &c : circuits)
        for (const Size size : looked_at_sizes) {
            SCOPED_TRACE(c.name + " at " + std::to_string(size.width));
            Painted p;
            paint(c.circuit, {.width = size.width, .height = size.height}, p);
            const std::vector<TextBox> texts = text_boxes(p.canvas.ops());
            const std::vector<CanvasOp> strokes = arrow_strokes(p.canvas.ops());
            for (const DrawnPhasor &d : p.drawn) {
                const TextBox *label = label_of(texts, d.name);
                if (must_be_labelled(d, p.drawn) || !label)
                    continue;
                const Real own = distance_to_box(d.to, *label);
                for (const DrawnPhasor &other : p.drawn)
                    if (other.to != d.to) {
                        EXPECT_GE(distance_to_box(other.to, *label), own)
                            << d.name << " beside " << other.name;
                    }
                for (const CanvasOp &stroke : strokes)
                    EXPECT_FALSE(stroke_touches(stroke, *label)) << d.name << ' ' << shape(stroke);
            }
        }
}

// The straight pieces of the SVG paths, with their stroke colour.
struct SvgSegment {
    std::string stroke;
    double x1, y1, x2, y2;
};

void collect_segments(const XmlElement &element, std::string stroke, std::vector<SvgSegment> &out)
{
    if (!element.attribute("stroke").empty())
        stroke = element.attribute("stroke");
    if (element.name == "path") {
        std::istringstream d(element.attribute("d"));
        double x = 0;
        double y = 0;
        char command = 0;
        while (d >> command) {
            double nx = 0;
            double ny = 0;
            d >> nx >> ny;
            if (command == 'L')
                out.push_back({stroke, x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }
    for (const XmlElement &child : element.children)
        collect_segments(child, stroke, out);
}

void collect_texts(const XmlElement &element, std::vector<std::string> &out)
{
    if (element.name == "text")
        out.push_back(element.text);
    for (const XmlElement &child : element.children)
        collect_texts(child, out);
}

std::string hex(Color c)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "#";
    for (const int part : {c.r, c.g, c.b}) {
        text += digits[static_cast<std::size_t>(part / 16)];
        text += digits[static_cast<std::size_t>(part % 16)];
    }
    return text;
}

// The same picture as an SVG document, read back: every arrow's shaft in its ink
// between its ends, every label as text.
TEST(PhasorDiagram, SvgDocumentHoldsTheArrowsAndLabels)
{
    Circuit circuit = start_up();
    circuit.opened.N = true;
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = circuit.Z_N = {20, 10};
    circuit[ConsumerId::A].star_Z = {{{100, 50}, {220, -80}, {470, 0}}};
    circuit[ConsumerId::B].star = false;
    SvgCanvas svg(800, 450);
    const std::vector<DrawnPhasor> drawn = paint_phasor_diagram(
        circuit, solve(circuit, empty_solution()), {.width = 800, .height = 450}, svg);
    ASSERT_FALSE(drawn.empty());

    const XmlElement root = XmlReader::read(svg.document());
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attribute("viewBox"), "0 0 800 450");
    std::vector<SvgSegment> segments;
    collect_segments(root, "", segments);
    std::vector<std::string> texts;
    collect_texts(root, texts);
    for (const std::string title : {"Spannungen", "Ströme", "N"})
        EXPECT_NE(std::ranges::find(texts, title), texts.end()) << title;
    for (const DrawnPhasor &d : drawn) {
        EXPECT_NE(std::ranges::find(texts, d.name), texts.end()) << d.name;
        const bool found = std::ranges::any_of(segments, [&](const SvgSegment &g) {
            const Color ink = d.band == BandVerdict::ok ? phasor_ink(d.set) : band_ink(d.band);
            return g.stroke == hex(ink) && std::abs(g.x1 - d.from.x) <= 1 &&
                   std::abs(g.y1 - d.from.y) <= 1 && std::abs(g.x2 - d.to.x) <= 1 &&
                   std::abs(g.y2 - d.to.y) <= 1;
        });
        EXPECT_TRUE(found) << d.name;
    }
}

std::string row_value(const SequenceTableGroup &group, std::string_view label)
{
    const auto it = std::ranges::find(group.rows, label, &SequenceTableRow::label);
    return it == group.rows.end() ? "(none)" : it->value;
}

TEST(SequenceTable, ListsTheFiguresOfBothConsumersAndTheLineCurrents)
{
    const std::vector<SequenceTableGroup> table =
        sequence_table(solve(start_up(), empty_solution()));
    ASSERT_EQ(table.size(), 5U);
    EXPECT_EQ(table[0].title, "Klemmen Verbraucher A");
    EXPECT_EQ(table[2].title, "Klemmen Verbraucher B");
    EXPECT_EQ(table[4].title, "Leitungsströme");
    const std::vector<std::string> a_labels{"Mitsystem",
                                            "Gegensystem",
                                            "Nullsystem",
                                            "Unsymmetriegrad",
                                            "Abweichung der Leiterspannungen",
                                            "U_12A",
                                            "U_23A",
                                            "U_31A"};
    std::vector<std::string> labels;
    for (const SequenceTableRow &row : table[0].rows)
        labels.push_back(row.label);
    EXPECT_EQ(labels, a_labels);
    EXPECT_EQ(row_value(table[0], "Mitsystem"), "230.0000 V · exp(+j 0.00° )");
    EXPECT_EQ(row_value(table[0], "Gegensystem"), "0.0000 V · exp(+j 0.00° )");
    EXPECT_EQ(row_value(table[0], "Unsymmetriegrad"), "0.00 %");
    EXPECT_EQ(row_value(table[2], "U_23B"), "398.3717 V · exp(-j 90.00° )");
    EXPECT_EQ(row_value(table[4], "Mitsystem"), "0.4600 A · exp(+j 0.00° )");
    EXPECT_EQ(row_value(table[4], "Unsymmetriegrad"), "0.00 %");
    EXPECT_EQ(row_value(table[4], "U_12A"), "(none)");

    Circuit negative = start_up();
    negative.preset = SourcePreset::free;
    negative.U_q2.deg = 120;
    negative.U_q3.deg = -120;
    const std::vector<SequenceTableGroup> turned =
        sequence_table(solve(negative, empty_solution()));
    EXPECT_EQ(row_value(turned[0], "Unsymmetriegrad"), "–");
    EXPECT_EQ(row_value(turned[2], "Abweichung der Leiterspannungen"), "–");
    EXPECT_EQ(row_value(turned[4], "Unsymmetriegrad"), "–");
    EXPECT_EQ(row_value(turned[0], "Gegensystem"), "230.0000 V · exp(+j 0.00° )");

    Circuit l1_opened = start_up();
    l1_opened.opened.L1 = true;
    const std::vector<SequenceTableGroup> opened =
        sequence_table(solve(l1_opened, empty_solution()));
    EXPECT_EQ(row_value(opened[2], "Unsymmetriegrad"), "50.00 %");
    EXPECT_EQ(row_value(opened[2], "Abweichung der Leiterspannungen"), "39.23 %");
    EXPECT_EQ(row_value(opened[4], "Unsymmetriegrad"), "20.00 %");
}

// A refused consumer: no arrow of a solution that is not the circuit's, the note
// instead, centred in the area; the table has no figures either.
TEST(PhasorDiagram, ARefusedSolutionShowsTheNoteInsteadOfArrows)
{
    const struct {
        const char *name;
        bool refuse_b;
        std::vector<std::string> note;
    } cases[] = {
        {"A", false, {"Keine Ergebnisse:", "Verbraucher A zurückgewiesen (Z_1A zu niederohmig)"}},
        {"A and B",
         true,
         {"Keine Ergebnisse:", "Verbraucher A zurückgewiesen (Z_1A zu niederohmig)",
          "Verbraucher B zurückgewiesen (Z_23B zu niederohmig)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Circuit circuit = start_up();
        circuit[ConsumerId::A].star_Z[0] = {0.0002L, 0};
        circuit[ConsumerId::B].star = false;
        if (c.refuse_b)
            circuit[ConsumerId::B].delta_Z[1] = {0, 0};
        const Solution solution = solve(circuit, solve(start_up(), empty_solution()));
        EXPECT_EQ(refusal_note(solution), c.note);

        const PhasorOptions options{.width = 640, .height = 480};
        RecordingCanvas canvas;
        EXPECT_TRUE(paint_phasor_diagram(circuit, solution, options, canvas).empty());
        const std::vector<Text> texts = texts_of(canvas.ops());
        ASSERT_EQ(texts.size(), c.note.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.note[i]);
            const int width = svg_text_width("Arial", texts[i].text);
            EXPECT_NEAR(texts[i].x + width / 2, options.width / 2, 1) << texts[i].text;
            EXPECT_GT(texts[i].y, options.height / 3);
            EXPECT_LT(texts[i].y, options.height * 2 / 3);
        }
        EXPECT_TRUE(shapes_of(canvas.ops(), Kind::line).empty());

        const std::vector<SequenceTableGroup> table = sequence_table(solution);
        ASSERT_EQ(table.size(), 1U);
        EXPECT_EQ(table[0].title, "Keine Ergebnisse");
        EXPECT_EQ(row_value(table[0], "Verbraucher A"), "zurückgewiesen (Z_1A zu niederohmig)");
        EXPECT_EQ(row_value(table[0], "Verbraucher B"),
                  c.refuse_b ? "zurückgewiesen (Z_23B zu niederohmig)" : "(none)");
    }
}


// The sets a picture's legend names: every text below the diagram.
std::vector<std::string> legend_texts(const std::vector<CanvasOp> &ops, const PhasorOptions &options)
{
    std::vector<std::string> names;
    for (const TextBox &t : text_boxes(ops))
        if (t.top >= options.height && t.left < options.width)
            names.push_back(t.text);
    return names;
}

// The picture for a file: the legend names exactly the sets switched on that have an
// arrow, in the check boxes' order and the language in use; with the table, every
// text of the table (the sequence components and the powers) is in it. Legend and table stay inside the picture and
// clear of every arrow and every text of the diagram, in both languages.
TEST(PhasorPicture, LegendAndTableStandBesideTheDiagramInTheLanguageInUse)
{
    const std::vector<NamedCircuit> circuits = looked_at_circuits();
    const struct {
        const char *name;
        const Circuit &circuit;
        std::vector<PhasorSet> off;
        Size size;
    } cases[] = {
        {"start-up, every set", circuits[0].circuit, {}, {640, 480}},
        {"real line, sources and B's currents off",
         circuits[4].circuit,
         {PhasorSet::sources, PhasorSet::consumer_b_currents},
         {640, 480}},
        {"B in delta, smallest window", circuits[3].circuit, {}, {360, 280}},
        {"three conductors, only currents",
         circuits[1].circuit,
         {PhasorSet::sources, PhasorSet::star_points, PhasorSet::consumer_a,
          PhasorSet::consumer_b, PhasorSet::line_drops},
         {1000, 700}},
    };
    for (const Language language : {Language::german, Language::english})
        for (const auto &c : cases)
            for (const bool with_table : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (with_table ? ", with table" : "") +
                             (language == Language::english ? ", English" : ""));
                const test::InLanguage in_language(language);
                ASSERT_TRUE(in_language.found()) << "no English catalog beside the test";
                PhasorOptions options{.width = c.size.width, .height = c.size.height};
                for (const PhasorSet set : c.off)
                    options.show(set, false);
                const Solution solution = solve(c.circuit, empty_solution());
                RecordingCanvas canvas;
                const std::vector<DrawnPhasor> drawn =
                    paint_phasor_picture(c.circuit, solution, options, with_table, canvas);
                const std::vector<CanvasOp> &ops = canvas.ops();
                const PictureSize size = phasor_picture_size(options, with_table);
                ASSERT_FALSE(ops.empty());
                EXPECT_EQ(shape(ops[0]), rect(0, 0, size.width, size.height));
                EXPECT_TRUE(on_solid(ops[0], colors::white));
                EXPECT_GE(size.height, options.height + 20);
                if (with_table) {
                    EXPECT_GT(size.width, options.width + 300);
                } else {
                    EXPECT_EQ(size.width, options.width);
                }

                // The same arrows as the diagram alone, at the same places.
                RecordingCanvas alone;
                const std::vector<DrawnPhasor> diagram =
                    paint_phasor_diagram(c.circuit, solution, options, alone);
                ASSERT_EQ(names_of(drawn), names_of(diagram));
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    EXPECT_EQ(drawn[i].from, diagram[i].from) << drawn[i].name;
                    EXPECT_EQ(drawn[i].to, diagram[i].to) << drawn[i].name;
                }

                std::vector<PhasorSet> legend_sets;
                for (int k = 0; k < phasor_set_count; ++k) {
                    const auto set = static_cast<PhasorSet>(k);
                    if (std::ranges::find(c.off, set) == c.off.end() &&
                        std::ranges::find(drawn, set, &DrawnPhasor::set) != drawn.end())
                        legend_sets.push_back(set);
                }
                std::vector<std::string> expected_legend;
                for (const PhasorSet set : legend_sets)
                    expected_legend.push_back(phasor_set_name(set));
                const std::vector<std::string> legend = legend_texts(ops, options);
                EXPECT_EQ(legend, expected_legend);
                for (const PhasorSet set : c.off)
                    EXPECT_EQ(std::ranges::find(legend, phasor_set_name(set)), legend.end());
                // Each name just right of a sample arrow in its set's ink.
                for (const PhasorSet set : legend_sets) {
                    const std::optional<CanvasOp> text = find_text(ops, phasor_set_name(set));
                    ASSERT_TRUE(text.has_value()) << phasor_set_name(set);
                    const bool sample = std::ranges::any_of(ops, [&](const CanvasOp &op) {
                        return op.kind == Kind::line && op.y1 == op.y2 &&
                               op.pen_color == phasor_ink(set) && op.x2 < text->x1 &&
                               op.x2 > text->x1 - 12 && op.y1 > text->y1 && op.y1 < text->y1 + 13;
                    });
                    EXPECT_TRUE(sample) << phasor_set_name(set);
                }

                std::vector<std::string> expected_table;
                for (const SequenceTableGroup &group : phasor_table(c.circuit, solution)) {
                    expected_table.push_back(group.title);
                    for (const SequenceTableRow &row : group.rows) {
                        expected_table.push_back(row.label);
                        expected_table.push_back(row.value);
                    }
                }
                const std::vector<TextBox> texts = text_boxes(ops);
                std::vector<std::string> table_texts;
                for (const TextBox &t : texts)
                    if (t.left >= options.width && t.top < size.height)
                        table_texts.push_back(t.text);
                if (with_table) {
                    ASSERT_FALSE(table_texts.empty());
                    EXPECT_EQ(table_texts.front(), language == Language::german
                                                       ? "Symmetrische Komponenten und Leistungen"
                                                       : "Sequence components and powers");
                    expected_table.push_back(band_summary(solution));
                    EXPECT_EQ(std::vector(table_texts.begin() + 1, table_texts.end()),
                              expected_table);
                } else {
                    EXPECT_TRUE(table_texts.empty());
                }

                // Inside the picture; the added texts clear of the diagram's texts and arrows.
                const auto added = [&](const TextBox &t) {
                    return t.left >= options.width || t.top >= options.height;
                };
                std::vector<CanvasOp> diagram_strokes;
                for (const CanvasOp &stroke : arrow_strokes(ops))
                    if (std::max(stroke.x1, stroke.x2) < options.width &&
                        std::max(stroke.y1, stroke.y2) < options.height)
                        diagram_strokes.push_back(stroke);
                EXPECT_EQ(diagram_strokes.size(), arrow_strokes(alone.ops()).size());
                for (const TextBox &t : texts) {
                    EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.right <= size.width &&
                                t.bottom <= size.height)
                        << t.text << " at " << t.left << ',' << t.top;
                    if (!added(t))
                        continue;
                    for (const TextBox &other : texts) {
                        if (!added(other)) {
                            EXPECT_FALSE(crowd(t, other, 2)) << t.text << " and " << other.text;
                        } else if (&other < &t) {
                            EXPECT_FALSE(crowd(t, other, 1)) << t.text << " and " << other.text;
                        }
                    }
                    for (const CanvasOp &stroke : diagram_strokes)
                        EXPECT_FALSE(stroke_touches(stroke, t)) << t.text << ' ' << shape(stroke);
                }
            }
}

// A refused solution: the note in the diagram, no legend entry (there is no arrow),
// and the table's note naming the refused consumer.
TEST(PhasorPicture, ARefusedSolutionHasTheNoteAndTheTablesNote)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star_Z[0] = {0.0002L, 0};
    const Solution solution = solve(circuit, solve(start_up(), empty_solution()));
    ASSERT_TRUE(solution.refused());
    const PhasorOptions options{.width = 640, .height = 480};
    RecordingCanvas canvas;
    EXPECT_TRUE(paint_phasor_picture(circuit, solution, options, true, canvas).empty());
    const PictureSize size = phasor_picture_size(options, true);
    EXPECT_TRUE(legend_texts(canvas.ops(), options).empty());
    std::vector<std::string> table;
    for (const TextBox &t : text_boxes(canvas.ops()))
        if (t.left >= options.width) {
            table.push_back(t.text);
            EXPECT_LE(t.right, size.width) << t.text;
        }
    EXPECT_EQ(table, (std::vector<std::string>{"Symmetrische Komponenten und Leistungen",
                                               "Keine Ergebnisse", "Verbraucher A",
                                               "zurückgewiesen (Z_1A zu niederohmig)"}));
    EXPECT_TRUE(find_text(canvas.ops(), "Keine Ergebnisse:").has_value());
}

// The widest texts a table can hold fit the size reserved for it, whatever the
// language: the size is fixed before the results are known.
TEST(PhasorPicture, TheTableKeepsItsTextsInsideForTheLargestFigures)
{
    Circuit circuit = start_up();
    // Just above the plausibility threshold: hundreds of kA.
    circuit[ConsumerId::A].star_Z = {{{0.0011L, 0}, {1000, 0}, {1000, 0}}};
    circuit[ConsumerId::B].star_Z = {{{0.0011L, 0}, {0.0011L, 0}, {1000, 0}}};
    for (const Language language : {Language::german, Language::english}) {
        const test::InLanguage in_language(language);
        const Solution solution = solve(circuit, empty_solution());
        ASSERT_FALSE(solution.refused());
        ASSERT_GT(solution.I_1.abs, 1e5L);
        const PhasorOptions options{.width = 360, .height = 280};
        RecordingCanvas canvas;
        paint_phasor_picture(circuit, solution, options, true, canvas);
        const PictureSize size = phasor_picture_size(options, true);
        for (const TextBox &t : text_boxes(canvas.ops()))
            EXPECT_TRUE(t.right <= size.width && t.bottom <= size.height) << t.text;
    }
}

} // namespace
} // namespace kallistor::testing
