/*
 * Turns each drawing call into a CanvasOp and appends it to one list, so the list keeps drawing
 * order. The overrides only choose the kind and coordinates; record adds the canvas state by way
 * of operation_in_state.
 */
#include "painting/recording_canvas.h"

namespace kallistor {

CanvasOp operation_in_state(const Canvas &canvas, CanvasOp::Kind kind, int x1, int y1, int x2,
                            int y2, std::string_view text)
{
    // Positional, so the order must match CanvasOp's fields: swapped coordinates would still
    // compile. The text is copied, so the caller's buffer need not outlive the call.
    return {kind,
            x1,
            y1,
            x2,
            y2,
            std::string(text),
            canvas.pen_color(),
            canvas.pen_width(),
            canvas.brush_color(),
            canvas.brush_style(),
            canvas.font_name()};
}

void RecordingCanvas::record(CanvasOp::Kind kind, int x1, int y1, int x2, int y2,
                             std::string_view text)
{
    // State is captured per operation; a later pen or brush change leaves earlier entries as they
    // were.
    ops_.push_back(operation_in_state(*this, kind, x1, y1, x2, y2, text));
}

void RecordingCanvas::rectangle(int left, int top, int right, int bottom)
{
    record(CanvasOp::Kind::rectangle, left, top, right, bottom, {});
}

void RecordingCanvas::ellipse(int left, int top, int right, int bottom)
{
    record(CanvasOp::Kind::ellipse, left, top, right, bottom, {});
}

void RecordingCanvas::text_out(int x, int y, std::string_view text)
{
    record(CanvasOp::Kind::text, x, y, 0, 0, text);
}

void RecordingCanvas::draw_line(int x1, int y1, int x2, int y2)
{
    record(CanvasOp::Kind::line, x1, y1, x2, y2, {});
}

std::vector<CanvasOp> RecordingCanvas::texts() const
{
    // Holds copies, so the result stays valid after clear() or further drawing.
    std::vector<CanvasOp> result;
    for (const CanvasOp &op : ops_)
        if (op.kind == CanvasOp::Kind::text)
            result.push_back(op);
    return result;
}

} // namespace kallistor
