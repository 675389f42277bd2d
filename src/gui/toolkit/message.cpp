/*
 * Delivers a message to the installed hook or, without one, to a modal message box. The hook
 * receives the text untouched; line ends are converted only on the way into the box. The box
 * blocks its caller until it is closed, while with a hook the call lasts as long as the hook does.
 */
#include "toolkit/message.h"

#include "language/language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <utility>

namespace kallistor {

namespace {

// The one place the dialog can be redirected; only the UI thread touches it.
MessageHook &message_hook()
{
    static MessageHook hook;
    return hook;
}

} // namespace

MessageHook set_message_hook(MessageHook hook)
{
    return std::exchange(message_hook(), std::move(hook));
}

void show_message(MessageKind kind, std::string_view text)
{
    if (const MessageHook &hook = message_hook())
        hook(kind, text);
    else
        show_message_box(kind, text);
}

void mark_ok_button(QMessageBox &box)
{
    // A box without a standard OK button is left as it is.
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(QString::fromUtf8(i18n("&OK")));
}

void show_message_box(MessageKind kind, std::string_view text)
{
    QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pair goes first: replacing single carriage returns before it would turn "\r\n" into
    // "\n\n", an extra blank line.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool error = kind == MessageKind::error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromUtf8(error ? i18n("Fehler") : i18n("Informationen")), body,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    mark_ok_button(box);
    box.exec();
}

} // namespace kallistor
