// The SVG canvas against the canvas rules (what each operation covers, in client
// pixels), and the documents it writes read back as XML.

#include "calculator.h"
#include "painting/phasor_diagram.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"
#include "painting/window_picture.h"

#include "canvas_queries.h"
#include "xml_reader.h"
#include "../in_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kallistor::testing {
namespace {

// A drawn element with the presentation attributes it inherits from its groups.
struct Painted {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;

    [[nodiscard]] std::string operator[](const std::string &key) const
    {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
    [[nodiscard]] double number(const std::string &key) const { return std::stod((*this)[key]); }
};

void collect(const XmlElement &element, std::map<std::string, std::string> inherited,
             std::vector<Painted> &out)
{
    for (const auto &[key, value] : element.attributes)
        inherited[key] = value;
    if (element.name == "g" || element.name == "svg") {
        for (const XmlElement &child : element.children)
            collect(child, inherited, out);
        return;
    }
    out.push_back({element.name, inherited, element.text});
}

// Everything drawn, in order, the background first.
std::vector<Painted> painted(const std::string &document)
{
    std::vector<Painted> out;
    collect(XmlReader::read(document), {}, out);
    return out;
}

std::vector<Painted> painted_over_background(const SvgCanvas &canvas)
{
    std::vector<Painted> all = painted(canvas.document());
    EXPECT_FALSE(all.empty());
    all.erase(all.begin());
    return all;
}

// The area an element paints, px: its geometry widened by half its stroke.
struct Area {
    double left, top, right, bottom;
    friend bool operator==(const Area &, const Area &) = default;
};

std::ostream &operator<<(std::ostream &out, const Area &a)
{
    return out << '(' << a.left << ',' << a.top << ")-(" << a.right << ',' << a.bottom << ')';
}

Area area_of(const Painted &p)
{
    const double half =
        p["stroke"].empty() || p["stroke"] == "none" ? 0 : p.number("stroke-width") / 2;
    if (p.name == "rect")
        return {p.number("x") - half, p.number("y") - half,
                p.number("x") + p.number("width") + half,
                p.number("y") + p.number("height") + half};
    if (p.name == "ellipse")
        return {p.number("cx") - p.number("rx") - half, p.number("cy") - p.number("ry") - half,
                p.number("cx") + p.number("rx") + half, p.number("cy") + p.number("ry") + half};
    ADD_FAILURE() << "no area for <" << p.name << '>';
    return {};
}

struct ShapeCase {
    const char *name;
    std::function<void(Canvas &)> draw;
    Area area; // left ... right - 1 by top ... bottom - 1 in canvas terms
    std::string fill;
    std::string stroke;
    std::string stroke_width;
};

void PrintTo(const ShapeCase &c, std::ostream *out)
{
    *out << c.name;
}

const ShapeCase shape_cases[] = {
    {"RectangleOnSolidBrush",
     [](Canvas &c) {
         c.set_brush_color(colors::red);
         c.rectangle(10, 20, 30, 25);
     },
     {10, 20, 30, 25},
     "#ff0000",
     "#000000",
     "1"},
    {"CornersInAnyOrder",
     [](Canvas &c) {
         c.set_brush_color(colors::red);
         c.rectangle(30, 25, 10, 20);
     },
     {10, 20, 30, 25},
     "#ff0000",
     "#000000",
     "1"},
    {"ClearBrushLeavesTheInside",
     [](Canvas &c) {
         c.set_pen_color(colors::consumer_a);
         c.set_brush_style(BrushStyle::clear);
         c.rectangle(650, 0, 930, 188);
     },
     {650, 0, 930, 188},
     "none",
     "#a0e264",
     "1"},
    {"PenWidthZeroIsOnePixel",
     [](Canvas &c) {
         c.set_pen_width(0);
         c.set_brush_style(BrushStyle::clear);
         c.rectangle(1024, 0, 1304, 188);
     },
     {1024, 0, 1304, 188},
     "none",
     "#000000",
     "1"},
    {"ThickPenStraddlesTheEdgePixels",
     [](Canvas &c) {
         c.set_pen_width(3);
         c.set_brush_color(colors::tag_yellow);
         c.rectangle(0, 0, 10, 10);
     },
     {-1, -1, 11, 11},
     "#ffff00",
     "#000000",
     "3"},
    // Its edges fall on pixel centres, where the window canvas takes the pixels to
    // the right and below.
    {"EvenPenTakesThePixelsRightAndBelow",
     [](Canvas &c) {
         c.set_pen_width(2);
         c.set_brush_color(colors::tag_yellow);
         c.rectangle(90, 10, 110, 30);
     },
     {90, 10, 111, 31},
     "#ffff00",
     "#000000",
     "2"},
    {"OnePixelWideRectangleIsItsOutline",
     [](Canvas &c) {
         c.set_pen_color(colors::red);
         c.set_brush_style(BrushStyle::clear);
         c.rectangle(10, 20, 11, 25);
     },
     {10, 20, 11, 25},
     "#ff0000",
     "none",
     "1"},
    {"EllipseInsideItsCorners",
     [](Canvas &c) {
         c.set_brush_color(colors::generator);
         c.ellipse(298, 16, 307, 25);
     },
     {298, 16, 307, 25},
     "#fffbba",
     "#000000",
     "1"},
    {"EllipseOnClearBrush",
     [](Canvas &c) {
         c.set_pen_width(2);
         c.set_brush_style(BrushStyle::clear);
         c.ellipse(113, 8, 138, 33);
     },
     {112.5, 7.5, 138.5, 33.5},
     "none",
     "#000000",
     "2"},
};

class SvgShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SvgShapes, CoverWhatTheCanvasRulesSay)
{
    const ShapeCase &c = GetParam();
    SvgCanvas canvas(100, 100);
    c.draw(canvas);
    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_EQ(area_of(drawn[0]), c.area);
    EXPECT_EQ(drawn[0]["fill"], c.fill);
    EXPECT_EQ(drawn[0]["stroke"], c.stroke);
    EXPECT_EQ(drawn[0]["stroke-width"], c.stroke_width);
}

INSTANTIATE_TEST_SUITE_P(Operations, SvgShapes, ::testing::ValuesIn(shape_cases),
                         [](const ::testing::TestParamInfo<ShapeCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(SvgCanvas, EmptyRectanglesAndEllipsesDrawNothing)
{
    SvgCanvas canvas(100, 100);
    canvas.rectangle(10, 20, 10, 30);
    canvas.rectangle(10, 20, 30, 20);
    canvas.ellipse(5, 5, 5, 9);
    EXPECT_TRUE(painted_over_background(canvas).empty());
}

TEST(SvgCanvas, StartsWithAWhiteBackgroundOfItsSize)
{
    const SvgCanvas canvas(1304, 722);
    const XmlElement root = XmlReader::read(canvas.document());
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attribute("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attribute("version"), "1.1");
    EXPECT_EQ(root.attribute("width"), "1304px");
    EXPECT_EQ(root.attribute("height"), "722px");
    EXPECT_EQ(root.attribute("viewBox"), "0 0 1304 722");
    EXPECT_EQ(root.attribute("shape-rendering"), "crispEdges");
    const std::vector<Painted> drawn = painted(canvas.document());
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_EQ(area_of(drawn[0]), (Area{0, 0, 1304, 722}));
    EXPECT_EQ(drawn[0]["fill"], "#ffffff");
}

// Lines run between pixel centres; the thin ones end square half a pixel beyond,
// as on the window canvas. A line from where the last one ended goes on in the
// same subpath; another pen starts another path.
TEST(SvgCanvas, LinesOfOnePenGatherInOnePath)
{
    SvgCanvas canvas(400, 200);
    canvas.move_to(108, 40);
    canvas.line_to(134, 40);
    canvas.line_to(134, 60);
    canvas.move_to(50, 20);
    canvas.line_to(50, 180);
    canvas.set_pen_width(2);
    canvas.line_to(302, 180);
    canvas.line_to(310, 172);
    canvas.set_pen_width(2);
    canvas.set_pen_color(colors::red);
    canvas.move_to(0, 0);
    canvas.line_to(0, 0);

    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_EQ(drawn.size(), 4U);
    EXPECT_EQ(drawn[0].name, "path");
    EXPECT_EQ(drawn[0]["d"], "M108.5 40.5L134.5 40.5L134.5 60.5 M50.5 20.5L50.5 180.5");
    EXPECT_EQ(drawn[0]["stroke"], "#000000");
    EXPECT_EQ(drawn[0]["stroke-width"], "1");
    EXPECT_EQ(drawn[0]["stroke-linecap"], "square");
    EXPECT_EQ(drawn[0]["fill"], "none");
    // An even width: upright strokes take the pixels right and below their centre
    // line, as rectangles do; slanted ones have no such ties and, drawn smooth, a
    // path of their own.
    EXPECT_EQ(drawn[1]["d"], "M51 181L303 181");
    EXPECT_EQ(drawn[1]["stroke-width"], "2");
    EXPECT_EQ(drawn[1]["stroke-linecap"], "round");
    EXPECT_EQ(drawn[2]["d"], "M302.5 180.5L310.5 172.5");
    EXPECT_EQ(drawn[2]["stroke-width"], "2");
    EXPECT_EQ(drawn[3]["d"], "M1 1L1 1");
    EXPECT_EQ(drawn[3]["stroke"], "#ff0000");
}

// Operations stay in drawing order: a rectangle between two lines of the same pen
// splits their path.
TEST(SvgCanvas, KeepsTheDrawingOrder)
{
    SvgCanvas canvas(100, 100);
    canvas.move_to(0, 50);
    canvas.line_to(99, 50);
    canvas.rectangle(40, 40, 60, 60);
    canvas.line_to(0, 99);
    canvas.text_out(45, 45, "x");
    canvas.ellipse(10, 10, 20, 20);
    std::vector<std::string> names;
    for (const Painted &p : painted_over_background(canvas))
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"path", "rect", "path", "rect", "text", "ellipse"}));
}

struct TextCase {
    const char *name;
    std::string font;
    bool solid;
    std::string family;
    int ascent; // px from the top to the baseline
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

const TextCase text_cases[] = {
    {"SansOnSolidBrush", "Arial", true, "Liberation Sans, Arial, sans-serif", 10},
    {"SansOnClearBrush", "Arial", false, "Liberation Sans, Arial, sans-serif", 10},
    {"MonoOnSolidBrush", "courier_new", true, "Liberation Mono, Courier New, monospace", 9},
    {"MonoOnClearBrush", "courier_new", false, "Liberation Mono, Courier New, monospace", 9},
};

class SvgTexts : public ::testing::TestWithParam<TextCase> {};

// The top-left corner at the point: the baseline lies the font's ascent below it,
// and a solid brush fills the text's box (advance by line height) first.
TEST_P(SvgTexts, SitWithTheirTopLeftAtThePoint)
{
    const TextCase &c = GetParam();
    SvgCanvas canvas(1304, 722);
    canvas.set_font_name(c.font);
    canvas.set_pen_color(colors::red); // texts are black whatever the pen
    canvas.set_brush_color(colors::tag_yellow);
    if (!c.solid)
        canvas.set_brush_style(BrushStyle::clear);
    canvas.text_out(293 + 3, 40 + 1, "Verbraucher A");

    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_EQ(drawn.size(), c.solid ? 2U : 1U);
    const Painted &text = drawn.back();
    EXPECT_EQ(text.name, "text");
    EXPECT_EQ(text.text, "Verbraucher A");
    EXPECT_EQ(text.number("x"), 296);
    EXPECT_EQ(text.number("y"), 41 + c.ascent);
    EXPECT_EQ(text["font-family"], c.family);
    EXPECT_EQ(text["font-size"], "11");
    EXPECT_EQ(text["fill"], "#000000");
    EXPECT_EQ(text["xml:space"], "preserve");
    if (c.solid) {
        const Painted &box = drawn.front();
        EXPECT_EQ(box.name, "rect");
        EXPECT_EQ(area_of(box),
                  (Area{296, 41, 296.0 + svg_text_width(c.font, "Verbraucher A"), 41 + 12}));
        EXPECT_EQ(box["fill"], "#ffff00");
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, SvgTexts, ::testing::ValuesIn(text_cases),
                         [](const ::testing::TestParamInfo<TextCase> &info) {
                             return std::string(info.param.name);
                         });

// Widths worked out by hand from the fonts' advances in units of 2048 per em (those
// of Arial and Courier New), each cut to 1/64 px at 11 px, summed, rounded up.
TEST(SvgTextWidth, IsTheSumOfTheAdvancesRoundedUp)
{
    struct Case {
        std::string font;
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"courier_new", "", 0},
        {"courier_new", "1", 7},                    // 422/64 px
        {"courier_new", std::string(36, '0'), 238}, // 36 * 422/64 = 237.4
        {"courier_new", "U_q1 =  230.0000 ·  exp(+j   0.00° )", 238},
        {"Arial", "1", 7},              // 1139 units: 391/64
        {"Arial", "W", 11},             // 1933 units: 664/64
        {"Arial", "Verbraucher A", 71}, // 4533/64
        {"Arial", "Ä", 8},              // 1366 units: 469/64
        {"Arial", "\xE2\x82\xAC", 7},   // a character beyond the table
    };
    for (const Case &c : cases)
        EXPECT_EQ(svg_text_width(c.font, c.text), c.width) << c.font << ": " << c.text;
}

TEST(SvgCanvas, EscapesMarkupAndKeepsUtf8)
{
    SvgCanvas canvas(200, 100);
    const std::string text = "a<b> & \"c\" 'd' \xC3\xA4\xC2\xB7\xC2\xB0 ]]>";
    canvas.text_out(1, 2, text);
    const std::string document = canvas.document();
    for (const char *escaped : {"a&lt;b&gt;", "&amp;", "&quot;c&quot;", "&apos;d&apos;"})
        EXPECT_NE(document.find(escaped), std::string::npos) << escaped;
    EXPECT_NE(document.find("\xC3\xA4\xC2\xB7\xC2\xB0"), std::string::npos);
    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_EQ(drawn.size(), 2U);
    EXPECT_EQ(drawn[1].text, text);
}

// A text that is no well-formed UTF-8, or holds a control character, still makes a
// well-formed document: each offending byte shows as U+FFFD.
TEST(SvgCanvas, ReplacesWhatXmlCannotHold)
{
    SvgCanvas canvas(200, 100);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.text_out(1, 2,
                    std::string("a\xFF"
                                "b\x01"
                                "c\xC3",
                                6));
    canvas.text_out(1, 2, "\xED\xA0\x80"); // an encoded surrogate
    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_EQ(drawn.size(), 2U);
    EXPECT_EQ(drawn[0].text, "a\xEF\xBF\xBD"
                             "b\xEF\xBF\xBD"
                             "c\xEF\xBF\xBD");
    EXPECT_EQ(drawn[1].text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(SvgCanvas, AnUnknownFontIsAskedForByItsName)
{
    SvgCanvas canvas(200, 100);
    canvas.set_font_name("Ta'homa \"x\"");
    canvas.text_out(1, 2, "t");
    const std::vector<Painted> drawn = painted_over_background(canvas);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back()["font-family"], "'Ta\\'homa \"x\"', sans-serif");
}

// Numbers keep their point under a locale with a decimal comma.
TEST(SvgCanvas, NumbersDoNotFollowTheLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    SvgCanvas canvas(100, 100);
    canvas.ellipse(0, 0, 10, 10);
    const std::string document = canvas.document();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(document.find("cx=\"5\" cy=\"5\" rx=\"4.5\" ry=\"4.5\""), std::string::npos)
        << document;
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here; checked under the C locale only";
}

// The font's ascent: what the baseline lies below a text's point.
int ascent_of(const std::string &font)
{
    return font == "courier_new" ? 9 : 10;
}

// True when the path data holds a line that is neither horizontal nor vertical.
bool has_slanted_line(const std::string &d)
{
    std::istringstream in(d);
    double x = 0;
    double y = 0;
    char command = 0;
    bool slanted = false;
    while (in >> command) {
        double next_x = 0;
        double next_y = 0;
        if (!(in >> next_x >> next_y)) {
            ADD_FAILURE() << "unreadable path data: " << d;
            return false;
        }
        if (command == 'L' && next_x != x && next_y != y)
            slanted = true;
        x = next_x;
        y = next_y;
    }
    return slanted;
}

bool upright_only(const std::string &d)
{
    return !has_slanted_line(d);
}

// Which elements a picture draws crisp and which smooth: slanted lines and ellipses
// smooth, so arrowheads and phasors are no staircases when enlarged or printed;
// rectangles and upright lines crisp, as the window's pixels. A path is never half
// one and half the other.
void expect_smooth_only_where_slanted(const std::string &document, const std::string &picture)
{
    std::size_t slanted = 0;
    std::size_t upright = 0;
    std::size_t ellipses = 0;
    for (const Painted &p : painted(document)) {
        const bool crisp = p["shape-rendering"] == "crispEdges";
        if (p.name == "path") {
            const std::string d = p["d"];
            if (has_slanted_line(d)) {
                ++slanted;
                EXPECT_FALSE(crisp) << picture << ": slanted path drawn crisp: " << d;
                // Upright lines in the same path would lose their sharp edges.
                std::istringstream subpaths(d);
                std::string piece;
                while (std::getline(subpaths, piece, 'M')) {
                    if (!piece.empty()) {
                        EXPECT_TRUE(has_slanted_line('M' + piece))
                            << picture << ": upright line in a smooth path: " << d;
                    }
                }
            } else {
                ++upright;
                EXPECT_TRUE(crisp && upright_only(d))
                    << picture << ": upright path not crisp: " << d;
            }
        } else if (p.name == "ellipse") {
            ++ellipses;
            EXPECT_FALSE(crisp) << picture << ": ellipse drawn crisp";
        } else if (p.name == "rect") {
            EXPECT_TRUE(crisp) << picture << ": rectangle not crisp at " << p["x"] << ','
                               << p["y"];
        }
    }
    EXPECT_GT(slanted, 0U) << picture;
    EXPECT_GT(upright, 0U) << picture;
    EXPECT_GT(ellipses, 0U) << picture;
}

TEST(SvgCanvas, DrawsSlantedLinesAndEllipsesSmoothAndTheRestCrisp)
{
    Calculator calculator;
    calculator.recalculate(nullptr);
    SvgCanvas window(window_width, window_height);
    paint_window_picture(calculator.circuit(), calculator.solution(), true, window);
    expect_smooth_only_where_slanted(window.document(), "window picture");

    const PhasorOptions options;
    SvgCanvas phasors(options.width, options.height);
    paint_phasor_diagram(calculator.circuit(), calculator.solution(), options, phasors);
    expect_smooth_only_where_slanted(phasors.document(), "phasor diagram");
}

// The document stays short: the smooth lines of one arrow share a path, and
// consecutive ellipses one group.
TEST(SvgCanvas, SmoothLinesShareAPathAndEllipsesAGroup)
{
    SvgCanvas canvas(100, 100);
    canvas.move_to(10, 10);
    canvas.line_to(30, 10);
    canvas.move_to(10, 10);
    canvas.line_to(16, 16);
    canvas.move_to(10, 10);
    canvas.line_to(16, 4);
    canvas.ellipse(40, 40, 45, 45);
    canvas.ellipse(50, 40, 55, 45);
    const std::string document = canvas.document();
    const XmlElement root = XmlReader::read(document);
    // Each group as its children, "*" marking an element drawn smooth by itself and
    // "g*" a group drawn smooth.
    std::vector<std::string> groups;
    for (const XmlElement &group : root.children) {
        if (group.name != "g")
            continue;
        std::string shapes = group.attribute("shape-rendering").empty() ? "g:" : "g*:";
        for (const XmlElement &child : group.children)
            shapes += ' ' + child.name + (child.attribute("shape-rendering").empty() ? "" : "*");
        groups.push_back(shapes);
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"g: path path*", "g*: ellipse ellipse"}))
        << document;
}

// Horizontal lines of a path's data, as (y, from x, to x) in document units.
struct HorizontalRun {
    double y, from, to;
};

std::vector<HorizontalRun> horizontal_runs(const std::string &d)
{
    std::vector<HorizontalRun> runs;
    std::istringstream in(d);
    double x = 0;
    double y = 0;
    char command = 0;
    double next_x = 0;
    double next_y = 0;
    while (in >> command >> next_x >> next_y) {
        if (command == 'L' && next_y == y)
            runs.push_back({y, std::min(x, next_x), std::max(x, next_x)});
        x = next_x;
        y = next_y;
    }
    return runs;
}

struct OpenedPictureCase {
    const char *name;
    OpenedConductors opened;
    Language language;
};

void PrintTo(const OpenedPictureCase &c, std::ostream *out)
{
    *out << c.name;
}

OpenedConductors opened_of(bool l1, bool l2, bool l3, bool n)
{
    OpenedConductors opened;
    opened.L1 = l1;
    opened.L2 = l2;
    opened.L3 = l3;
    opened.N = n;
    return opened;
}

const OpenedPictureCase opened_picture_cases[] = {
    {"NothingOpened", {}, Language::german},
    {"L1Opened", opened_of(true, false, false, false), Language::german},
    {"L1AndNOpenedInEnglish", opened_of(true, false, false, true), Language::english},
    {"L2AndL3Opened", opened_of(false, true, true, false), Language::german},
};

class SvgOpenedConductors : public ::testing::TestWithParam<OpenedPictureCase> {};

// The window's SVG (the picture and the check boxes over it) of the start-up circuit
// with these conductors opened: each opened one has no black line across the gap
// between the frames but its name there, and its check box is red with a check mark;
// a closed one runs through, its box white and empty. Captions in the language in use.
TEST_P(SvgOpenedConductors, ShowTheBreakTheNameAndTheCheckedBox)
{
    const OpenedPictureCase &c = GetParam();
    const test::InLanguage language(c.language);
    if (c.language == Language::english) {
        ASSERT_TRUE(language.found()) << "no English catalog beside the test";
    }
    Circuit circuit = start_up_circuit();
    circuit.opened = c.opened;
    Calculator calculator(circuit);
    calculator.recalculate(nullptr);
    SvgCanvas svg(window_width, window_height);
    paint_window_picture(calculator.circuit(), calculator.solution(), true, svg);
    paint_opened_check_boxes(calculator.circuit().opened, svg);
    const std::vector<Painted> drawn = painted(svg.document());

    struct Conductor {
        const char *name;
        int y;
        bool opened;
        int box_top;
        const char *caption_de;
        const char *caption_en;
    };
    const Conductor conductors[] = {
        {"L1", 20, c.opened.L1, 23, "L1 aufgetrennt", "L1 open"},
        {"L2", 60, c.opened.L2, 63, "L2 aufgetrennt", "L2 open"},
        {"L3", 100, c.opened.L3, 103, " L3 aufgetrennt", " L3 open"},
        {"N", 180, c.opened.N, 185, "N aufgetrennt", "N open"},
    };
    for (const Conductor &k : conductors) {
        SCOPED_TRACE(k.name);
        // A black line of width 2 along the conductor (its centre 1 px below y) over
        // the middle of the gap.
        bool crosses = false;
        bool named = false;
        std::string box_fill;
        bool marked = false;
        bool captioned = false;
        for (const Painted &p : drawn) {
            if (p.name == "path" && p["stroke"] == "#000000" && p["stroke-width"] == "2") {
                for (const HorizontalRun &run : horizontal_runs(p["d"]))
                    crosses = crosses || (run.y == k.y + 1 && run.from <= 950 && run.to >= 990);
            }
            if (p.name == "text" && p.text == k.name && p.number("x") > 930 &&
                p.number("x") < 1024 && p.number("y") < k.y)
                named = true;
            if (p.name == "rect" && p.number("x") == 932.5 && p.number("y") == k.box_top + 0.5 &&
                p.number("width") == 90)
                box_fill = p["fill"];
            // The check mark: a smooth black stroke inside the 13 px indicator.
            if (p.name == "path" && p["stroke"] == "#000000" &&
                p["shape-rendering"] == "geometricPrecision") {
                std::istringstream in(p["d"]);
                char command = 0;
                double x = 0;
                double y = 0;
                bool inside = true;
                while (in >> command >> x >> y)
                    inside = inside && x > 932 && x < 945 && y > k.box_top + 2 &&
                             y < k.box_top + 15;
                marked = marked || inside;
            }
            if (p.name == "text" && p.number("x") == 947 &&
                p.text == (c.language == Language::english ? k.caption_en : k.caption_de))
                captioned = p["font-family"].starts_with("Liberation Sans");
        }
        EXPECT_EQ(crosses, !k.opened);
        EXPECT_EQ(named, k.opened);
        EXPECT_EQ(box_fill, k.opened ? "#ff0000" : "#ffffff");
        EXPECT_EQ(marked, k.opened);
        EXPECT_TRUE(captioned);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgOpenedConductors, ::testing::ValuesIn(opened_picture_cases),
                         [](const ::testing::TestParamInfo<OpenedPictureCase> &info) {
                             return std::string(info.param.name);
                         });

class SvgPicture : public ::testing::TestWithParam<bool> {};

// The window picture as a document: it reads back as XML, and every text painted
// is there as an SVG text, in painting order, at its place and in its font; no
// rectangle, ellipse or line is lost.
TEST_P(SvgPicture, HoldsEveryOperationOfTheWindowPicture)
{
    const bool with_results = GetParam();
    Calculator calculator;
    calculator.recalculate(nullptr);
    SvgCanvas svg(window_width, window_height);
    RecordingCanvas recording;
    paint_window_picture(calculator.circuit(), calculator.solution(), with_results, svg);
    paint_window_picture(calculator.circuit(), calculator.solution(), with_results, recording);

    const std::vector<Painted> drawn = painted(svg.document());
    std::vector<Painted> texts;
    std::size_t rects = 0;
    std::size_t ellipses = 0;
    std::size_t segments = 0;
    for (const Painted &p : drawn) {
        if (p.name == "text")
            texts.push_back(p);
        rects += p.name == "rect" ? 1 : 0;
        ellipses += p.name == "ellipse" ? 1 : 0;
        if (p.name == "path")
            segments += static_cast<std::size_t>(std::ranges::count(p["d"], 'L'));
    }

    const std::vector<CanvasOp> painted_texts = recording.texts();
    ASSERT_EQ(texts.size(), painted_texts.size());
    ASSERT_FALSE(texts.empty());
    std::size_t solid_boxes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const CanvasOp &op = painted_texts[i];
        EXPECT_EQ(texts[i].text, op.text) << "text " << i;
        EXPECT_EQ(texts[i].number("x"), op.x1) << op.text;
        EXPECT_EQ(texts[i].number("y"), op.y1 + ascent_of(op.font_name)) << op.text;
        EXPECT_EQ(texts[i]["font-family"].starts_with(
                      op.font_name == "courier_new" ? "Liberation Mono" : "Liberation Sans"),
                  true)
            << op.text;
        if (op.brush_style == BrushStyle::solid && svg_text_width(op.font_name, op.text) > 0)
            ++solid_boxes;
    }

    const std::vector<CanvasOp> &ops = recording.ops();
    const auto count = [&ops](Kind kind) {
        return static_cast<std::size_t>(
            std::ranges::count_if(ops, [kind](const CanvasOp &op) { return op.kind == kind; }));
    };
    EXPECT_EQ(rects, count(Kind::rectangle) + solid_boxes + 1); // and the background
    EXPECT_EQ(ellipses, count(Kind::ellipse));
    EXPECT_EQ(segments, count(Kind::line));
}

// An independent XML parser agrees that the document is well-formed.
TEST_P(SvgPicture, IsWellFormedForXmllint)
{
    if (std::system("command -v xmllint > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    Calculator calculator;
    calculator.recalculate(nullptr);
    SvgCanvas svg(window_width, window_height);
    paint_window_picture(calculator.circuit(), calculator.solution(), GetParam(), svg);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kallistor-svg-" + std::to_string(getpid()) + (GetParam() ? "-r" : "-d") + ".svg");
    std::ofstream(path, std::ios::binary) << svg.document();
    const std::string command = "xmllint --noout '" + path.string() + "'";
    const int status = std::system(command.c_str());
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(StartUp, SvgPicture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithResults" : "WithoutResults");
                         });

} // namespace
} // namespace kallistor::testing
