/*
 * Translates between the stored language setting, the user's choice and the language in use, and
 * keeps Qt's own texts in step. A stored string passes through remembered_language and language_of
 * before its result can go to apply_language; remember_language only writes the setting and
 * switches nothing. apply_language and qt_speaks_german share one translator state, held in a
 * function-local static.
 */
#include "window/language_choice.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

namespace kallistor {

namespace {

// Qt's German texts, loaded on first use and installed while German is in use; the
// application owns the translator. Only the UI thread touches it.
struct QtTranslation {
    QPointer<QTranslator> translator;
    bool loaded = false;
    bool installed = false;
};

QtTranslation &qt_translation()
{
    static QtTranslation translation;
    return translation;
}

} // namespace

LanguageChoice remembered_language(const QSettings &settings)
{
    const QString value = settings.value(language_key).toString();
    // The comparison is exact: "DE" or "de_DE" counts as an unknown value.
    if (value == QLatin1String("de"))
        return LanguageChoice::german;
    if (value == QLatin1String("en"))
        return LanguageChoice::english;
    return LanguageChoice::system;
}

QString language_setting(LanguageChoice choice)
{
    switch (choice) {
    case LanguageChoice::german:
        return QStringLiteral("de");
    case LanguageChoice::english:
        return QStringLiteral("en");
    case LanguageChoice::system:
        break;
    }
    return QStringLiteral("system");
}

void remember_language(QSettings &settings, LanguageChoice choice)
{
    settings.setValue(language_key, language_setting(choice));
}

Language language_of(LanguageChoice choice)
{
    switch (choice) {
    case LanguageChoice::german:
        return Language::german;
    case LanguageChoice::english:
        return Language::english;
    case LanguageChoice::system:
        break;
    }
    return language_of_environment();
}

bool apply_language(Language language)
{
    const bool found = use_language(language);
    QtTranslation &qt = qt_translation();
    // Asks for the language really in use, not the one requested: if English cannot be had and the
    // texts stay German, Qt's must be German too.
    const bool german = language_in_use() == Language::german;
    if (german && !qt.translator) {
        qt.translator = new QTranslator(QCoreApplication::instance());
        // Tried once per translator: after a failed load `loaded` stays false, and later switches
        // to German install nothing.
        qt.loaded = qt.translator->load(QStringLiteral("qtbase_de"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    if (german && qt.loaded && !qt.installed)
        qt.installed = QCoreApplication::installTranslator(qt.translator);
    else if (!german && qt.installed) {
        QCoreApplication::removeTranslator(qt.translator);
        qt.installed = false;
    }
    return found;
}

bool qt_speaks_german()
{
    return qt_translation().installed;
}

} // namespace kallistor
