/*
 * Turns a recorded list of canvas operations into small comparable values, so that a test can
 * state the expected drawing as plain lists. Filters and finders work on CanvasOp itself, while
 * shapes_of, texts_of and dots_of reduce operations to the fields a comparison needs. Nothing is
 * sorted or normalised: drawing order and the order of corners count. The stream operators let a
 * failed comparison print coordinates.
 */
#pragma once

#include "painting/diagram.h"
#include "painting/recording_canvas.h"
#include "painting/report_grid.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace kallistor {

// Found by argument-dependent lookup, so it sits beside PlacedText: failures then
// show the text and its place instead of bytes.
inline void PrintTo(const PlacedText &t, std::ostream *out)
{
    *out << '"' << t.text << "\" at (" << t.x << ',' << t.y << ')';
}

} // namespace kallistor

namespace kallistor::testing {

using Kind = CanvasOp::Kind;

// Geometry of one operation, comparable and printable for readable failures.
struct Shape {
    Kind kind;
    int x1, y1, x2, y2;
    friend bool operator==(const Shape &, const Shape &) = default;
};

inline std::ostream &operator<<(std::ostream &out, const Shape &s)
{
    // Indexed by the numeric value of Kind, so the names have to stay in the order of its
    // enumerators.
    static const char *const names[] = {"rectangle", "ellipse", "line", "text"};
    return out << names[static_cast<int>(s.kind)] << '(' << s.x1 << ',' << s.y1 << ")-(" << s.x2
               << ',' << s.y2 << ')';
}

inline Shape shape(const CanvasOp &op)
{
    return {op.kind, op.x1, op.y1, op.x2, op.y2};
}
inline Shape rect(int l, int t, int r, int b)
{
    return {Kind::rectangle, l, t, r, b};
}
inline Shape ellipse(int l, int t, int r, int b)
{
    return {Kind::ellipse, l, t, r, b};
}
// The ends are compared in the order drawn, so the same segment drawn backwards is a different
// shape.
inline Shape line(int x1, int y1, int x2, int y2)
{
    return {Kind::line, x1, y1, x2, y2};
}

// A text with its position, comparable and printable.
struct Text {
    std::string text;
    int x, y;
    friend bool operator==(const Text &, const Text &) = default;
};

inline std::ostream &operator<<(std::ostream &out, const Text &t)
{
    return out << '"' << t.text << "\" at (" << t.x << ',' << t.y << ')';
}

inline std::vector<Text> texts_of(const std::vector<CanvasOp> &ops)
{
    std::vector<Text> result;
    for (const CanvasOp &op : ops)
        if (op.kind == Kind::text)
            result.push_back({op.text, op.x1, op.y1});
    return result;
}

template <typename Pred> std::vector<CanvasOp> select(const std::vector<CanvasOp> &ops, Pred pred)
{
    std::vector<CanvasOp> result;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(result), pred);
    return result;
}

inline std::vector<Shape> shapes_of(const std::vector<CanvasOp> &ops)
{
    std::vector<Shape> result;
    for (const CanvasOp &op : ops)
        result.push_back(shape(op));
    return result;
}

inline std::vector<Shape> shapes_of(const std::vector<CanvasOp> &ops, Kind kind)
{
    return shapes_of(select(ops, [kind](const CanvasOp &op) { return op.kind == kind; }));
}

// The first match is returned as a copy, which stays valid when the list is cleared or goes away;
// no match gives nullopt.
inline std::optional<CanvasOp> find_text(const std::vector<CanvasOp> &ops, const std::string &text)
{
    const auto it = std::find_if(ops.begin(), ops.end(), [&](const CanvasOp &op) {
        return op.kind == Kind::text && op.text == text;
    });
    return it == ops.end() ? std::nullopt : std::optional<CanvasOp>(*it);
}

// Only kind and coordinates are compared; pen and brush are left for the test to check on the
// returned operation.
inline std::optional<CanvasOp> find_shape(const std::vector<CanvasOp> &ops, const Shape &wanted)
{
    const auto it = std::find_if(ops.begin(), ops.end(),
                                 [&](const CanvasOp &op) { return shape(op) == wanted; });
    return it == ops.end() ? std::nullopt : std::optional<CanvasOp>(*it);
}

// Style and colour are recorded separately, so a matching colour says nothing about a fill unless
// the style is solid too.
inline bool on_solid(const CanvasOp &op, Color color)
{
    return op.brush_style == BrushStyle::solid && op.brush_color == color;
}

// The centre of a junction dot, from its ellipse (x - 2, y - 2)-(x + 3, y + 3).
struct Dot {
    int x, y;
    friend bool operator==(const Dot &, const Dot &) = default;
};

inline std::ostream &operator<<(std::ostream &out, const Dot &d)
{
    return out << "dot(" << d.x << ',' << d.y << ')';
}

inline bool is_dot(const CanvasOp &op)
{
    // From x - 2 to x + 3 is 5 pixels in each direction; ellipses of another size do not count as
    // junction dots.
    return op.kind == Kind::ellipse && op.x2 - op.x1 == 5 && op.y2 - op.y1 == 5;
}

inline std::vector<Dot> dots_of(const std::vector<CanvasOp> &ops)
{
    // An ellipse (668, 18)-(673, 23) becomes the dot (670, 20).
    std::vector<Dot> result;
    for (const CanvasOp &op : ops)
        if (is_dot(op))
            result.push_back({op.x1 + 2, op.y1 + 2});
    return result;
}

// Junction dot k = 1 ... 12 of the consumer with origin x0, written out independently
// of the drawing code.
inline Dot consumer_dot(int x0, int k)
{
    // Dots 1 to 6 lie on columns 20, 120 and 220, dots 7 to 12 on 20, 130 and 240. Only x moves
    // with the consumer: dot 11 at origin 650 is (780, 130). k is not checked and must stay within
    // 1 to 12.
    static constexpr int offsets[12][2] = {{20, 20},   {120, 60},  {220, 100}, {20, 180},
                                           {120, 180}, {220, 180}, {20, 20},   {130, 60},
                                           {240, 100}, {20, 130},  {130, 130}, {240, 130}};
    return {x0 + offsets[k - 1][0], offsets[k - 1][1]};
}

} // namespace kallistor::testing
