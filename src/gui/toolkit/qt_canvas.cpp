/*
 * Draws shapes and text with QPainter, either into an image the canvas owns or onto a painter
 * handed in. Drawing calls fetch the painter, bring its pen and brush up to date against a record
 * of what was last applied, draw, and report the touched area through on_change if that is set.
 * For the owned image the painter is opened by the first drawing call and closed whenever the
 * picture is read or cleared. Text in the owned image is placed glyph by glyph from a cached font,
 * with Qt's own text drawing as the fallback.
 */
#include "toolkit/qt_canvas.h"

#include <QGlyphRun>
#include <QPen>

#include <QtMath>

#include <algorithm>

namespace kallistor {

namespace {

QColor to_qcolor(Color color)
{
    return {color.r, color.g, color.b};
}

} // namespace

QtCanvas::QtCanvas(int width, int height, qreal device_pixel_ratio)
    : image_(QSize(qRound(width * device_pixel_ratio), qRound(height * device_pixel_ratio)),
             QImage::Format_RGB32)
{
    // Drawing code keeps using logical units: a canvas 100 wide at ratio 1.5 has 150 pixels, yet
    // is still addressed from 0 to 99.
    image_.setDevicePixelRatio(device_pixel_ratio);
    image_.fill(Qt::white);
}

// The painter is borrowed, not owned, so it must stay alive and active for as long as this canvas
// draws.
QtCanvas::QtCanvas(QPainter &target) : target_(&target), plain_text_(true)
{
    target.setRenderHint(QPainter::Antialiasing, false);
}

QFont QtCanvas::font_for(const std::string &name)
{
    QFont font;
    if (name == "courier_new" || name == "Courier New") {
        font.setFamily(QStringLiteral("Liberation Mono"));
        font.setStyleHint(QFont::Monospace);
    } else if (name == "Arial") {
        font.setFamily(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamily(QString::fromStdString(name));
    }
    // A size in pixels, not points, keeps the text height independent of the screen's resolution
    // setting.
    font.setPixelSize(canvas_font_pixels);
    return font;
}

QPainter &QtCanvas::painter()
{
    if (target_)
        return *target_;
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        // A new painter starts with Qt's default pen and brush; with the old record kept,
        // apply_pen and apply_brush would skip settings it still needs.
        applied_ = {};
    }
    return *painter_;
}

const QImage &QtCanvas::image() const
{
    // Ends the painting before the image is handed out; the next drawing call opens a new painter.
    painter_.reset();
    return image_;
}

void QtCanvas::clear()
{
    painter_.reset();
    image_.fill(Qt::white);
    if (on_change)
        on_change(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()));
}

const QtCanvas::FontCache &QtCanvas::current_font()
{
    // Only the latest font is kept: another name replaces the entry together with its glyph table,
    // so references into the entry last only until the name changes.
    if (!font_cache_ || font_cache_->name != font_name()) {
        const QFont font = font_for(font_name());
        QFont plain = font;
        // Without kerning a character's advance does not depend on its neighbours, as in the glyph
        // table.
        plain.setKerning(false);
        font_cache_.emplace(FontCache{font_name(),
                                      font,
                                      QFontMetrics(font),
                                      QRawFont::fromFont(font),
                                      plain,
                                      QFontMetricsF(plain),
                                      {}});
    }
    return *font_cache_;
}

