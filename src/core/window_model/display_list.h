#pragma once

#include "painting/canvas.h"
#include "painting/recording_canvas.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// What the window's canvas shows, as the drawing that made it: the operations in the
// order they were painted, but for those a later filled rectangle paints over whole,
// and the drawing state the canvas was left in. Replayed in order on a white canvas
// of the window's size, it gives the canvas's pixels exactly: a report painted over
// another keeps what the new one leaves unpainted, because those operations stay.
// Operations are shared between lists, so that a list kept for each step of the undo
// history costs only what that step painted.
struct DisplayList {
    std::vector<std::shared_ptr<const CanvasOp>> ops;
    Color pen_color = colors::black;
    int pen_width = 1;
    Color brush_color = colors::white;
    BrushStyle brush_style = BrushStyle::solid;
    std::string font_name = "Arial";
    // Which drawing of its canvas the list shows: an equal count means the canvas has
    // not drawn since.
    std::uint64_t generation = 0;

    // The same drawing and drawing state, whatever the generations.
    friend bool operator==(const DisplayList &a, const DisplayList &b);
    // Bytes of the operations not shared with `other` (all when null), with the list's
    // own pointers.
    [[nodiscard]] std::size_t own_bytes(const DisplayList *other = nullptr) const;
};

// Paints one recorded operation on `canvas` in the drawing state it was recorded in.
void replay(const CanvasOp &op, Canvas &canvas);

// A canvas that paints on `target` and keeps what it painted as a display list. The
// target is only painted through it (or cleared to white before a restore).
class DisplayListCanvas final : public Canvas {
public:
    explicit DisplayListCanvas(Canvas &target) : target_(target) {}

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text_out(int x, int y, std::string_view text) override;

    // What the canvas shows now. Drops the operations painted over since the last
    // call; an operation equal to one of `earlier` (painted again the same) shares it.
    [[nodiscard]] DisplayList list(const DisplayList *earlier = nullptr) const;
    // Paints `list` on the target, which the caller has cleared to white, and goes on
    // from it in its drawing state.
    void restore(const DisplayList &list);

protected:
    void draw_line(int x1, int y1, int x2, int y2) override;

private:
    void add(CanvasOp op);
    // Drops every operation that a later filled rectangle covers whole.
    void drop_covered() const;

    Canvas &target_;
    // Dropping what is painted over changes nothing the canvas shows.
    mutable std::vector<std::shared_ptr<const CanvasOp>> ops_;
    // Operations from here on may cover earlier ones (filled rectangles added since
    // the last drop_covered).
    mutable std::size_t unchecked_from_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace kallistor
