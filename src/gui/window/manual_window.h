#pragma once

class QWidget;

namespace kallistor {

// "Hilfe > Handbuch" (F1): the manual in the language in use, in a window of its own.
void show_manual(QWidget *parent);

// "Hilfe > Tastenkürzel": the keys of the window.
void show_shortcuts(QWidget *parent);

} // namespace kallistor
