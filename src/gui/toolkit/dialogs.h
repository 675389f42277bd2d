#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kallistor {

// The answer to "save the changes first?".
enum class SaveChoice { save, discard, cancel };

// Asks whether the unsaved changes of `document` are saved before they would be lost
// (buttons "Speichern", "Verwerfen", "Abbrechen", each also by Alt and its underlined
// letter; Escape cancels).
SaveChoice ask_save_changes(QWidget *parent, const QString &document);

enum class FileDialogKind { open, save };

// Lets the user pick a file: an existing one to open, or a name to save under
// (`suggested` is the proposed path). `filter` is a Qt name filter. A name to save
// under that has no suffix gets `default_suffix` (without the dot) before the dialog
// asks whether an existing file is to be replaced, so the question names the file
// that will be written. An empty result means the user cancelled.
QString choose_file(QWidget *parent, FileDialogKind kind, const QString &caption,
                    const QString &suggested, const QString &filter,
                    const QString &default_suffix = {});

// Where the two go: the real dialogs unless hooks are installed. Tests install
// answers so that no dialog ever blocks them; the default suffix is added to the
// answer of a hook as the dialog would.
struct DialogHooks {
    std::function<SaveChoice(const QString &document)> ask_save_changes;
    std::function<QString(FileDialogKind kind, const QString &suggested, const QString &filter)>
        choose_file;
};

// Installs `installed` (empty members restore the dialogs) and returns the previous ones.
DialogHooks set_dialog_hooks(DialogHooks installed);

} // namespace kallistor
