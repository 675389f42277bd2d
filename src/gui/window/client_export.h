#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace kallistor {

class Canvas;
class TForm1;

// Renders the whole client area (picture and controls) onto the current page of
// `device`, a PDF writer or a printer set up for one landscape A4 page: scaled to fit
// above a footer line that names `footer` (the file) and today's date. Returns false
// when the device cannot be painted on.
bool paint_client_page(TForm1 &form, QPagedPaintDevice &device, const QString &footer);

// The client area rendered at `scale` times its size, sharp (the picture is painted
// afresh, not enlarged).
[[nodiscard]] QImage client_image(TForm1 &form, qreal scale);

// Exports write the whole file or nothing (write_file_atomically: made in memory,
// written to a temporary beside the file, synced and renamed over it; a link is
// written through, a device or FIFO refused). On failure they return false with a
// German text naming the file and the system's reason in `error`.
bool export_pdf(TForm1 &form, const QString &path, const QString &footer, QString &error);
bool export_png(TForm1 &form, const QString &path, QString &error);
// The diagram and the report from the core's SVG canvas, as kallistor-calc --svg,
// with the check boxes of the opened conductors that the window shows over them.
bool export_svg(const TForm1 &form, const QString &path, QString &error);
// The report as kallistor-calc prints it; `text` must be UTF-8.
bool write_text_file(const QString &path, const QByteArray &text, QString &error);

// A picture of the core's painters (phasor diagram, sweep plot) as PNG: `paint` draws
// it on a white width x height px canvas, smoothed as on screen, at twice the pixels
// so that it stays sharp when printed. Written as the exports above are.
bool export_png_picture(const QString &path, int width, int height,
                        const std::function<void(Canvas &)> &paint, QString &error);

// The save buttons of the phasor and study windows: asks for a file name, suggesting
// `base_name` with `suffix` in `folder` (the folder of the last file saved there,
// which it updates; the home folder at first), has `write` write the file and shows
// its failure. Nothing happens when the user cancels.
void save_with_dialog(QWidget *parent, QString &folder, const QString &caption,
                      const QString &base_name, const QString &suffix, const QString &filter,
                      const std::function<bool(const QString &path, QString &error)> &write);

} // namespace kallistor