Color QtCanvas::pixel(int x, int y) const
{
    const QImage &picture = image();
    const qreal ratio = picture.devicePixelRatio();
    // Samples the middle of the logical pixel: at ratio 2, x = 3 covers device pixels 6 and 7 and
    // gives 3 * 2 + 1 = 7; at ratio 1 the 3.5 is cut to 3.
    const QColor c = picture.pixelColor(static_cast<int>(x * ratio + ratio / 2),
                                        static_cast<int>(y * ratio + ratio / 2));
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// Pens are geometric and centred on the pixel centres of the outline, so a width of
// 1 (or the thinnest, 0) covers exactly the outline pixels at any pixel ratio.
void QtCanvas::apply_pen(QPainter &painter, Color color, int width)
{
    width = std::max(width, 1);
    // Skipping is right only while nothing else changes the painter's pen between calls; the same
    // holds for the brush.
    if (applied_.pen_width == width && applied_.pen_color == color)
        return;
    QPen pen(to_qcolor(color));
    pen.setWidthF(width);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    painter.setPen(pen);
    applied_.pen_color = color;
    applied_.pen_width = width;
}

void QtCanvas::apply_brush(QPainter &painter, bool solid, Color color)
{
    // Without a fill the colour does not matter, so a change of colour alone sets nothing.
    if (applied_.brush_known && applied_.brush_solid == solid &&
        (!solid || applied_.brush_color == color))
        return;
    if (solid)
        painter.setBrush(to_qcolor(color));
    else
        painter.setBrush(Qt::NoBrush);
    applied_.brush_known = true;
    applied_.brush_solid = solid;
    applied_.brush_color = color;
}

void QtCanvas::set_up(QPainter &painter, bool with_brush)
{
    apply_pen(painter, pen_color(), pen_width());
    apply_brush(painter, with_brush && brush_style() == BrushStyle::solid, brush_color());
}

void QtCanvas::changed(const QRect &area) const
{
    // The outline of a wide pen reaches beyond the shape, so the area grows by the pen width plus
    // one on each side: 4 for a pen of 3.
    if (on_change)
        on_change(
            area.adjusted(-pen_width() - 1, -pen_width() - 1, pen_width() + 1, pen_width() + 1));
}

// Corners may come in any order, as the window canvas the drawing code was written
// for puts them in order itself.
void QtCanvas::rectangle(int left, int top, int right, int bottom)
{
    order_corners(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    QPainter &painter = this->painter();
    // No brush here, because the fill is done separately below and drawRect must add the outline
    // only.
    set_up(painter, false);
    if (brush_style() == BrushStyle::solid)
        painter.fillRect(QRect(left, top, right - left, bottom - top), to_qcolor(brush_color()));
    // Right and bottom are exclusive: for corners 0 and 10 the outline runs from 0.5 to 9.5, which
    // a pen of 1 turns into pixels 0 to 9.
    painter.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    changed(QRect(left, top, right - left, bottom - top));
}

void QtCanvas::ellipse(int left, int top, int right, int bottom)
{
    order_corners(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    QPainter &painter = this->painter();
    set_up(painter, true);
    painter.drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    changed(QRect(left, top, right - left, bottom - top));
}

void QtCanvas::draw_line(int x1, int y1, int x2, int y2)
{
    QPainter &painter = this->painter();
    set_up(painter, false);
    painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    // A QRect made from two points includes both, so a horizontal line still reports a height of
    // 1.
    changed(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                  QPoint(std::max(x1, x2), std::max(y1, y2))));
}

// Places one glyph per UTF-16 unit, looking up index and advance once per character and font. On
// false the lists may be partly filled and `width` is not set, so the caller must ignore them and
// draw the text another way.
bool QtCanvas::lay_out(FontCache &font, const QString &text, qreal x, qreal baseline,
                       QList<quint32> &glyphs, QList<QPointF> &positions, qreal &width)
{
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    qreal pen_x = x;
    for (const QChar c : text) {
        auto found = font.glyphs.find(c.unicode());
        if (found == font.glyphs.end()) {
            // Half of a surrogate pair has no glyph of its own.
            if (c.isSurrogate())
                return false;
            const QList<quint32> index = font.raw.glyphIndexesForString(QString(c));
            // Index 0 is the font's missing glyph; giving up lets Qt's text drawing find a
            // substitute font.
            if (index.size() != 1 || index.front() == 0)
                return false;
            const QList<QPointF> advance = font.raw.advancesForGlyphIndexes(index);
            found = font.glyphs.emplace(c.unicode(), std::pair{index.front(), advance.front().x()})
                        .first;
        }
        glyphs.append(found->second.first);
        positions.append(QPointF(pen_x, baseline));
        // Advances add up unrounded: at 7.2 each, three characters start at x, x + 7.2 and x +
        // 14.4, and the width is 21.6, which text_out rounds up to 22.
        pen_x += found->second.second;
    }
    width = pen_x - x;
    return true;
}

void QtCanvas::text_out(int x, int y, std::string_view text)
{
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    current_font();
    // Taken from the cache itself, since current_font returns it const and lay_out adds glyphs to
    // it.
    FontCache &font = *font_cache_;
    QPainter &painter = this->painter();
    // `y` is the top of the text box, while Qt places text by its baseline.
    const int baseline = y + font.metrics.ascent();

    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal advance = 0;
    const bool laid_out = !plain_text_ && font.raw.isValid() &&
                          lay_out(font, string, x, baseline, glyphs, positions, advance);
    // The plain drawing measures its box as the table does, by the unrounded advance.
    const int width = laid_out      ? qCeil(advance)
                      : plain_text_ ? qCeil(font.plain_metrics.horizontalAdvance(string))
                                    : font.metrics.horizontalAdvance(string);
    const QRect box(x, y, width, font.metrics.height());
    if (brush_style() == BrushStyle::solid)
        painter.fillRect(box, to_qcolor(brush_color()));
    // Text is black whatever pen colour is set; going through apply_pen records this, so the next
    // shape gets its own pen back.
    apply_pen(painter, colors::black, 1);
    if (laid_out) {
        QGlyphRun run;
        run.setRawFont(font.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    } else {
        painter.setFont(plain_text_ ? font.plain : font.font);
        painter.drawText(QPoint(x, baseline), string);
    }
    changed(box);
}

} // namespace kallistor
