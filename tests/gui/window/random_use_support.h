/*
 * Supplies the parts of a randomised GUI test: repeatable random choices, texts to type, and
 * checks on what the program then holds and paints. The choices come from one seeded generator
 * that is passed along by reference, so an added, dropped or reordered draw changes what the later
 * choices of the same seed get. For painting, a tee sends each drawing operation to the window and
 * to a recording, and the recorded list can then be compared with that of a fresh drawing. The
 * comparing functions return a text for the failure message. The check of stored inputs belongs
 * before the check of results, since finite results are demanded only for inputs inside their
 * bounds.
 */
#pragma once

#include "circuit/circuit.h"
#include "circuit/network_facts.h"
#include "entry/entry_fields.h"
#include "painting/canvas.h"
#include "painting/diagram.h"
#include "painting/recording_canvas.h"
#include "results/solution.h"

#include <QImage>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kallistor::test {

// xoshiro256** seeded through splitmix64: the same seed gives the same sequence on
// every platform, which std::uniform_int_distribution does not promise.
class Random {
public:
    // Spreads one number over four state words. The mixing below is reversible and the four
    // running values of seed differ, so the four words differ too. The state therefore cannot be
    // all zero, which next() could never leave; seed 0 is as good as any other.
    explicit Random(std::uint64_t seed)
    {
        for (std::uint64_t &word : s_) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        // The result is taken from s_[1] before the state moves on, and t must also be saved
        // before s_[1] is changed below. Reordering these steps gives another sequence, and
        // recorded seeds would no longer replay their runs.
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // 0 ... n - 1; the modulo bias is far below anything a test run can notice.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // True in p of 100 cases: 0 is never true and 100 always is. One draw is used up whatever p
    // is, so changing a percentage does not by itself shift the generator.
    bool percent(int p) { return below(100) < static_cast<std::size_t>(p); }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // The factor stays below 1, but rounding in the sum can still give hi itself, so callers must
    // not count on an open upper end.
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

    // Precondition: items is not empty, because below(0) answers 0 and there would be no element
    // 0. The reference points into items and lives no longer than it does.
    template <class T> const T &pick(const std::vector<T> &items)
    {
        return items[below(items.size())];
    }

private:
    // k must lie in 1 ... 63, since k = 0 would shift by the full 64 bits, which C++ leaves
    // undefined. The calls here use 7 and 45.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<std::uint64_t, 4> s_{};
};

// Forwards every drawing operation to the window canvas and to a recording, each
// with the drawing state the pipeline set on the tee. The window canvas starts from
// and ends in the state it would have had without the tee (only its pen position
// may differ: move_to is not an operation a canvas sees).
class TeeCanvas final : public Canvas {
public:
    // Keeps references only, so both canvases must outlive the tee. It takes over the window
    // canvas's state first, so an operation painted before any pen or brush is set looks as it
    // would without the tee.
    TeeCanvas(Canvas &window, RecordingCanvas &record) : window_(window), record_(record)
    {
        adopt(window_, *this);
    }

    void rectangle(int left, int top, int right, int bottom) override
    {
        // Pens, brushes and fonts are set on the tee and not on the targets, so each target is
        // brought up to date just before it draws. Without this the recording would note its own
        // old colours and the window would paint with them.
        for (Canvas *target : targets()) {
            adopt(*this, *target);
            target->rectangle(left, top, right, bottom);
        }
    }
    void ellipse(int left, int top, int right, int bottom) override
    {
        for (Canvas *target : targets()) {
            adopt(*this, *target);
            target->ellipse(left, top, right, bottom);
        }
    }
    void text_out(int x, int y, std::string_view text) override
    {
        for (Canvas *target : targets()) {
            adopt(*this, *target);
            target->text_out(x, y, text);
        }
    }
    // Leaves the window canvas in the drawing state the pipeline ended with.
    void finish() { adopt(*this, window_); }

protected:
    // The line arrives with both ends known and is passed on as a move and a line. This is what
    // can leave the window canvas with another pen position than it would have had without the
    // tee.
    void draw_line(int x1, int y1, int x2, int y2) override
    {
        for (Canvas *target : targets()) {
            adopt(*this, *target);
            target->move_to(x1, y1);
            target->line_to(x2, y2);
        }
    }

private:
    // Copies the five drawing attributes but not the pen position. An attribute added to Canvas
    // must be added here as well, or it is lost on the way to both targets.
    static void adopt(const Canvas &from, Canvas &to)
    {
        to.set_pen_color(from.pen_color());
        to.set_pen_width(from.pen_width());
        to.set_brush_color(from.brush_color());
        to.set_brush_style(from.brush_style());
        if (to.font_name() != from.font_name())
            to.set_font_name(from.font_name());
    }
    std::array<Canvas *, 2> targets() { return {&window_, &record_}; }

