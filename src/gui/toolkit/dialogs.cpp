/*
 * Puts the question about unsaved changes and the choice of a file to the user, in modal Qt
 * dialogs or through functions installed in their place. Both questions look at one shared set of
 * hooks on each call, and a member left empty falls through to the real dialog, so one can be
 * replaced without the other. Whoever installs hooks gets the former set back and can reinstall it
 * afterwards.
 */
#include "toolkit/dialogs.h"

#include "language/language.h"
#include "toolkit/controls.h"

#include <QFileDialog>
#include <QFileInfo>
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
    // The set is replaced as a whole: a member empty in `installed` also clears the hook that was
    // there before.
    return std::exchange(hooks(), std::move(installed));
}

SaveChoice ask_save_changes(QWidget *parent, const QString &document)
{
    if (hooks().ask_save_changes)
        return hooks().ask_save_changes(document);

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kallistor"),
                    to_qstring(i18n("Die Schaltung „%1“ wurde geändert.")).arg(document),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(to_qstring(i18n("Sollen die Änderungen gespeichert werden?")));
    // Keeps a document name that contains markup, such as <b>, from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    // Each button by its letter with Alt as well (Alt+S, Alt+V, Alt+A).
    QPushButton *save = box.addButton(to_qstring(i18n("&Speichern")), QMessageBox::AcceptRole);
    QPushButton *discard =
        box.addButton(to_qstring(i18n("&Verwerfen")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(to_qstring(i18n("&Abbrechen")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::save;
    if (box.clickedButton() == discard)
        return SaveChoice::discard;
    // Escape counts as a click on `cancel`, and anything but the two buttons above ends here too,
    // so changes are discarded only on an explicit click.
    return SaveChoice::cancel;
}

QString choose_file(QWidget *parent, FileDialogKind kind, const QString &caption,
                    const QString &suggested, const QString &filter,
                    const QString &default_suffix)
{
    if (hooks().choose_file) {
        QString path = hooks().choose_file(kind, suggested, filter);
        // With the default suffix "json" the answer "x" becomes "x.json"; "x.txt" and an empty
        // answer (cancelled) stay as they are.
        if (kind == FileDialogKind::save && !path.isEmpty() && !default_suffix.isEmpty() &&
            QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + default_suffix;
        return path;
    }
    if (kind == FileDialogKind::open)
        return QFileDialog::getOpenFileName(parent, caption, suggested, filter);
    // The dialog adds the suffix itself before its question about replacing a file;
    // adding it afterwards would replace x.json unasked when the user typed x.
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

} // namespace kallistor
