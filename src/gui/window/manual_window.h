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
// comes to the front, in the language in use by then; Escape closes it. Returns the
// window.
QWidget *show_manual(QWidget *parent);

// "Hilfe > Tastenkürzel": the keys of every window of the program, in a small dialog
// of its own (object name "shortcuts_dialog") that does not block the window. Returns
// the dialog (none without a parent).
QWidget *show_shortcuts(QWidget *parent);

// Set to true on a menu entry of the main window whose keys work in every window of
// the program; the list of keys says so.
inline constexpr char every_window_property[] = "kallistor_every_window";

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

// Every key of `window` and of the windows it opens: first the shortcuts of its
// actions (each menu entry named by its menu path, e.g. "Datei > Speichern"), with a
// line for those that work in every window, then the keys of the controls (the
// parameter study's slider and plot among them) and of mnemonics, in the language in
// use.
[[nodiscard]] std::vector<ShortcutRow> shortcut_rows(const QWidget &window);

} // namespace kallistor
