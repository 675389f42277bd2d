#include "painting/phasor_diagram.h"

#include "circuit/complex_ops.h"
#include "circuit/number_text.h"
#include "language/language.h"
#include "painting/diagram.h"
#include "painting/svg_canvas.h"
#include "results/powers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace kallistor {

namespace {

struct SetLook {
    Color panel;
    Color ink;
    int pen_width; // px
};

// Indexed by PhasorSet. The inks keep the hue of the window's colour at a shade
// that reads on white. The star points belong to both consumers and stand apart in
// dark blue: with an opened N or three conductors their arrows lie along a source
// and must show on the wide yellow pen beneath, so they are also drawn last.
// Pens are wider for the sets drawn first, so that an arrow lying on another leaves
// a rim of the one beneath in sight: with an ideal line the sources and the branch
// voltages of both consumers in star are one and the same arrows.
constexpr std::array<SetLook, phasor_set_count> set_looks{{
    {colors::generator, {190, 150, 0}, 6},
    {{200, 212, 245}, {20, 50, 170}, 3},
    {colors::consumer_a, {60, 140, 20}, 2},
    {colors::consumer_b, {95, 125, 85}, 4},
    {colors::line, {205, 55, 85}, 2},
    {colors::line, {205, 55, 85}, 6},
    {colors::consumer_a, {60, 140, 20}, 2},
    {colors::consumer_b, {95, 125, 85}, 4},
}};

// Apart from the line drops' crimson and the star points' dark blue.
constexpr Color band_high_ink{215, 0, 0};
constexpr Color band_low_ink{0, 120, 215};

constexpr Color axis_color{225, 225, 225};
constexpr Color frame_color{190, 190, 190};
constexpr Color scale_color{60, 60, 60};

constexpr std::string_view label_font = "Arial";
constexpr int scale_pen = 2;
constexpr int shortest_arrow = 2;       // px; a shorter phasor is not drawn
constexpr int head_length = 9;          // px, at most
constexpr Real head_half_angle = 0.42L; // rad, about 24 degrees
constexpr int label_gap = 4;            // px beyond an arrow's tip
constexpr int text_height = 13;         // px of an 11 px text line
constexpr int title_height = 20;        // px strip at the top of a panel
constexpr int scale_height = 24;        // px strip at the bottom of a panel
constexpr int label_margin_x = 36;      // px kept free left and right of the arrows for labels
constexpr int label_margin_y = 16;      // px kept free above and below

constexpr int label_spacing = 2; // px kept free between two texts
constexpr int n_gap = 6;         // px at least from the origin to the N label
constexpr int n_reach = 30;      // px at most
// An arrow from the origin shorter than this (px) cannot carry its label legibly
// among the others starting there: it is labelled only where the label stays clear
// of every arrow and text close to its tip, else the window's tooltip alone names it.
constexpr int shortest_labelled = 24;

const SetLook &look_of(PhasorSet set)
{
    return set_looks[static_cast<std::size_t>(set)];
}

// A branch voltage outside the band is drawn wider than its set, so that its ink shows
// as a rim on both sides of an arrow drawn over it later: with N opened, B's low branch
// may lie along A's branch and a source at once.
constexpr int band_pen_extra = 4; // px

int pen_width(PhasorSet set, BandVerdict band)
{
    return look_of(set).pen_width + (band == BandVerdict::ok ? 0 : band_pen_extra);
}

struct Box {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;

    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    [[nodiscard]] bool overlaps(const Box &other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    [[nodiscard]] Box grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    [[nodiscard]] Real distance_to(CanvasPoint p) const
    {
        const int dx = std::max({left - p.x, p.x - (right - 1), 0});
        const int dy = std::max({top - p.y, p.y - (bottom - 1), 0});
        return std::hypot(Real(dx), Real(dy));
    }
};

// A phasor to draw: from `from` to `to` in the complex plane (V or A), with the
// solution's value behind it.
struct Arrow {
    std::string name;
    PhasorSet set;
    Complex from;
    Complex to;
    const Phasor *value;
    BandVerdict band = BandVerdict::ok;
    bool star_branch = false; // a star branch's voltage (for its band)
};

std::string numbered(std::string_view stem, int k)
{
    std::string name(stem);
    name += static_cast<char>('1' + k);
    return name;
}

PhasorSet voltage_set(ConsumerId id)
{
    return id == ConsumerId::A ? PhasorSet::consumer_a : PhasorSet::consumer_b;
}

PhasorSet current_set(ConsumerId id)
{
    return id == ConsumerId::A ? PhasorSet::consumer_a_currents : PhasorSet::consumer_b_currents;
}

// In drawing order, each list: the wide pens beneath, the star-point shift on top.
std::vector<Arrow> voltage_arrows(const Circuit &circuit, const Solution &s,
                                  const PhasorOptions &options)
{
    const NodePotentials &V = s.node_potential;
    std::vector<Arrow> arrows;
    if (options.sources) {
        const std::array<const Phasor *, 3> sources{&s.U_q1, &s.U_q2, &s.U_q3};
        for (int k = 0; k < 3; ++k)
            arrows.push_back(
                {numbered("U_q", k), PhasorSet::sources, {}, sources[k]->rect(), sources[k]});
    }
    for (const ConsumerId id : {ConsumerId::B, ConsumerId::A}) {
        if (!options.shows(voltage_set(id)))
            continue;
        const ConsumerFacts &facts = facts_of(id);
        const bool star = circuit[id].star;
        for (int k = 0; k < 3; ++k) {
            const Complex terminal = V[facts.first_terminal + k];
            // A delta branch k runs from terminal k + 1 to terminal k: U_12 = V1 - V2.
            const Complex start =
                star ? V[facts.star_point] : V[facts.first_terminal + (k + 1) % 3];
            arrows.push_back({branch_label(star ? "U_Z" : "U_", id, star, k), voltage_set(id),
                              start, terminal, &s[id].U_branch[k],
                              s[id].band[static_cast<std::size_t>(k)], star});
        }
    }
    if (options.line_drops && !circuit.ideal_line) {
        const int a_terminal = facts_of(ConsumerId::A).first_terminal;
        const std::array<const Phasor *, 3> drops{&s.U_ZL1, &s.U_ZL2, &s.U_ZL3};
        for (int k = 0; k < 3; ++k)
            arrows.push_back({numbered("U_ZL", k), PhasorSet::line_drops, V[a_terminal + k],
                              V[1 + k], drops[k]});
        if (!circuit.three_wire)
            arrows.push_back({"U_ZN",
                              PhasorSet::line_drops,
                              {},
                              V[facts_of(ConsumerId::A).star_point],
                              &s.U_ZN});
    }
    if (options.star_points)
        for (const ConsumerId id : consumer_ids)
            if (circuit[id].star)
                arrows.push_back({std::string("U_SP") + facts_of(id).letter,
                                  PhasorSet::star_points,
                                  {},
                                  V[facts_of(id).star_point],
                                  &s[id].U_SP});
    return arrows;
}

std::vector<Arrow> current_arrows(const Circuit &circuit, const Solution &s,
                                  const PhasorOptions &options)
{
    std::vector<Arrow> arrows;
    if (options.currents) {
        const std::array<const Phasor *, 3> lines{&s.I_1, &s.I_2, &s.I_3};
        for (int k = 0; k < 3; ++k)
            arrows.push_back(
                {numbered("I_", k), PhasorSet::currents, {}, lines[k]->rect(), lines[k]});
        if (!circuit.three_wire)
            arrows.push_back({"I_N", PhasorSet::currents, {}, s.I_N.rect(), &s.I_N});
    }
    for (const ConsumerId id : {ConsumerId::B, ConsumerId::A}) {
        if (!options.shows(current_set(id)))
            continue;
        const bool star = circuit[id].star;
        const std::array<Phasor, 3> &branch = star ? s[id].I_conductor : s[id].I_delta;
        for (int k = 0; k < 3; ++k)
            arrows.push_back({branch_label("I_", id, star, k),
                              current_set(id),
                              {},
                              branch[k].rect(),
                              &branch[k]});
    }
    return arrows;
}

// Pixel position of a complex value: origin and pixels per V or A; y points down.
struct Frame {
    Real origin_x = 0;
    Real origin_y = 0;
    Real scale = 1;

