#pragma once

#include "painting/canvas.h"

#include <QFont>
#include <QImage>

#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kallistor {

// The window canvas: everything drawn stays in an image of the client area until
// something paints over it; the window's paint event only shows that image. The
// image holds device pixels (logical size times the device pixel ratio), so drawing
// stays sharp on high-density screens while coordinates remain client pixels.
class QtCanvas final : public Canvas {
public:
    QtCanvas(int width, int height, qreal device_pixel_ratio);
    // Paints through `target` (a PDF page, a printer, a larger image) instead of an
    // image of its own, in client pixels as `target` maps them; texts are drawn as
    // text, so that a PDF can be searched. image() and pixel() are meaningless then.
    explicit QtCanvas(QPainter &target);

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text_out(int x, int y, std::string_view text) override;

    // Draws texts with QPainter's general text drawing instead of the glyph table:
    // the plain reference the table is tested and measured against.
    void set_plain_text(bool plain) { plain_text_ = plain; }

    // The picture so far; ends the painting pass that is open, if any.
    [[nodiscard]] const QImage &image() const;
    // Paints the whole picture white, as the canvas starts.
    void clear();
    // The colour at client pixel (x, y).
    [[nodiscard]] Color pixel(int x, int y) const;
    // The Qt font a canvas font name stands for ("Arial", "courier_new", ...).
    [[nodiscard]] static QFont font_for(const std::string &name);

    // Called with the client rectangle each drawing operation touched.
    std::function<void(const QRect &)> on_change;

protected:
    void draw_line(int x1, int y1, int x2, int y2) override;

private:
    // The painter of the current pass over the image: opening a painter per
    // operation costs more than the operation itself, so one stays open until the
    // picture is looked at.
    QPainter &painter();
    void set_up(QPainter &painter, bool with_brush);
    void changed(const QRect &area) const;

    // The font of the current font name with its metrics and, per character, its
    // glyph and advance: texts are set glyph by glyph from this table, without the
    // shaping of a general text layout (the texts are short runs of Latin letters,
    // digits and signs; like the window text of old, nothing is kerned).
    struct FontCache {
        std::string name;
        QFont font;
        QFontMetrics metrics;
        QRawFont raw;
        // The font unkerned, as the table sets it, and its unrounded metrics: what
        // the plain text drawing uses to match the table pixel for pixel.
        QFont plain;
        QFontMetricsF plain_metrics;
        std::unordered_map<char16_t, std::pair<quint32, qreal>> glyphs;
    };
    const FontCache &current_font();
    // Glyphs and pen positions of `text` from x, or false when the font lacks one of
    // its characters (then the general text layout finds a substitute).
    bool lay_out(FontCache &font, const QString &text, qreal x, qreal baseline,
                 QList<quint32> &glyphs, QList<QPointF> &positions, qreal &width);
    // Sets the pen and brush of the painter when they differ from what it has.
    void apply_pen(QPainter &painter, Color color, int width);
    void apply_brush(QPainter &painter, bool solid, Color color);

    mutable QImage image_;
    mutable std::unique_ptr<QPainter> painter_;
    QPainter *target_ = nullptr;
    // What the open painter has been given, so that unchanged pens and brushes are
    // not set again (setting them costs as much as drawing a short line).
    struct PainterState {
        Color pen_color;
        int pen_width = -1;
        bool brush_solid = false;
        Color brush_color;
        bool brush_known = false;
    };
    mutable PainterState applied_;
    std::optional<FontCache> font_cache_;
    bool plain_text_ = false;
};

} // namespace kallistor