    Canvas &window_;
    RecordingCanvas &record_;
};

// Exact comparison of geometry, text and the whole drawing state. Two equal rectangles with
// different font names count as different, although a rectangle shows no font, so a state that
// leaks from one drawing into the next is noticed.
inline bool same_op(const CanvasOp &a, const CanvasOp &b)
{
    return a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.text == b.text && a.pen_color == b.pen_color && a.pen_width == b.pen_width &&
           a.brush_color == b.brush_color && a.brush_style == b.brush_style &&
           a.font_name == b.font_name;
}

inline std::string describe_op(const CanvasOp &op)
{
    // Indexed by the numeric value of op.kind: the names must stand in the order of the
    // enumerators, and a new kind needs a name here or the index runs past the end.
    static constexpr std::array<const char *, 4> kinds{"rectangle", "ellipse", "line", "text"};
    const auto rgb = [](Color c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    std::string s = kinds[static_cast<std::size_t>(op.kind)];
    // A text has one position and so gets no second corner. For example, a text "U" at 5,9 in font
    // F reads: text (5,9) pen 0,0,0 w1 brush 255,255,255 clear font F "U".
    s += " (" + std::to_string(op.x1) + "," + std::to_string(op.y1);
    if (op.kind != CanvasOp::Kind::text)
        s += ")-(" + std::to_string(op.x2) + "," + std::to_string(op.y2);
    s += ") pen " + rgb(op.pen_color) + " w" + std::to_string(op.pen_width) + " brush " +
         rgb(op.brush_color) + (op.brush_style == BrushStyle::clear ? " clear" : " solid") +
         " font " + op.font_name;
    if (op.kind == CanvasOp::Kind::text)
        s += " \"" + op.text + "\"";
    return s;
}

// Empty when both drawings are the same, else where and how they part.
inline std::string drawing_difference(const std::vector<CanvasOp> &painted,
                                      const std::vector<CanvasOp> &fresh)
{
    // The common part is compared first, because the first differing operation says more than a
    // differing count.
    const std::size_t n = std::min(painted.size(), fresh.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!same_op(painted[i], fresh[i]))
            return "operation " + std::to_string(i) + ": painted " + describe_op(painted[i]) +
                   "\n    fresh   " + describe_op(fresh[i]);
    // Reached only when the shorter drawing is the beginning of the longer one: 5 painted
    // operations that match the first 5 of 7 fresh ones give "painted 5 operations, fresh 7".
    if (painted.size() != fresh.size())
        return "painted " + std::to_string(painted.size()) + " operations, fresh " +
               std::to_string(fresh.size());
    return {};
}

// Where two texts part: the first line that differs in each.
inline std::string line_difference(const std::string &before, const std::string &after)
{
    // Meant for texts already known to differ; equal ones still yield two equal lines. First finds
    // the first differing character, then goes back to the start of its line. With "a\nbc\nd" and
    // "a\nbX\nd" the characters part at 3, the newline before is at 1, the line starts at 2, and
    // "bc" and "bX" are reported.
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    // The search starts one character earlier because the differing character may itself be the
    // newline that ends the line: "ab\nc" against "abX\nc" parts at 2 and must report "ab" and
    // "abX". At 0 the subtraction would wrap around and search from the end of the text.
    start = before.rfind('\n', start == 0 ? 0 : start - 1);
    start = start == std::string::npos ? 0 : start + 1;
    // One start serves both texts, as they are equal up to it. A text that stops there gives
    // "(end)", so a missing last line can be told from an empty one.
    const auto line = [start](const std::string &text) {
        const std::size_t end = text.find('\n', start);
        return start >= text.size()
                   ? std::string("(end)")
                   : text.substr(start, end == std::string::npos ? end : end - start);
    };
    return "\n    before: " + line(before) + "\n    after:  " + line(after);
}

// Where two pictures part: their sizes, or the first differing pixel and how many differ.
inline std::string pixel_difference(const QImage &before, const QImage &after)
{
    if (before.size() != after.size())
        return "size " + std::to_string(before.width()) + "x" + std::to_string(before.height()) +
               " became " + std::to_string(after.width()) + "x" + std::to_string(after.height());
    // A common format makes the comparison rest on colour and alpha values and not on how each
    // picture stores them.
    const QImage a = before.convertToFormat(QImage::Format_ARGB32);
    const QImage b = after.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    std::string first;
    // The rows are scanned from the top and each from the left, so "first" is the leftmost
    // differing pixel of the topmost differing row. The counter goes up only after the pixels
    // proved different, and its old value 0 marks that first one.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = "first at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return std::to_string(differing) + " pixels differ, " + first;
}

// Every stored input that a field can reach lies within that field's bounds.
inline bool inputs_inside_ranges(Circuit circuit, EntrySessions sessions)
{
    // Both arguments are copies, so nothing done through the pointer from stored_value can reach
    // the caller's circuit or sessions.
    for (const FieldSpec &field_row : field_table()) {
        const Real *value = stored_value(circuit, sessions, field_row);
        // A field without a stored value gives null and is skipped. The test is written as "not
        // inside" on purpose: a NaN fails both comparisons and so counts as outside, whereas
        // "below lower or above upper" would let it pass.
        if (value && !(field_row.lower <= *value && *value <= field_row.upper))
            return false;
    }
    return true;
}

// The results the report shows for the structures and the line in use, with the
// name of each one that is not a finite number in any of its forms.
inline std::vector<std::string> non_finite_shown_results(const Circuit &circuit, const Solution &s)
{
    std::vector<std::string> bad;
    // Checks both the rectangular and the polar form, since either may be the one on show. A
    // phasor is named once, however many of its parts are bad.
    const auto phasor = [&bad](const std::string &name, const Phasor &p) {
        if (!std::isfinite(p.re) || !std::isfinite(p.im) || !std::isfinite(p.abs) ||
            !std::isfinite(p.deg))
            bad.push_back(name);
    };
    for (int k = 0; k < node_count; ++k)
        if (!std::isfinite(s.node_potential[k].re) || !std::isfinite(s.node_potential[k].im))
            bad.push_back("node_potential[" + std::to_string(k) + "]");
    for (const ConsumerId id : consumer_ids) {
        const std::string L(1, facts_of(id).letter);
        const ConsumerSolution &c = s[id];
        // The names follow the members and so count differently: for k = 0 and letter X they are
        // I_1X and S_Z1X, but I_delta[0]X and S_delta[0]X.
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k);
            phasor("I_" + std::to_string(k + 1) + L, c.I_conductor[k]);
            // Only the values of the structure in use are checked; what the other structure's
            // members hold does not count.
            if (circuit[id].star) {
                phasor("S_Z" + std::to_string(k + 1) + L, c.S_star[k]);
            } else {
                phasor("I_delta[" + n + "]" + L, c.I_delta[k]);
                phasor("S_delta[" + n + "]" + L, c.S_delta[k]);
            }
        }
    }
    // The two consumers have different conditions: A counts only with three_wire, B also when N is
    // opened. Outside these cases the value is left unchecked, so a non-finite one there fails
    // nothing.
    if (circuit.three_wire && circuit[ConsumerId::A].star)
        phasor("U_SPA", s[ConsumerId::A].U_SP);
    if (circuit[ConsumerId::B].star && (circuit.three_wire || circuit.opened.N))
        phasor("U_SPB", s[ConsumerId::B].U_SP);
    phasor("I_1", s.I_1);
    phasor("I_2", s.I_2);
    phasor("I_3", s.I_3);
    phasor("U_ZL1", s.U_ZL1);
    phasor("U_ZL2", s.U_ZL2);
    phasor("U_ZL3", s.U_ZL3);
    phasor("S_L1", s.S_L1);
    phasor("S_L2", s.S_L2);
    phasor("S_L3", s.S_L3);
    if (!circuit.three_wire) {
        phasor("I_N", s.I_N);
        phasor("U_ZN", s.U_ZN);
        phasor("S_LN", s.S_LN);
    }
    phasor("S_q1", s.S_q1);
    phasor("S_q2", s.S_q2);
    phasor("S_q3", s.S_q3);
    phasor("S_ges", s.S_ges);
    return bad;
}