    [[nodiscard]] CanvasPoint at(Complex z) const
    {
        return {static_cast<int>(std::lround(origin_x + z.re * scale)),
                static_cast<int>(std::lround(origin_y - z.im * scale))};
    }
    [[nodiscard]] CanvasPoint origin() const { return at({}); }
};

bool finite(Complex z)
{
    return std::isfinite(z.re) && std::isfinite(z.im);
}

// The largest scale at which every arrow's ends, the locus' points and the origin
// fit `content`, with the drawing centred in it.
Frame fit(const std::vector<Arrow> &arrows, const StarPointLocus *locus, const Box &content)
{
    Real min_re = 0;
    Real max_re = 0;
    Real min_im = 0;
    Real max_im = 0;
    const auto take = [&](Complex z) {
        if (!finite(z))
            return;
        min_re = std::min(min_re, z.re);
        max_re = std::max(max_re, z.re);
        min_im = std::min(min_im, z.im);
        max_im = std::max(max_im, z.im);
    };
    for (const Arrow &arrow : arrows) {
        take(arrow.from);
        take(arrow.to);
    }
    if (locus)
        for (const auto &points : locus->points)
            for (const std::optional<Complex> &point : points)
                if (point)
                    take(*point);
    const Real width = std::max(content.width(), 1);
    const Real height = std::max(content.height(), 1);
    Real scale = std::numeric_limits<Real>::infinity();
    if (max_re > min_re)
        scale = std::min(scale, width / (max_re - min_re));
    if (max_im > min_im)
        scale = std::min(scale, height / (max_im - min_im));
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    Frame frame;
    frame.scale = scale;
    frame.origin_x = content.left + (width - (max_re - min_re) * scale) / 2 - min_re * scale;
    frame.origin_y = content.top + (height - (max_im - min_im) * scale) / 2 + max_im * scale;
    return frame;
}

// Width of a label in the window's font, px.
int text_width(std::string_view text)
{
    return svg_text_width(label_font, text);
}

// "100 V", "200 mA", "5 µA": the scale step with the prefix that keeps it whole.
std::string step_text(Real step, std::string_view unit)
{
    static constexpr std::array<std::pair<Real, std::string_view>, 5> prefixes{{
        {1e-3L, "m"},
        {1e-6L, "µ"},
        {1e-9L, "n"},
        {1e-12L, "p"},
        {1e-15L, "f"},
    }};
    std::string text;
    const auto prefixed =
        std::ranges::find_if(prefixes, [&](const auto &p) { return step >= p.first; });
    if (step >= 1) {
        text = format_fixed(step, 0, 0) + ' ';
    } else if (prefixed != prefixes.end()) {
        text = format_fixed(step / prefixed->first, 0, 0) + ' ';
        text += prefixed->second;
    } else {
        // Below every prefix (a current of next to nothing): the exponent form.
        text = format_exponent(step, 1) + ' ';
    }
    text += unit;
    return text;
}

void segment(Canvas &canvas, CanvasPoint from, CanvasPoint to)
{
    canvas.move_to(from.x, from.y);
    canvas.line_to(to.x, to.y);
}

// The barbs' ends of an arrow's head; the head grows with the pen so that a wide
// arrow still shows its point.
std::array<CanvasPoint, 2> barbs(CanvasPoint from, CanvasPoint to, int pen_width)
{
    const Real dx = to.x - from.x;
    const Real dy = to.y - from.y;
    const Real length = std::hypot(dx, dy);
    const Real head = std::min<Real>(head_length + pen_width, 0.4L * length);
    const Real back = std::atan2(-dy, -dx);
    std::array<CanvasPoint, 2> ends;
    for (std::size_t k = 0; k < 2; ++k) {
        const Real side = k == 0 ? -head_half_angle : head_half_angle;
        ends[k] = {static_cast<int>(std::lround(to.x + head * std::cos(back + side))),
                   static_cast<int>(std::lround(to.y + head * std::sin(back + side)))};
    }
    return ends;
}

// The shaft and two barbs of the head, drawn with the current pen.
void draw_arrow(Canvas &canvas, CanvasPoint from, CanvasPoint to)
{
    segment(canvas, from, to);
    for (const CanvasPoint barb : barbs(from, to, canvas.pen_width()))
        segment(canvas, to, barb);
}

// Whether the segment from a to b passes through `box` (Liang-Barsky clipping).
bool crosses(CanvasPoint a, CanvasPoint b, const Box &box)
{
    const Real dx = b.x - a.x;
    const Real dy = b.y - a.y;
    Real enter = 0;
    Real leave = 1;
    const std::array<std::pair<Real, Real>, 4> edges{{
        {-dx, a.x - box.left},
        {dx, box.right - 1 - a.x},
        {-dy, a.y - box.top},
        {dy, box.bottom - 1 - a.y},
    }};
    for (const auto &[p, q] : edges) {
        if (p == 0) {
            if (q < 0)
                return false;
            continue;
        }
        const Real t = q / p;
        if (p < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

// A text box of `width` px touching `anchor` from the side direction (ux, uy) points
// to: left of it when the direction points left, above it when it points up ...
Box box_beside(Real ax, Real ay, Real ux, Real uy, int width)
{
    constexpr Real side = 0.38L; // beyond about 22 degrees off an axis the box moves over
    const Real left = ux > side ? ax : ux < -side ? ax - width : ax - width / 2.0L;
    const Real top = uy > side ? ay : uy < -side ? ay - text_height : ay - text_height / 2.0L;
    const int l = static_cast<int>(std::lround(left));
    const int t = static_cast<int>(std::lround(top));
    return {l, t, l + width, t + text_height};
}

class PanelPainter {
public:
    PanelPainter(Canvas &canvas, const Box &area, bool display_polar)
        : canvas_(canvas), area_(area), display_polar_(display_polar)
    {
    }

    // `locus`: the star points' locus to draw beneath the arrows, or none.
    void paint(std::string_view title, std::string_view unit, bool mark_n,
               const std::vector<Arrow> &arrows, const StarPointLocus *locus,
               std::vector<DrawnPhasor> &drawn)
    {
        const Box content{area_.left + label_margin_x, area_.top + title_height + label_margin_y,
                          area_.right - label_margin_x,
                          area_.bottom - scale_height - label_margin_y};
        const Frame frame = fit(arrows, locus, content);
        const CanvasPoint origin = frame.origin();

        canvas_.set_brush_style(BrushStyle::clear);
        canvas_.set_pen_width(1);
        canvas_.set_pen_color(axis_color);
        segment(canvas_, {area_.left + 4, origin.y}, {area_.right - 4, origin.y});
        segment(canvas_, {origin.x, area_.top + title_height},
                {origin.x, area_.bottom - scale_height});
        if (locus)
            paint_locus(frame, *locus);

        const std::size_t first = drawn.size();
        for (const Arrow &arrow : arrows) {
            if (!finite(arrow.from) || !finite(arrow.to))
                continue;
            const CanvasPoint from = frame.at(arrow.from);
            const CanvasPoint to = frame.at(arrow.to);
            if (std::hypot(to.x - from.x, to.y - from.y) < shortest_arrow)
                continue;
            canvas_.set_pen_width(pen_width(arrow.set, arrow.band));
            canvas_.set_pen_color(arrow.band == BandVerdict::ok ? phasor_ink(arrow.set)
                                                                : band_ink(arrow.band));
            draw_arrow(canvas_, from, to);
            std::string tooltip =
                arrow.name + " = " + phasor_text(*arrow.value, unit, display_polar_);
            if (arrow.band != BandVerdict::ok)
                tooltip += '\n' + band_note(arrow.band, arrow.star_branch);
            drawn.push_back({arrow.name, arrow.set, from, to, arrow.value->rect(), unit,
                             std::move(tooltip), arrow.band});
        }

        canvas_.set_pen_width(1);
        canvas_.set_pen_color(colors::black);
        canvas_.set_brush_color(colors::black);
        canvas_.ellipse(origin.x - 3, origin.y - 3, origin.x + 4, origin.y + 4);
        canvas_.set_brush_style(BrushStyle::clear);

        text({area_.left + 6, area_.top + 4}, title);
        const std::span<const DrawnPhasor> panel(drawn.begin() + static_cast<long>(first),
                                                 drawn.end());
        if (mark_n)
            n_label(origin, panel);
        scale_bar(frame, arrows, unit);
        // The star points first, so that their labels find room beside their tips; the
        // short arrows last, to take what room is left. The star points' labels are never
        // left out: their arrows are drawn to stand out, however short.
        std::vector<const DrawnPhasor *> order;
        order.reserve(panel.size());
        for (const DrawnPhasor &arrow : panel)
            order.push_back(&arrow);
        const auto rank = [](const DrawnPhasor *arrow) {
            if (arrow->set == PhasorSet::star_points)
                return 0;
            return length_of(*arrow) < shortest_labelled ? 2 : 1;
        };
        std::ranges::stable_sort(order, {}, rank);
        for (const DrawnPhasor *arrow : order)
            label(*arrow, panel,
                  arrow->set != PhasorSet::star_points && arrow->from == origin &&
                      length_of(*arrow) < shortest_labelled);
    }

private:
    // Each consumer's list as a polyline, broken where a point has no value, and a dot
    // on each point.
    void paint_locus(const Frame &frame, const StarPointLocus &locus)
    {
        constexpr int dot_radius = 2; // px: a dot of 5 px
        const Color ink = phasor_ink(PhasorSet::star_points);
        canvas_.set_pen_width(1);
        canvas_.set_pen_color(ink);
        for (const auto &points : locus.points) {
            std::optional<CanvasPoint> previous;
            for (const std::optional<Complex> &point : points) {
                if (!point || !finite(*point)) {
                    previous.reset();
                    continue;
                }
                const CanvasPoint at = frame.at(*point);
                if (previous)
                    segment(canvas_, *previous, at);
                previous = at;
            }
        }
        canvas_.set_brush_color(ink);
        for (const auto &points : locus.points)
            for (const std::optional<Complex> &point : points)
                if (point && finite(*point)) {
                    const CanvasPoint at = frame.at(*point);
                    canvas_.ellipse(at.x - dot_radius, at.y - dot_radius, at.x + dot_radius + 1,
                                    at.y + dot_radius + 1);
                }
        canvas_.set_brush_style(BrushStyle::clear);
    }

    static Real length_of(const DrawnPhasor &arrow)
    {
        return std::hypot(arrow.to.x - arrow.from.x, arrow.to.y - arrow.from.y);
    }

    void text(CanvasPoint at, std::string_view text)
    {
        canvas_.text_out(at.x, at.y, text);
        taken_.push_back({at.x, at.y, at.x + text_width(text), at.y + text_height});
    }

    [[nodiscard]] bool free_of_texts(const Box &box) const
    {
        const Box spaced = box.grown(label_spacing);
        return std::ranges::none_of(taken_, [&](const Box &t) { return t.overlaps(spaced); });
    }

    // The generator's N beside the origin where no arrow runs: the place nearest the
    // dot that keeps clear of every arrow, in any of a circle of directions; among
    // equally near ones the one closest to lower left, where it stands by custom.
    void n_label(CanvasPoint origin, std::span<const DrawnPhasor> arrows)
    {
        constexpr int directions = 24;
        constexpr Real preferred = 225; // degrees, counterclockwise from the right
        const int width = text_width("N");
        const auto box_at = [&](Real degrees, Real distance) {
            const Real ux = std::cos(degrees * radians_per_degree);
            const Real uy = -std::sin(degrees * radians_per_degree);
            // The centre moves out by the half extent of the box in the direction.
            const Real reach =
                distance + std::fabs(ux) * width / 2.0L + std::fabs(uy) * text_height / 2.0L;
            const int left = static_cast<int>(std::lround(origin.x + reach * ux - width / 2.0L));
            const int top =
                static_cast<int>(std::lround(origin.y + reach * uy - text_height / 2.0L));
            return Box{left, top, left + width, top + text_height};
        };
        const auto usable = [&](const Box &box) {
            return box.left >= area_.left && box.right <= area_.right && box.top >= area_.top &&
                   box.bottom <= area_.bottom && free_of_texts(box) && clear_of(box, arrows);
        };
        std::optional<Box> best;
        Real best_distance = std::numeric_limits<Real>::infinity();
        int best_turn = 0;
        for (int k = 0; k < directions; ++k) {
            const Real degrees = preferred + 360.0L * k / directions;
            const int turn = std::min(k, directions - k); // off lower left, in steps
            for (Real distance = n_gap; distance <= n_reach && distance <= best_distance;
                 distance += 1) {
                const Box box = box_at(degrees, distance);
                if (!usable(box))
                    continue;
                if (distance < best_distance || turn < best_turn) {
                    best = box;
                    best_distance = distance;
                    best_turn = turn;
                }
                break;
            }
        }
        const Box box = best.value_or(box_at(preferred, n_gap));
        text({box.left, box.top}, "N");
    }

    // Whether no arrow's shaft or head touches `box`.
    static bool clear_of(const Box &box, std::span<const DrawnPhasor> arrows)
    {
        return std::ranges::none_of(arrows, [&](const DrawnPhasor &a) {
            const int pen = pen_width(a.set, a.band);
            const Box margin = box.grown(pen / 2 + 1);
            return crosses(a.from, a.to, margin) ||
                   std::ranges::any_of(barbs(a.from, a.to, pen), [&](CanvasPoint barb) {
                       return crosses(a.to, barb, margin);
                   });
        });
    }

    // Beside the tip, beyond it in the arrow's direction where that is free, in rings
    // around the tip: the first place that no other text takes, no arrow crosses and
    // no other tip is nearer to. The label of a short arrow from the origin goes only
    // to such a place close to its tip, and not at all where other arrows end nearby:
    // there it could not be told whose it is.
    void label(const DrawnPhasor &arrow, std::span<const DrawnPhasor> arrows, bool short_arrow)
    {
        const Real dx = arrow.to.x - arrow.from.x;
        const Real dy = arrow.to.y - arrow.from.y;
        const Real direction = std::atan2(dy, dx);
        const int width = text_width(arrow.name);
        const Box bounds{area_.left + 2, area_.top + 2, area_.right - 2, area_.bottom - 2};
        const auto clamped = [&](Box box) {
            const int left =
                std::clamp(box.left, bounds.left, std::max(bounds.left, bounds.right - width));
            const int top =
                std::clamp(box.top, bounds.top, std::max(bounds.top, bounds.bottom - text_height));
            return Box{left, top, left + width, top + text_height};
        };
        // Tips that end where this arrow starts or ends are joined to it, not rivals.
        if (short_arrow && std::ranges::any_of(arrows, [&](const DrawnPhasor &other) {
                return other.to != arrow.to && other.to != arrow.from &&
                       std::hypot(other.to.x - arrow.to.x, other.to.y - arrow.to.y) <
                           shortest_labelled;
            }))
            return;

        static constexpr std::array<Real, 14> turns{0,   25,   -25, 50,   -50, 75,   -75,
                                                    100, -100, 125, -125, 150, -150, 180};
        const int rings = short_arrow ? 2 : 4;
        // Nearer to this arrow's tip than to any other tip, so that it is read as this
        // arrow's label.
        const auto owned = [&](const Box &box) {
            const Real own = box.distance_to(arrow.to);
            return std::ranges::none_of(arrows, [&](const DrawnPhasor &other) {
                return other.to != arrow.to && box.distance_to(other.to) < own;
            });
        };
        // Of the places free of texts the first that is owned and clear of every arrow,
        // else the first clear one, else the first owned one, else the first.
        std::array<std::optional<Box>, 4> found;
        for (int ring = 0; ring < rings && !found[0]; ++ring) {
            for (const Real turn : turns) {
                const Real angle = direction + turn * radians_per_degree;
                const Real ux = std::cos(angle);
                const Real uy = std::sin(angle);
                const Real gap = label_gap + ring * text_height;
                const Box box = clamped(
                    box_beside(arrow.to.x + gap * ux, arrow.to.y + gap * uy, ux, uy, width));
                if (!free_of_texts(box))
                    continue;
                const std::size_t rank = (clear_of(box, arrows) ? 0 : 2) + (owned(box) ? 0 : 1);
                if (!found[rank])
                    found[rank] = box;
                if (rank == 0)
                    break;
            }
        }
        if (short_arrow && !found[0])
            return;
        const auto best =
            std::ranges::find_if(found, [](const auto &box) { return box.has_value(); });
        const Box box = best != found.end()
                            ? **best
                            : clamped(box_beside(arrow.to.x + label_gap * std::cos(direction),
                                                 arrow.to.y + label_gap * std::sin(direction),
                                                 std::cos(direction), std::sin(direction), width));
        text({box.left, box.top}, arrow.name);
    }

    void scale_bar(const Frame &frame, const std::vector<Arrow> &arrows, std::string_view unit)
    {
        Real largest = 0;
        for (const Arrow &arrow : arrows)
            if (finite(arrow.from) && finite(arrow.to))
                largest = std::max(
                    largest, std::hypot(arrow.to.re - arrow.from.re, arrow.to.im - arrow.from.im));
        const Real step = nice_scale_step(largest);
        const int length = static_cast<int>(std::lround(step * frame.scale));
        if (step <= 0 || length < 2)
            return;
        const int x = area_.left + 10;
        const int y = area_.bottom - scale_height / 2;
        canvas_.set_pen_width(scale_pen);
        canvas_.set_pen_color(scale_color);
        segment(canvas_, {x, y}, {x + length, y});
        segment(canvas_, {x, y - 4}, {x, y + 5});
        segment(canvas_, {x + length, y - 4}, {x + length, y + 5});
        canvas_.set_pen_width(1);
        taken_.push_back({x - 2, y - 6, x + length + 3, y + 7});
        text({x + length + 8, y - text_height / 2}, step_text(step, unit));
    }

    Canvas &canvas_;
    Box area_;
    bool display_polar_;
    std::vector<Box> taken_; // px boxes of the texts written so far
};

// The legend strip below the diagram of a picture: entries side by side, as many to
// a row as the width holds.
constexpr int legend_pad = 8;        // px around the entries
constexpr int legend_pitch = 18;     // px per row
constexpr int legend_sample = 30;    // px of the sample arrow
constexpr int legend_text_gap = 6;   // px from the sample's tip to the name
constexpr int legend_entry_gap = 20; // px between entries

// The sequence table beside the legend and diagram.
constexpr int table_pad = 12;         // px around the table
constexpr int table_pitch = 16;       // px per row
constexpr int table_title_pitch = 20; // px per group title, on its band
constexpr int table_column_gap = 14;  // px between label and value
constexpr Color table_band{232, 232, 232};
constexpr int table_band_gap = 6; // px above the line on the voltage band
constexpr std::string_view table_value_font = "courier_new"; // digits in columns
// The widest value the table keeps room for: below 10 MV or 10 MA. A consumer at the
// plausibility threshold of 0.001 ohm on 400 V draws 400 kA.
constexpr std::string_view widest_table_value = "9999999.9999 V · exp(-j 179.99° )";

// Indexed by PhasorSet, in the order of the window's check boxes.
constexpr std::array<const char *, phasor_set_count> set_names{
    I18N_NOOP("Quellenspannungen"),          I18N_NOOP("Sternpunktspannungen"),
    I18N_NOOP("Spannungen Verbraucher A"),   I18N_NOOP("Spannungen Verbraucher B"),
    I18N_NOOP("Spannungsfälle der Leitung"), I18N_NOOP("Leitungsströme"),
    I18N_NOOP("Ströme Verbraucher A"),       I18N_NOOP("Ströme Verbraucher B"),
};

struct LegendPlace {
    PhasorSet set;
    std::string name;
    int x = 0; // px, the sample's start, from the strip's left
    int row = 0;
};

bool is_current_set(PhasorSet set)
{
    return set == PhasorSet::currents || set == PhasorSet::consumer_a_currents ||
           set == PhasorSet::consumer_b_currents;
}

// Where each entry goes, rows filled from the left; the currents start a row of
// their own, as they stand in a group of their own beside the window's picture.
std::vector<LegendPlace> legend_places(const std::vector<PhasorSet> &sets, int width)
{
    std::vector<LegendPlace> places;
    int x = legend_pad;
    int row = 0;
    for (const PhasorSet set : sets) {
        std::string name = phasor_set_name(set);
        const int entry = legend_sample + legend_text_gap + text_width(name);
        const bool first_current =
            is_current_set(set) && !places.empty() && !is_current_set(places.back().set);
        if (x > legend_pad && (first_current || x + entry > width - legend_pad)) {
            ++row;
            x = legend_pad;
        }
        places.push_back({set, std::move(name), x, row});
        x += entry + legend_entry_gap;
    }
    return places;
}

int legend_rows(const std::vector<PhasorSet> &sets, int width)
{
    const std::vector<LegendPlace> places = legend_places(sets, width);
    return places.empty() ? 0 : places.back().row + 1;
}

int legend_height(int rows)
{
    return rows == 0 ? 0 : 2 * legend_pad + rows * legend_pitch;
}

void paint_legend(Canvas &canvas, const std::vector<PhasorSet> &sets, int width, int top)
{
    canvas.set_font_name(std::string(label_font));
    canvas.set_brush_style(BrushStyle::clear);
    for (const LegendPlace &place : legend_places(sets, width)) {
        const int y =
            top + legend_pad + place.row * legend_pitch + (legend_pitch - text_height) / 2;
        const int middle = y + text_height / 2;
        canvas.set_pen_width(look_of(place.set).pen_width);
        canvas.set_pen_color(phasor_ink(place.set));
        draw_arrow(canvas, {place.x, middle}, {place.x + legend_sample, middle});
        canvas.set_pen_width(1);
        canvas.set_pen_color(colors::black);
        canvas.text_out(place.x + legend_sample + legend_text_gap, y, place.name);
    }
}

// "2 Zweigspannungen außerhalb ...": `count` branch voltages outside the band.
std::string band_count_text(int count)
{
    if (count == 0)
        return i18n("Alle Zweigspannungen im Spannungsband nach EN 50160");
    if (count == 1)
        return i18n("1 Zweigspannung außerhalb des Spannungsbands nach EN 50160");
    return fill_in(i18n("%1 Zweigspannungen außerhalb des Spannungsbands nach EN 50160"),
                   {std::to_string(count)});
}

// The table's column widths and its size, px: the same for every solution, so that a
// picture's size is known before it is painted.
struct TableLook {
    int label_width = 0;
    int width = 0;
    int height = 0;
};

TableLook table_look()
{
    // A solution without refusal has the most rows and every label; its values are
    // measured by the widest one in practice. A refused one has its own texts.
    const std::vector<SequenceTableGroup> full = phasor_table(start_up_circuit(), Solution{});
    TableLook look;
    int value_width = svg_text_width(table_value_font, widest_table_value);
    int height = table_pad + table_title_pitch;
    for (const SequenceTableGroup &group : full) {
        height += table_title_pitch;
        for (const SequenceTableRow &row : group.rows) {
            look.label_width = std::max(look.label_width, text_width(row.label));
            height += table_pitch;
        }
    }
    for (const char *consumer : {I18N_NOOP("Verbraucher A"), I18N_NOOP("Verbraucher B")})
        look.label_width = std::max(look.label_width, text_width(i18n(consumer)));
    value_width =
        std::max(value_width,
                 svg_text_width(table_value_font,
                                fill_in(i18n("zurückgewiesen (%1 zu niederohmig)"), {"Z_12B"})));
    const int title_width = std::max(text_width(i18n("Symmetrische Komponenten und Leistungen")),
                                     text_width(band_count_text(6)));
    look.width =
        2 * table_pad + std::max(look.label_width + table_column_gap + value_width, title_width);
    look.height = height + table_band_gap + table_pitch + table_pad;
    return look;
}

void paint_table(Canvas &canvas, const std::vector<SequenceTableGroup> &table,
                 std::string_view band_line, int left, const TableLook &look)
{
    const int x = left + table_pad;
    const int value_x = x + look.label_width + table_column_gap;
    int y = table_pad;
    canvas.set_pen_width(1);
    canvas.set_pen_color(colors::black);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_font_name(std::string(label_font));
    canvas.text_out(x, y, i18n("Symmetrische Komponenten und Leistungen"));
    y += table_title_pitch;
    for (const SequenceTableGroup &group : table) {
        canvas.set_pen_color(table_band);
        canvas.set_brush_color(table_band);
        canvas.rectangle(x - 4, y, left + look.width - table_pad + 4, y + table_title_pitch - 2);
        canvas.set_brush_style(BrushStyle::clear);
        canvas.set_pen_color(colors::black);
        canvas.set_font_name(std::string(label_font));
        canvas.text_out(x, y + (table_title_pitch - 2 - text_height) / 2, group.title);
        y += table_title_pitch;
        for (const SequenceTableRow &row : group.rows) {
            canvas.set_font_name(std::string(label_font));
            canvas.text_out(x, y, row.label);
            canvas.set_font_name(std::string(table_value_font));
            canvas.text_out(value_x, y, row.value);
            y += table_pitch;
        }
    }
    canvas.set_font_name(std::string(label_font));
    if (!band_line.empty())
        canvas.text_out(x, y + table_band_gap, band_line);
}

} // namespace

bool PhasorOptions::shows(PhasorSet set) const
{
    switch (set) {
    case PhasorSet::sources:
        return sources;
    case PhasorSet::star_points:
        return star_points;
    case PhasorSet::consumer_a:
        return consumer_a;
    case PhasorSet::consumer_b:
        return consumer_b;
    case PhasorSet::line_drops:
        return line_drops;
    case PhasorSet::currents:
        return currents;
    case PhasorSet::consumer_a_currents:
        return consumer_a_currents;
    case PhasorSet::consumer_b_currents:
        return consumer_b_currents;
    }
    return false;
}

void PhasorOptions::show(PhasorSet set, bool shown)
{
    switch (set) {
    case PhasorSet::sources:
        sources = shown;
        break;
    case PhasorSet::star_points:
        star_points = shown;
        break;
    case PhasorSet::consumer_a:
        consumer_a = shown;
        break;
    case PhasorSet::consumer_b:
        consumer_b = shown;
        break;
    case PhasorSet::line_drops:
        line_drops = shown;
        break;
    case PhasorSet::currents:
        currents = shown;
        break;
    case PhasorSet::consumer_a_currents:
        consumer_a_currents = shown;
        break;
    case PhasorSet::consumer_b_currents:
        consumer_b_currents = shown;
        break;
    }
}

Color band_ink(BandVerdict verdict)
{
    return verdict == BandVerdict::high ? band_high_ink : band_low_ink;
}

Color phasor_set_color(PhasorSet set)
{
    return look_of(set).panel;
}

Color phasor_ink(PhasorSet set)
{
    return look_of(set).ink;
}

std::string phasor_set_name(PhasorSet set)
{
    return i18n(set_names[static_cast<std::size_t>(set)]);
}

Real nice_scale_step(Real max_magnitude)
{
    if (!std::isfinite(max_magnitude) || max_magnitude <= 0)
        return 0;
    const Real limit = max_magnitude / 2;
    const Real decade = std::pow(Real{10}, std::floor(std::log10(limit)));
    // log10 may land a hair off a power of ten; the factors cover the decade above too.
    Real step = 0;
    for (const Real factor : {0.1L, 0.2L, 0.5L, 1.0L, 2.0L, 5.0L, 10.0L})
        if (factor * decade <= limit * (1 + 1e-12L))
            step = factor * decade;
    return step;
}

std::string phasor_text(const Phasor &value, std::string_view unit, bool display_polar)
{
    std::string text;
    if (display_polar) {
        // What prints as zero counts as zero, and a magnitude of zero has no angle.
        const Real angle = printed_value(value.abs, 4) == 0 ? 0 : printed_value(value.deg, 2);
        text += format_fixed(value.abs, 0, 4);
        text += ' ';
        text += unit;
        text += angle < 0 ? " · exp(-j " : " · exp(+j ";
        text += format_fixed(std::fabs(angle), 0, 2);
        text += "° )";
    } else {
        text += '(';
        text += format_fixed(value.re, 0, 4);
        text += printed_value(value.im, 4) < 0 ? " - j " : " + j ";
        text += format_fixed(std::fabs(value.im), 0, 4);
        text += ") ";
        text += unit;
    }
    return text;
}

std::string percent_text(const std::optional<Real> &percent)
{
    if (!percent)
        return "–";
    return format_fixed(*percent, 0, 2) + " %";
}

std::vector<SequenceTableGroup> sequence_table(const Solution &solution)
{
    // Whole names, marked for the catalog, indexed by ConsumerId.
    static constexpr std::array<const char *, 2> consumer_names{I18N_NOOP("Verbraucher A"),
                                                                I18N_NOOP("Verbraucher B")};
    static constexpr std::array<const char *, 2> terminal_titles{
        I18N_NOOP("Klemmen Verbraucher A"), I18N_NOOP("Klemmen Verbraucher B")};
    static constexpr std::array<const char *, 2> branch_titles{
        I18N_NOOP("Zweigspannungen Verbraucher A"), I18N_NOOP("Zweigspannungen Verbraucher B")};
    if (solution.refused()) {
        SequenceTableGroup note{i18n("Keine Ergebnisse"), {}};
        for (const ConsumerId id : consumer_ids)
            if (const std::optional<Refusal> &refusal = solution[id].refusal)
                note.rows.push_back({i18n(consumer_names[static_cast<std::size_t>(id)]),
                                     fill_in(i18n("zurückgewiesen (%1 zu niederohmig)"),
                                             {refusal->message.branch})});
        return {note};
    }

    const auto components = [](SequenceTableGroup &group, const SequencePhasors &c,
                               std::string_view unit) {
        group.rows.push_back({i18n("Mitsystem"), phasor_text(c.pos, unit, true)});
        group.rows.push_back({i18n("Gegensystem"), phasor_text(c.neg, unit, true)});
        group.rows.push_back({i18n("Nullsystem"), phasor_text(c.zero, unit, true)});
    };
    std::vector<SequenceTableGroup> groups;
    for (const ConsumerId id : consumer_ids) {
        const UnbalanceFigures &u = solution[id].unbalance;
        SequenceTableGroup &group = groups.emplace_back();
        group.title = i18n(terminal_titles[static_cast<std::size_t>(id)]);
        components(group, u.components, "V");
        group.rows.push_back({i18n("Unsymmetriegrad"), percent_text(u.unbalance_percent)});
        group.rows.push_back({i18n("Abweichung der Leiterspannungen"),
                              percent_text(u.line_voltage_deviation_percent)});
        for (int k = 0; k < 3; ++k)
            group.rows.push_back(
                {branch_label("U_", id, false, k), phasor_text(u.line_voltages[k], "V", true)});

        const ConsumerSolution &c = solution[id];
        SequenceTableGroup &branches = groups.emplace_back();
        branches.title = i18n(branch_titles[static_cast<std::size_t>(id)]);
        components(branches, c.load_unbalance.components, "V");
        branches.rows.push_back(
            {i18n("Unsymmetriegrad"), percent_text(c.load_unbalance.unbalance_percent)});
        branches.rows.push_back({i18n("Nullsystem-Unsymmetriegrad"),
                                 percent_text(c.load_unbalance.zero_unbalance_percent)});
        for (std::size_t k = 0; k < 3; ++k) {
            const BandVerdict band = c.band[k];
            std::string value = format_fixed(c.U_branch[k].abs, 0, 4) + " V";
            if (band != BandVerdict::ok) {
                value += ' ';
                value += band == BandVerdict::high ? i18nc("Spannungsband", "zu hoch")
                                                   : i18nc("Spannungsband", "zu niedrig");
            }
            branches.rows.push_back(
                {branch_label(c.star ? "U_Z" : "U_", id, c.star, static_cast<int>(k)),
                 std::move(value), band, band_note(band, c.star)});
        }
    }
    SequenceTableGroup &currents = groups.emplace_back();
    currents.title = i18n("Leitungsströme");
    components(currents, solution.I_unbalance.components, "A");
    currents.rows.push_back(
        {i18n("Unsymmetriegrad"), percent_text(solution.I_unbalance.unbalance_percent)});
    return groups;
}

namespace {

// "0.6000 induktiv": cos φ with four decimals and its sense; "–" where it has none.
std::string cos_phi_text(const PowerFigure &figure)
{
    if (!figure.cos_phi)
        return "–";
    std::string text = format_fixed(*figure.cos_phi, 0, 4);
    if (figure.sense != PowerSense::none) {
        text += ' ';
        text += figure.sense == PowerSense::inductive ? i18n("induktiv") : i18n("kapazitiv");
    }
    return text;
}

} // namespace

std::optional<SequenceTableGroup> power_table_group(const Circuit &circuit,
                                                    const Solution &solution)
{
    const std::optional<PowerFigures> powers = power_figures(circuit, solution);
    if (!powers)
        return std::nullopt;
    // Whole labels for the catalog: owner by owner, the P, Q row and the cos φ row.
    static constexpr std::array<std::array<const char *, 2>, 6> labels{{
        {I18N_NOOP("P, Q Verbraucher A"), I18N_NOOP("cos φ Verbraucher A")},
        {I18N_NOOP("P, Q Verbraucher B"), I18N_NOOP("cos φ Verbraucher B")},
        {I18N_NOOP("P, Q Quelle 1"), I18N_NOOP("cos φ Quelle 1")},
        {I18N_NOOP("P, Q Quelle 2"), I18N_NOOP("cos φ Quelle 2")},
        {I18N_NOOP("P, Q Quelle 3"), I18N_NOOP("cos φ Quelle 3")},
        {I18N_NOOP("P, Q alle Quellen"), I18N_NOOP("cos φ alle Quellen")},
    }};
    const std::array<const PowerFigure *, 6> figures{
        &(*powers)[ConsumerId::A].total, &(*powers)[ConsumerId::B].total,
        &powers->sources.sources[0],     &powers->sources.sources[1],
        &powers->sources.sources[2],     &powers->sources.total};
    SequenceTableGroup group{i18n("Leistungen"), {}};
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const PowerFigure &figure = *figures[k];
        // The report shows the loads' and sources' powers in kVA: these in kW and kvar.
        group.rows.push_back({i18n(labels[k][0]), format_fixed(figure.P / 1000, 0, 4) + " kW, " +
                                                      format_fixed(figure.Q / 1000, 0, 4) +
                                                      " kvar"});
        group.rows.push_back({i18n(labels[k][1]), cos_phi_text(figure)});
    }
    // The report shows the line's powers in VA: its losses in W.
    group.rows.push_back(
        {i18n("Verluste der Leitung"), format_fixed(powers->line.losses, 0, 4) + " W"});
    return group;
}

std::vector<SequenceTableGroup> phasor_table(const Circuit &circuit, const Solution &solution)
{
    std::vector<SequenceTableGroup> table = sequence_table(solution);
    if (std::optional<SequenceTableGroup> powers = power_table_group(circuit, solution))
        table.push_back(std::move(*powers));
    return table;
}

std::string band_summary(const Solution &solution)
{
    if (solution.refused())
        return {};
    int outside = 0;
    for (const ConsumerSolution &c : solution.consumers)
        outside += static_cast<int>(std::ranges::count_if(
            c.band, [](BandVerdict band) { return band != BandVerdict::ok; }));
    return band_count_text(outside);
}

std::vector<DrawnPhasor> paint_phasor_diagram(const Circuit &circuit, const Solution &solution,
                                              const PhasorOptions &options, Canvas &canvas,
                                              const StarPointLocus &locus)
{
    const Box area{0, 0, std::max(options.width, 1), std::max(options.height, 1)};
    const int width = area.width();
    const int height = area.height();
    canvas.set_pen_width(1);
    canvas.set_pen_color(colors::white);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(area.left, area.top, area.right, area.bottom);
    canvas.set_font_name(std::string(label_font));

    if (solution.refused()) {
        // The note's lines centred one under the other in the middle of the area.
        const std::vector<std::string> note = refusal_note(solution);
        constexpr int note_pitch = 18; // px
        int y = (height - static_cast<int>(note.size()) * note_pitch) / 2;
        canvas.set_brush_style(BrushStyle::clear);
        for (const std::string &line : note) {
            canvas.text_out(std::max((width - text_width(line)) / 2, 4), y, line);
            y += note_pitch;
        }
        canvas.set_brush_color(colors::white);
        return {};
    }

    const bool voltages = options.sources || options.star_points || options.consumer_a ||
                          options.consumer_b || options.line_drops;
    const bool currents =
        options.currents || options.consumer_a_currents || options.consumer_b_currents;

    // Two panels side by side or one above the other, whichever leaves them larger.
    Box voltage_area = area;
    Box current_area = area;
    if (voltages && currents) {
        const bool side_by_side = std::min(width / 2, height) >= std::min(width, height / 2);
        if (side_by_side) {
            voltage_area.right = width / 2;
            current_area.left = width / 2;
        } else {
            voltage_area.bottom = height / 2;
            current_area.top = height / 2;
        }
        canvas.set_pen_color(frame_color);
        if (side_by_side)
            segment(canvas, {width / 2, 4}, {width / 2, height - 4});
        else
            segment(canvas, {4, height / 2}, {width - 4, height / 2});
    }

    std::vector<DrawnPhasor> drawn;
    if (voltages)
        PanelPainter(canvas, voltage_area, circuit.display_polar)
            .paint(i18n("Spannungen"), "V", true, voltage_arrows(circuit, solution, options),
                   options.star_points ? &locus : nullptr, drawn);
    if (currents)
        PanelPainter(canvas, current_area, circuit.display_polar)
            .paint(i18n("Ströme"), "A", false, current_arrows(circuit, solution, options), nullptr,
                   drawn);
    canvas.set_brush_color(colors::white);
    return drawn;
}

PictureSize phasor_picture_size(const PhasorOptions &options, bool with_table)
{
    const int width = std::max(options.width, 1);
    const int height = std::max(options.height, 1);
    std::vector<PhasorSet> sets;
    for (int k = 0; k < phasor_set_count; ++k)
        if (options.shows(static_cast<PhasorSet>(k)))
            sets.push_back(static_cast<PhasorSet>(k));
    PictureSize size{width, height + legend_height(legend_rows(sets, width))};
    if (with_table) {
        const TableLook table = table_look();
        size.width += table.width;
        size.height = std::max(size.height, table.height);
    }
    return size;
}

std::vector<DrawnPhasor> paint_phasor_picture(const Circuit &circuit, const Solution &solution,
                                              const PhasorOptions &options, bool with_table,
                                              Canvas &canvas, const StarPointLocus &locus)
{
    const PictureSize size = phasor_picture_size(options, with_table);
    const int width = std::max(options.width, 1);
    const int height = std::max(options.height, 1);
    canvas.set_pen_width(1);
    canvas.set_pen_color(colors::white);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 0, size.width, size.height);

    std::vector<DrawnPhasor> drawn =
        paint_phasor_diagram(circuit, solution, options, canvas, locus);

    // The legend names the sets switched on that have an arrow here: a set without
    // one (the line's drops on an ideal line, star points of two deltas) would name
    // what the reader looks for in vain.
    std::vector<PhasorSet> shown;
    for (int k = 0; k < phasor_set_count; ++k) {
        const auto set = static_cast<PhasorSet>(k);
        if (options.shows(set) &&
            std::ranges::any_of(drawn, [&](const DrawnPhasor &arrow) { return arrow.set == set; }))
            shown.push_back(set);
    }
    canvas.set_pen_width(1);
    canvas.set_pen_color(frame_color);
    segment(canvas, {4, height}, {width - 4, height});
    paint_legend(canvas, shown, width, height);

    if (with_table) {
        canvas.set_pen_width(1);
        canvas.set_pen_color(frame_color);
        segment(canvas, {width, 4}, {width, size.height - 4});
        paint_table(canvas, phasor_table(circuit, solution), band_summary(solution), width,
                    table_look());
    }
    canvas.set_brush_color(colors::white);
    return drawn;
}

} // namespace kallistor
