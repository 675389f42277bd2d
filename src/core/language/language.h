#pragma once

// The language a person reads. German is the program's own language: every text is
// written in German in the code, and that text is the key of its English translation
// in the message catalog (po/en.po, compiled to share/locale/en/LC_MESSAGES/kallistor.mo).
//
// Mark a text for translation where it is written:
//   i18n("Verbraucher A")                 translated where it is used
//   i18nc("Schaltfläche", "Übernehmen")   the same German text translated by its context
//   I18N_NOOP("Stern")                    in a table; pass the entry to i18n() where it is shown
// and put numbers and names in with fill_in(i18n("%1 ist zu klein"), {name}).
//
// The language is chosen once per process by the face (window or kallistor-calc) before
// any text is made, and may be changed by the window between user actions. Numbers,
// JSON keys and the circuit file never depend on it.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

enum class Language { german, english };

// The language of the environment, as gettext would read it: LC_ALL, then LC_MESSAGES,
// then LANG (LANGUAGE's first entry goes first when the locale is not C). German for a
// German locale and for none at all (C, POSIX, unset); English for every other.
Language language_of_environment();

// "de" / "en" (also "german", "english", "deutsch", in any case); nullopt otherwise.
std::optional<Language> language_named(std::string_view name);

// The language every i18n() call answers in. Setting English loads the catalog from
// the first folder of catalog_folders() that has it; without one, the texts stay German
// and the function answers false.
bool use_language(Language language);
Language language_in_use();

// Where English catalogs are looked for: beside the running program (a build tree:
// <dir>/locale), the install tree (<dir>/../share/locale) and the configured
// KALLISTOR_LOCALE_DIR. KALLISTOR_LOCALE_DIR in the environment goes first.
std::vector<std::string> catalog_folders();

// The text in the language in use. The German text itself when German is in use or
// the catalog has no translation. The pointer lives as long as the process.
const char *i18n(const char *german);
const char *i18nc(const char *context, const char *german);

// `pattern` with %1 ... %9 replaced by the arguments (a missing one stays as written).
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> arguments);

} // namespace kallistor

// A text in a table, marked for the catalog; translate it with i18n() where it is shown.
#define I18N_NOOP(text) text
#define I18NC_NOOP(context, text) text
