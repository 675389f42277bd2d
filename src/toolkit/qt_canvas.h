#pragma once

#include "toolkit/canvas.h"

#include <QFont>
#include <QImage>

#include <functional>

class QPainter;

namespace kallistor {

// The window canvas: everything drawn stays in an image of the client area until
// something paints over it; the window's paint event only shows that image. The
// image holds device pixels (logical size times the device pixel ratio), so drawing
// stays sharp on high-density screens while coordinates remain client pixels.
class QtCanvas final : public Canvas {
public:
    QtCanvas(int width, int height, qreal device_pixel_ratio);

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text_out(int x, int y, std::string_view text) override;

    [[nodiscard]] const QImage &image() const { return image_; }
    // The colour at client pixel (x, y).
    [[nodiscard]] Color pixel(int x, int y) const;
    // The Qt font a canvas font name stands for ("Arial", "courier_new", ...).
    [[nodiscard]] static QFont font_for(const std::string &name);

    // Called with the client rectangle each drawing operation touched.
    std::function<void(const QRect &)> on_change;

protected:
    void draw_line(int x1, int y1, int x2, int y2) override;

private:
    void set_up(QPainter &painter, bool with_brush) const;
    void changed(const QRect &area) const;

    QImage image_;
};

} // namespace kallistor
