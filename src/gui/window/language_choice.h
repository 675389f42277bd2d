#pragma once

#include "language/language.h"

#include <QString>

class QSettings;

namespace kallistor {

// The language the user chose in "Ansicht > Sprache", remembered in the settings under
// `language` as "de", "en" or "system". "system" (also the default, and what an
// unknown value counts as) follows the environment's locale.
enum class LanguageChoice { german, english, system };

inline const QString language_key = QStringLiteral("language");

[[nodiscard]] LanguageChoice remembered_language(const QSettings &settings);
void remember_language(QSettings &settings, LanguageChoice choice);
[[nodiscard]] QString language_setting(LanguageChoice choice); // "de", "en", "system"

// The language a choice stands for here and now.
[[nodiscard]] Language language_of(LanguageChoice choice);

// Makes `language` the one every text of the program is shown in, Qt's own dialogs
// (files, printing, the buttons of message boxes) included: they get Qt's German
// translation under German and speak their own English otherwise. Needs the
// application. False when English was asked for but its catalog is missing: the
// texts stay German then.
bool apply_language(Language language);

// Whether Qt's German translation is installed in the application.
[[nodiscard]] bool qt_speaks_german();

} // namespace kallistor
