#include "window/client_export.h"

#include "files/file_io.h"
#include "language/language.h"
#include "painting/svg_canvas.h"
#include "painting/window_picture.h"
#include "toolkit/dialogs.h"
#include "toolkit/message.h"
#include "toolkit/qt_canvas.h"
#include "window/form1.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QPdfWriter>

#include <memory>

namespace kallistor {

namespace {

// Room below the client area for the footer, in points of the page.
constexpr qreal footer_points = 14;

// Pictures are made in memory first, so that the file is written in one checked
// piece or left as it was.
bool write_whole(const QString &path, const QByteArray &bytes, QString &error)
{
    std::string text;
    if (write_file_atomically(QFile::encodeName(path).toStdString(),
                              std::string_view(bytes.constData(), bytes.size()), text))
        return true;
    error = QString::fromStdString(text);
    return false;
}

// A field with the keyboard focus shows the typing in progress: its selection, its
// text cursor and the focus frame. A picture of the window shows the circuit, so over
// such a field it paints a copy of it made for the moment and never focused. The
// field itself keeps its focus, selection and undo steps untouched: taking the focus
// away would commit it, and a changed selection would be the user's no more.
class UnfocusedField {
public:
    explicit UnfocusedField(const QWidget &client)
    {
        const auto *field = qobject_cast<const QLineEdit *>(QApplication::focusWidget());
        if (field == nullptr || !client.isAncestorOf(field) || !field->isVisibleTo(&client))
            return;
        // Without a parent: the copy joins no tab order, layout or accessible tree of
        // the window, and it is never shown.
        copy_ = std::make_unique<QLineEdit>();
        copy_->setAttribute(Qt::WA_DontShowOnScreen);
        copy_->setPalette(field->palette());
        copy_->setFont(field->font());
        copy_->setLayoutDirection(field->layoutDirection());
        copy_->setFrame(field->hasFrame());
        copy_->setTextMargins(field->textMargins());
        copy_->setAlignment(field->alignment());
        copy_->setEchoMode(field->echoMode());
        copy_->setReadOnly(field->isReadOnly());
        copy_->setText(field->text());
        // The same part of a long text in view.
        copy_->setCursorPosition(field->cursorPosition());
        copy_->resize(field->size());
        at_ = field->mapTo(&client, QPoint(0, 0));
    }

    // Paints the copy over the field, in the client's coordinates of `painter`.
    void paint_over(QPainter &painter) const
    {
        if (copy_)
            copy_->render(&painter, at_, QRegion(),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }

private:
    std::unique_ptr<QLineEdit> copy_;
    QPoint at_;
};

} // namespace

bool paint_client_page(TForm1 &form, QPagedPaintDevice &device, const QString &footer)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter works in device pixels; a point is resolution / 72 of them.
    const QRect page = painter.viewport();
    const qreal point = device.logicalDpiY() / 72.0;
    const qreal footer_height = footer_points * point;
    const qreal scale = std::min(page.width() / qreal(form.width()),
                                 (page.height() - footer_height) / qreal(form.height()));

    // Widgets render themselves onto a printer through a bitmap; recorded first as a
    // picture, they reach it as vector drawing and searchable text, as on a PDF page.
    QPicture client;
    QPainter recorder(&client);
    form.render_client(recorder);
    UnfocusedField(form).paint_over(recorder);
    recorder.end();
    // A picture plays back scaled from its resolution to the device's.
    const qreal playback_x = qreal(client.logicalDpiX()) / device.logicalDpiX();
    const qreal playback_y = qreal(client.logicalDpiY()) / device.logicalDpiY();
    painter.save();
    painter.scale(scale * playback_x, scale * playback_y);
    painter.drawPicture(0, 0, client);
    painter.restore();

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The footer right below the picture, the file's name left, the date right.
    const QRectF line(0, form.height() * scale, form.width() * scale, footer_height);
    const QString date = QLocale(QLocale::German).toString(QDate::currentDate(), "dd.MM.yyyy");
    painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, footer);
    painter.drawText(line, Qt::AlignRight | Qt::AlignBottom, date);
    return painter.end();
}

QImage client_image(TForm1 &form, qreal scale)
{
    QImage image(form.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    form.render_client(painter);
    UnfocusedField(form).paint_over(painter);
    painter.end();
    return image;
}

bool export_pdf(TForm1 &form, const QString &path, const QString &footer, QString &error)
{
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Kallistor"));
        writer.setTitle(footer);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        if (!paint_client_page(form, writer, footer)) {
            error = QString::fromUtf8(i18n("Die PDF-Datei konnte nicht erzeugt werden."));
            return false;
        }
    }
    return write_whole(path, document, error);
}

bool export_png(TForm1 &form, const QString &path, QString &error)
{
    QByteArray image;
    QBuffer buffer(&image);
    buffer.open(QIODevice::WriteOnly);
    if (!client_image(form, 2).save(&buffer, "PNG")) {
        error = QString::fromUtf8(i18n("Das PNG-Bild konnte nicht erzeugt werden."));
        return false;
    }
    return write_whole(path, image, error);
}

bool export_svg(const TForm1 &form, const QString &path, QString &error)
{
    SvgCanvas canvas(form.width(), form.height());
    form.paint_picture(canvas);
    // The picture lies beneath the window's controls; of those only the check boxes
    // of the opened conductors stand in the diagram, and the picture needs them.
    paint_opened_check_boxes(form.circuit().opened, canvas);
    const std::string document = canvas.document();
    return write_text_file(path, QByteArray::fromStdString(document), error);
}

bool write_text_file(const QString &path, const QByteArray &text, QString &error)
{
    return write_whole(path, text, error);
}

bool export_png_picture(const QString &path, int width, int height,
                        const std::function<void(Canvas &)> &paint, QString &error)
{
    constexpr qreal scale = 2;
    QImage image(QSize(width, height) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Smoothed as on screen: slanted arrows and curves are the rule in these pictures.
        painter.setRenderHint(QPainter::Antialiasing, true);
        QtCanvas canvas(painter);
        paint(canvas);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = QString::fromUtf8(i18n("Das PNG-Bild konnte nicht erzeugt werden."));
        return false;
    }
    return write_whole(path, bytes, error);
}

void save_with_dialog(QWidget *parent, QString &folder, const QString &caption,
                      const QString &base_name, const QString &suffix, const QString &filter,
                      const std::function<bool(const QString &path, QString &error)> &write)
{
    const QString start = folder.isEmpty() ? QDir::homePath() : folder;
    const QString path = choose_file(parent, FileDialogKind::save, caption,
                                     QDir(start).filePath(base_name + QLatin1Char('.') + suffix),
                                     filter, suffix);
    if (path.isEmpty())
        return;
    folder = QFileInfo(path).absolutePath();
    QString error;
    if (!write(path, error))
        show_message(MessageKind::error, error.toStdString());
}

} // namespace kallistor
