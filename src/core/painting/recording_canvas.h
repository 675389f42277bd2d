#pragma once

#include "painting/canvas.h"

#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// One drawing operation with the canvas state it was drawn in.
struct CanvasOp {
    enum class Kind { rectangle, ellipse, line, text };
    Kind kind = Kind::text;
    int x1 = 0; // rectangle/ellipse: left, top, right, bottom; line: from, to;
    int y1 = 0; // text: position in x1, y1
    int x2 = 0;
    int y2 = 0;
    std::string text;
    Color pen_color;
    int pen_width = 1;
    Color brush_color;
    BrushStyle brush_style = BrushStyle::solid;
    std::string font_name;
};

// The operation `kind` at the given points, in the drawing state `canvas` is in.
[[nodiscard]] CanvasOp operation_in_state(const Canvas &canvas, CanvasOp::Kind kind, int x1, int y1,
                                          int x2, int y2, std::string_view text = {});

// A canvas that remembers what is drawn on it, for tests and for the headless
// calculator.
class RecordingCanvas final : public Canvas {
public:
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text_out(int x, int y, std::string_view text) override;

    [[nodiscard]] const std::vector<CanvasOp> &ops() const { return ops_; }
    // Only the text operations, in drawing order.
    [[nodiscard]] std::vector<CanvasOp> texts() const;
    void clear() { ops_.clear(); }

protected:
    void draw_line(int x1, int y1, int x2, int y2) override;

private:
    void record(CanvasOp::Kind kind, int x1, int y1, int x2, int y2, std::string_view text);
    std::vector<CanvasOp> ops_;
};

} // namespace kallistor
