/*
 * Records painting operations on their way to a target canvas, so that the picture can be
 * compared, measured and painted again later. The drawing overrides all go through add, which
 * paints on the target with replay and stores the same operation; restore paints a whole list with
 * replay too. list first drops what is hidden, then takes over the pointers of equal operations
 * from an earlier list, and own_bytes recognises sharing by those pointers. The order of ops_ is
 * the painting order, and both hiding and replaying depend on it.
 */
#include "window_model/display_list.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kallistor {

namespace {

// Compares just what replay passes to a canvas. A field that replay starts to use must be compared
// here too, or list would share operations that paint differently.
bool same_op(const CanvasOp &a, const CanvasOp &b)
{
    return a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.text == b.text && a.pen_color == b.pen_color && a.pen_width == b.pen_width &&
           a.brush_color == b.brush_color && a.brush_style == b.brush_style &&
           a.font_name == b.font_name;
}

// The font name is left out of the hash: operations differing only in it collide, and same_op
// tells them apart in list. Equal operations still hash equal, which is what the lookup needs.
std::size_t op_hash(const CanvasOp &op)
{
    std::size_t h = std::hash<std::string>{}(op.text);
    for (const int v : {static_cast<int>(op.kind), op.x1, op.y1, op.x2, op.y2, op.pen_width})
        h = h * 1000003U ^ static_cast<std::size_t>(v);
    for (const Color c : {op.pen_color, op.brush_color})
        h = h * 1000003U ^ (static_cast<std::size_t>(c.r) << 16U | c.g << 8U | c.b);
    return h * 1000003U ^ static_cast<std::size_t>(op.brush_style);
}

// A rectangle of pixels, right and bottom exclusive.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] bool contains(const Area &other) const
    {
        return other.left >= left && other.top >= top && other.right <= right &&
               other.bottom <= bottom;
    }
};

// Every pixel an operation may touch, generously: a line's pen, a text's glyphs at
// the canvas's 11-pixel fonts (no character is wider than 12 pixels, and a UTF-8
// byte count is at least the character count), an outline's pen around a shape.
Area reach(const CanvasOp &op)
{
    // A pen width below 1 counts as 1, so the margin around a shape is at least two pixels.
    const int pen = std::max(op.pen_width, 1);
    if (op.kind == CanvasOp::Kind::text) {
        // The cap keeps the product at 1,200,000 or less, well inside an int.
        const int width = static_cast<int>(std::min<std::size_t>(op.text.size(), 100000)) * 12;
        // Two bytes of text at (10, 20) give a width of 24, so the area runs from 6 to 38 across;
        // with 11-pixel fonts it runs from 16 to 46 down.
        return {op.x1 - 4, op.y1 - 4, op.x1 + width + 4, op.y1 + 2 * canvas_font_pixels + 4};
    }
    int left = op.x1;
    int top = op.y1;
    int right = op.x2;
    int bottom = op.y2;
    order_corners(left, top, right, bottom);
    // A line from (10, 10) to (50, 10) with pen width 1 reaches from 8 to 52 across and from 8 to
    // 12 down.
    return {left - pen - 1, top - pen - 1, right + pen + 1, bottom + pen + 1};
}

// The pixels a filled rectangle surely paints over: its inside, a pixel in from each
// edge; none for any other operation.
std::optional<Area> covered(const CanvasOp &op)
{
    // Only a solid brush hides what lies below; with another style the older operations must stay
    // in the list.
    if (op.kind != CanvasOp::Kind::rectangle || op.brush_style != BrushStyle::solid)
        return std::nullopt;
    int left = op.x1;
    int top = op.y1;
    int right = op.x2;
    int bottom = op.y2;
    order_corners(left, top, right, bottom);
    // With a side of 2, taking a pixel off each edge leaves nothing; 3 is the smallest side with
    // an inside.
    if (right - left < 3 || bottom - top < 3)
        return std::nullopt;
    return Area{left + 1, top + 1, right - 1, bottom - 1};
}

} // namespace

bool operator==(const DisplayList &a, const DisplayList &b)
{
    // Shared operations are settled by their pointers, so lists with much in common compare
    // quickly; the fields are read only for distinct objects.
    const auto same = [](const auto &x, const auto &y) { return x == y || same_op(*x, *y); };
    return std::ranges::equal(a.ops, b.ops, same) && a.pen_color == b.pen_color &&
           a.pen_width == b.pen_width && a.brush_color == b.brush_color &&
           a.brush_style == b.brush_style && a.font_name == b.font_name;
}

std::size_t DisplayList::own_bytes(const DisplayList *other) const
{
    std::unordered_set<const CanvasOp *> shared;
    if (other)
        for (const auto &op : other->ops)
            shared.insert(op.get());
    // sizeof does not evaluate front(), so an empty list is fine here.
    std::size_t bytes = ops.capacity() * sizeof(ops.front());
    for (const auto &op : ops)
        if (!shared.contains(op.get()))
            bytes += sizeof(CanvasOp) + op->text.capacity() + op->font_name.capacity();
    return bytes;
}