// A painted text that spells a non-number ("nan", "inf") in any case.
inline bool spells_non_number(std::string_view text)
{
    // Looks for the letters anywhere, not for whole words: "-INF" is found, but so would be a word
    // such as "Einfach", which contains "inf". A new caption in the report must avoid both letter
    // groups or the random test fails on it.
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

// What the user types into one field.
struct TypedText {
    QString text;
    // Points to a string literal and serves only the action log; no check depends on it.
    const char *category = "";
    bool paste = false;         // too long (or too odd) to type key by key
    bool surely_number = false; // a number inside the field's bounds: never refused
};

// The shortest decimal text of `x`, as std::to_chars writes it (locale-free).
template <class T> std::string shortest(T x)
{
    std::array<char, 128> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

inline std::string with_format(double x, std::chars_format format, int precision)
{
    // Large enough for a double in fixed notation, which needs up to 309 digits before the point,
    // with the few decimals asked for here. Should it not fit, the shortest form is returned, so
    // the caller still gets a number.
    std::array<char, 512> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format, precision);
    return ec == std::errc{} ? std::string(buffer.data(), end) : shortest(x);
}

// Reads `text` with the standard library (an oracle independent of the field's own
// parser); false unless the whole text is one number.
inline bool read_number(const std::string &text, long double &value)
{
    // std::from_chars takes no leading blank or plus sign and no decimal comma, and reports a
    // value out of range as an error. Texts must therefore be judged before such decorations are
    // added.
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end;
}

// A text for a field with the bounds of `field_row` (equivalence-panel fields accept any
// number and store none).
inline TypedText typed_text(Random &random, const FieldSpec &field_row)
{
    const bool any_number = field_row.quantity == FieldQuantity::none;
    const double lower = any_number ? -1e4 : static_cast<double>(field_row.lower);
    const double upper = any_number ? 1e4 : static_cast<double>(field_row.upper);
    TypedText t;
    // One draw from 0 ... 99 picks the sort of text: 40 in 100 inside the bounds, 15 outside, 10
    // extreme, 15 invalid and the remaining 20 wild.
    const std::size_t category = random.below(100);

    if (category < 40) {
        // A number inside the bounds, written the ways a person writes numbers.
        t.category = "inside";
        std::string text;
        // The exact bounds get a share of their own, since a random number would hardly ever hit
        // them. They are written from field_row and not from the double copies, so narrowing
        // cannot move them past the bound.
        if (random.percent(15)) {
            text = shortest(random.percent(50) ? field_row.lower : field_row.upper);
        } else {
            // Wide ranges are drawn by magnitude. Between 1e-6 and 1e6 an even draw would fall
            // below 1 about once in a million, the logarithmic one in half of the cases. Other
            // ranges wider than 1e6 get either sign and magnitudes from 1e-4 to 1e10, which may
            // miss the bounds; the check further down sorts that out.
            double x = 0;
            if (lower > 0 && upper / lower > 1e3)
                x = std::exp(random.between(std::log(lower), std::log(upper)));
            else if (upper - lower > 1e6)
                x = (random.percent(50) ? 1 : -1) * std::pow(10.0, random.between(-4, 10));
            else
                x = random.between(lower, upper);
            switch (random.below(4)) {
            case 0:
                text = shortest(x);
                break;
            case 1:
                text = with_format(x, std::chars_format::fixed, static_cast<int>(random.below(7)));
                break;
            case 2:
                text = with_format(x, std::chars_format::scientific,
                                   static_cast<int>(random.below(8)));
                break;
            default:
                text = with_format(x, std::chars_format::general,
                                   1 + static_cast<int>(random.below(10)));
                break;
            }
        }
        // Judged by the finished text, because formatting can round a number out of its range: 0.4
        // without decimals becomes "0", which is below a lower bound of 0.1. The flag is kept
        // through the changes that follow, so the field has to accept a decimal comma, a capital
        // E, a plus sign and leading blanks.
        long double value = 0;
        t.surely_number = read_number(text, value) &&
                          (any_number || (field_row.lower <= value && value <= field_row.upper));
        if (random.percent(35))
            for (char &c : text)
                if (c == '.')
                    c = ',';
        if (random.percent(10))
            for (char &c : text)
                if (c == 'e')
                    c = 'E';
        // Must come before the blanks are inserted: behind blanks a minus sign would no longer be
        // seen at the front, and the plus would land before the blanks.
        if (random.percent(10) && !text.starts_with('-'))
            text.insert(0, "+");
        if (random.percent(10))
            text.insert(0, random.below(4) + 1, ' ');
        t.text = QString::fromStdString(text);
        return t;
    }
    if (category < 55) {
        t.category = "outside";
        // At least 1, so that a field with an upper bound of 0 is still left by a noticeable step.
        // The short scientific form may round back inside: for a bound of 360, 360.01 becomes
        // "3.600e+02". That does no harm, as surely_number stays false and no refusal is demanded.
        const double span = std::max(1.0, std::abs(upper));
        const double x = random.percent(50) ? upper + span * random.between(1e-6, 10)
                                            : lower - span * random.between(1e-6, 10);
        t.text = QString::fromStdString(
            random.percent(50) ? shortest(x) : with_format(x, std::chars_format::scientific, 3));
        return t;
    }
    if (category < 65) {
        static const std::vector<std::string> extremes{"1e5000",
                                                       "-1e5000",
                                                       "1e-5000",
                                                       "-1e-5000",
                                                       "1e4932",
                                                       "1.2e4932",
                                                       "1.18e4932",
                                                       "3.6e-4951",
                                                       "1e-4950",
                                                       "-0",
                                                       "+0",
                                                       "0e0",
                                                       "0e-0",
                                                       "0.",
                                                       ".5",
                                                       "5.",
                                                       ".",
                                                       "00000000000000000000001",
                                                       "0.0000000000000000000000000000000000000001",
                                                       std::string(400, '9'),
                                                       "1" + std::string(300, '0'),
                                                       "0," + std::string(300, '0') + "1",
                                                       "1e+000000000000000000000000000010",
                                                       "1e-99999999999999999999999",
                                                       "1e99999999999999999999999",
                                                       "-1e-300",
                                                       "1e-300",
                                                       "1e300",
                                                       "-1e300",
                                                       "1.7976931348623157e308",
                                                       "4.9e-324",
                                                       "0.1",
                                                       "-360",
                                                       "360",
                                                       "500",
                                                       "1e10",
                                                       "1e-12",
                                                       "1e-6",
                                                       "1000",
                                                       "10000",
                                                       "100"};
        // These texts ignore the field's bounds, so some are acceptable in one field and not in
        // another. With surely_number false either outcome passes; what is tested is that a
        // refusal changes nothing and an accepted value keeps the results finite.
        t.category = "extreme";
        t.text = QString::fromStdString(random.pick(extremes));
        // Applies to the three texts built from 300 or 400 repeated digits; typing them key by key
        // would be slow.
        t.paste = t.text.size() > 60;
        return t;
    }
    if (category < 80) {
        static const std::vector<QString> invalid{"",
                                                  " ",
                                                  "   ",
                                                  "abc",
                                                  "1,2,3",
                                                  "1..2",
                                                  "1e",
                                                  "1e+",
                                                  "+",
                                                  "-",
                                                  "--1",
                                                  "+-1",
                                                  "0x1p3",
                                                  "0x10",
                                                  "inf",
                                                  "-inf",
                                                  "nan",
                                                  "NaN",
                                                  "infinity",
                                                  "12 ",
                                                  " 12 ",
                                                  "1 2",
                                                  "1e 5",
                                                  "e5",
                                                  "E",
                                                  "1d5",
                                                  "1f",
                                                  "1.5.",
                                                  "1e5.5",
                                                  ",",
                                                  ",,",
                                                  "-,",
                                                  "1e--5",
                                                  QString::fromUtf8("½"),
                                                  QString::fromUtf8("١٢٣"),
                                                  QString::fromUtf8("１２"),
                                                  QString::fromUtf8("12€"),
                                                  QString::fromUtf8("Ωμ"),
                                                  QString::fromUtf8("Zähler"),
                                                  "'",
                                                  "\"",
                                                  "%n%s%x",
                                                  "\\"};
        // The name tells the intent only. Nothing requires a refusal, so a field may accept an
        // entry such as "12 ".
        t.category = "invalid";
        t.text = random.pick(invalid);
        return t;
    }
    // Wild: what lands in a field when a hand slips or a paste goes wrong.
    t.category = "wild";
    // Each of these characters is a single UTF-16 unit, which lets the loop pick by index. A
    // character beyond that range, such as an emoji, would be cut in half here and belongs in the
    // pasted pool.
    static const QString typed_pool = QString::fromUtf8("0123456789.,eE+- aZxßäöüΩ€'%\\/()");
    if (random.percent(85)) {
        // Gives 0 ... 29 characters; with 0 nothing is typed and the field keeps the text it had.
        const std::size_t n = random.below(30);
        for (std::size_t i = 0; i < n; ++i)
            t.text += typed_pool[static_cast<qsizetype>(
                random.below(static_cast<std::size_t>(typed_pool.size())))];
        return t;
    }
    t.paste = true;
    // Held as whole code points because one of them, U+1F600, takes two UTF-16 units. Control
    // characters, line breaks and invisible marks are here because a paste can bring them along.
    static const std::vector<char32_t> pasted_pool{
        U'0',    U'1',      U'9',      U'.',       U',',      U'e',    U'-',
        U'+',    U' ',      U'\t',     U'\r',      U'\n',     U'\x7f', U'\x01',
        U'\xa0', U'\xfeff', U'\x202e', U'\x1f600', U'\xfffd', U'\xe4', U'\x3a9'};
    // Mostly 1 ... 200 characters, in one of five cases up to 5000; never empty.
    const std::size_t n = 1 + random.below(random.percent(20) ? 5000 : 200);
    std::u32string text;
    for (std::size_t i = 0; i < n; ++i)
        text += random.pick(pasted_pool);
    t.text = QString::fromStdU32String(text);
    return t;
}

// A text for the action log: printable, quoted, long ones shortened.
inline std::string loggable(const QString &text)
{
    std::string out = "\"";
    qsizetype shown = 0;
    // Goes by code points, so the cut after 40 cannot split a surrogate pair. Exactly 40 are shown
    // whole; the 41st is replaced by the dots.
    for (const char32_t c : text.toStdU32String()) {
        if (shown++ == 40) {
            out += "...";
            break;
        }
        // Control characters are written in hex, a newline as \x0a, so that an entry stays on one
        // line of the log. Two digits are enough, as the largest value here is 0x7f.
        if (c < 0x20 || c == 0x7f) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += QString::fromStdU32String(std::u32string(1, c)).toStdString();
        }
    }
    out += "\"";
    // The size counts UTF-16 units, not code points: 30 emoji are shown without dots and still
    // followed by "(60 chars)".
    if (text.size() > 40)
        out += " (" + std::to_string(text.size()) + " chars)";
    return out;
}

} // namespace kallistor::test
