#pragma once

#include "language/language.h"

#include <QString>
#include <QStringList>

#include <vector>

class QTextDocument;
class QWidget;

namespace kallistor {

// "Hilfe > Handbuch" (F1): the manual in the language in use, in a window of its own
// (object name "manual_window") beside `parent`'s window. Shown again, the one window
// comes to the front, in the language in use by then; Escape closes it.
void show_manual(QWidget *parent);

// "Hilfe > Tastenkürzel": the keys of the window, in a small dialog of its own
// (object name "shortcuts_dialog") that does not block the window.
void show_shortcuts(QWidget *parent);

// The manual's text (Markdown) in `language`, as the program carries it.
[[nodiscard]] QString manual_text(Language language);

// Gives every heading of `document` an anchor named as the headings' links are
// written in the manual (and as a Markdown viewer names them): lower case, blanks
// as hyphens, other punctuation left out, "-1", "-2" ... after a repeated name.
void name_headings(QTextDocument &document);

// One line of the list of keys: the keys in the desktop's notation, and what they do.
struct ShortcutRow {
    QString keys;
    QString action;
};

// Every key of `window`: first the shortcuts of its actions (each menu entry named
// by its menu path, e.g. "Datei > Speichern"), then the keys of the controls, in the
// language in use.
[[nodiscard]] std::vector<ShortcutRow> shortcut_rows(const QWidget &window);

} // namespace kallistor