// Sets the whole drawing state before painting, so the result does not depend on what the canvas
// painted before. The canvas is left in the operation's state.
void replay(const CanvasOp &op, Canvas &canvas)
{
    canvas.set_pen_color(op.pen_color);
    canvas.set_pen_width(op.pen_width);
    canvas.set_brush_color(op.brush_color);
    canvas.set_brush_style(op.brush_style);
    canvas.set_font_name(op.font_name);
    switch (op.kind) {
    case CanvasOp::Kind::rectangle:
        canvas.rectangle(op.x1, op.y1, op.x2, op.y2);
        break;
    case CanvasOp::Kind::ellipse:
        canvas.ellipse(op.x1, op.y1, op.x2, op.y2);
        break;
    case CanvasOp::Kind::line:
        canvas.move_to(op.x1, op.y1);
        canvas.line_to(op.x2, op.y2);
        break;
    case CanvasOp::Kind::text:
        canvas.text_out(op.x1, op.y1, op.text);
        break;
    }
}

// Paints from the stored operation, so the target and the list get the same values. The generation
// counts drawing only: changing a pen or brush alone does not raise it.
void DisplayListCanvas::add(CanvasOp op)
{
    auto shared = std::make_shared<const CanvasOp>(std::move(op));
    replay(*shared, target_);
    ops_.push_back(std::move(shared));
    ++generation_;
}

void DisplayListCanvas::rectangle(int left, int top, int right, int bottom)
{
    add(operation_in_state(*this, CanvasOp::Kind::rectangle, left, top, right, bottom));
}

void DisplayListCanvas::ellipse(int left, int top, int right, int bottom)
{
    add(operation_in_state(*this, CanvasOp::Kind::ellipse, left, top, right, bottom));
}

void DisplayListCanvas::text_out(int x, int y, std::string_view text)
{
    // A text has only a starting point; neither replay nor reach reads the second corner of a text
    // operation.
    add(operation_in_state(*this, CanvasOp::Kind::text, x, y, 0, 0, text));
}

void DisplayListCanvas::draw_line(int x1, int y1, int x2, int y2)
{
    // Both ends are stored, so a line can be replayed without the lines before it, even when those
    // have been dropped.
    add(operation_in_state(*this, CanvasOp::Kind::line, x1, y1, x2, y2));
}

void DisplayListCanvas::drop_covered() const
{
    // The areas of the filled rectangles added since the last look, each with its
    // place in the list: an operation before it that it covers whole is dropped.
    std::vector<std::pair<std::size_t, Area>> covers;
    // Rectangles before unchecked_from_ have already dropped what they hide, and whatever was
    // added since lies on top of them, so only the new ones need a look.
    for (std::size_t k = unchecked_from_; k < ops_.size(); ++k)
        if (const std::optional<Area> area = covered(*ops_[k]))
            covers.emplace_back(k, *area);
    unchecked_from_ = ops_.size();
    if (covers.empty())
        return;
    std::vector<std::shared_ptr<const CanvasOp>> kept;
    kept.reserve(ops_.size());
    for (std::size_t k = 0; k < ops_.size(); ++k) {
        const Area touched = reach(*ops_[k]);
        // A cover hides only operations with a smaller index: a rectangle at 5 can drop a text at
        // 2, but not one at 7. As reach errs on the large side and covered on the small side, a
        // doubtful operation is kept.
        const bool hidden = std::ranges::any_of(covers, [&](const auto &cover) {
            return cover.first > k && cover.second.contains(touched);
        });
        if (!hidden)
            kept.push_back(std::move(ops_[k]));
    }
    ops_ = std::move(kept);
    // Dropping shifts the indexes, so the mark is set again to the end of the shorter list.
    unchecked_from_ = ops_.size();
}

DisplayList DisplayListCanvas::list(const DisplayList *earlier) const
{
    drop_covered();
    if (earlier) {
        // A picture painted again is mostly the same operations: share them.
        std::unordered_map<std::size_t, std::vector<const std::shared_ptr<const CanvasOp> *>> known;
        for (const auto &op : earlier->ops)
            known[op_hash(*op)].push_back(&op);
        for (auto &op : ops_) {
            const auto found = known.find(op_hash(*op));
            if (found == known.end())
                continue;
            // Equal hashes do not prove equal operations, so same_op decides; one that already
            // shares its pointer needs no exchange.
            for (const std::shared_ptr<const CanvasOp> *same : found->second)
                if (*same != op && same_op(**same, *op)) {
                    // The exchange is made in ops_ itself, so the canvas lets go of its own copy
                    // and later lists share the earlier operation too.
                    op = *same;
                    break;
                }
        }
    }
    return {ops_, pen_color(), pen_width(), brush_color(), brush_style(), font_name(), generation_};
}

void DisplayListCanvas::restore(const DisplayList &list)
{
    // Replays straight on the target instead of through add, which would create new operations and
    // lose the sharing with the list.
    for (const auto &op : list.ops)
        replay(*op, target_);
    ops_ = list.ops;
    unchecked_from_ = ops_.size();
    // replay changed only the target's state. These calls set the state of this canvas, which the
    // next operation will record.
    set_pen_color(list.pen_color);
    set_pen_width(list.pen_width);
    set_brush_color(list.brush_color);
    set_brush_style(list.brush_style);
    set_font_name(list.font_name);
    // Counts on instead of taking over the list's generation, so that the count from before the
    // restore cannot stand for the restored picture.
    ++generation_;
}

} // namespace kallistor
