#include "toolkit/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace kallistor {

namespace {

// Only the UI thread touches the hooks.
DialogHooks &hooks()
{
    static DialogHooks current;
    return current;
}

} // namespace

DialogHooks set_dialog_hooks(DialogHooks installed)
{
    return std::exchange(hooks(), std::move(installed));
}

SaveChoice ask_save_changes(QWidget *parent, const QString &document)
{
    if (hooks().ask_save_changes)
        return hooks().ask_save_changes(document);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kallistor"),
                    QStringLiteral("Die Schaltung „%1“ wurde geändert.").arg(document),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Sollen die Änderungen gespeichert werden?"));
    box.setTextFormat(Qt::PlainText);
    QPushButton *save = box.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Verwerfen"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::save;
    if (box.clickedButton() == discard)
        return SaveChoice::discard;
    return SaveChoice::cancel;
}

QString choose_file(QWidget *parent, FileDialogKind kind, const QString &caption,
                    const QString &suggested, const QString &filter)
{
    if (hooks().choose_file)
        return hooks().choose_file(kind, suggested, filter);
    if (kind == FileDialogKind::open)
        return QFileDialog::getOpenFileName(parent, caption, suggested, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

} // namespace kallistor
