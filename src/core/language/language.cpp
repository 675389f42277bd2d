/*
 * Picks the language of the texts a person reads and looks up their English form. The catalog and
 * the current language are shared by the whole process: use_language fills the first, then sets
 * the second, and i18n and i18nc read both. The German text is the lookup key and also the answer
 * when no translation is found. fill_in puts values into the text afterwards.
 */
#include "language/language.h"

#include "language/message_catalog.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kallistor {

namespace {

// The one catalog of the process. It is filled before the first English text is asked
// for and not changed afterwards, so any thread may read it.
MessageCatalog &english_catalog()
{
    static MessageCatalog catalog;
    return catalog;
}

std::atomic<Language> current_language{Language::german};

std::string lower(std::string_view text)
{
    std::string result(text);
    // tolower is undefined for negative values other than EOF, and bytes of a UTF-8 letter are
    // negative where char is signed; hence the unsigned char.
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// An empty variable counts as unset, so an empty LC_ALL falls through to LC_MESSAGES.
const char *environment(const char *name)
{
    const char *value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read at start
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// "de_DE.UTF-8" -> "de"; "C.UTF-8" -> "c".
std::string language_code(std::string_view locale)
{
    const std::size_t end = locale.find_first_of("_.@:");
    return lower(locale.substr(0, end));
}

bool is_c_locale(std::string_view code)
{
    return code == "c" || code == "posix";
}

} // namespace

Language language_of_environment()
{
    const char *locale = environment("LC_ALL");
    if (locale == nullptr)
        locale = environment("LC_MESSAGES");
    if (locale == nullptr)
        locale = environment("LANG");
    // No locale at all is treated as C, and both end in German before LANGUAGE is looked at. With
    // LANG=de_DE.UTF-8 and LANGUAGE=fr:en the code is "de", but the first entry "fr" decides and
    // the answer is English.
    const std::string code = locale == nullptr ? "c" : language_code(locale);
    if (is_c_locale(code))
        return Language::german; // the program's own language where the locale names none
    // gettext lets LANGUAGE (a priority list such as "fr:en") override a real locale.
    if (const char *priority = environment("LANGUAGE"))
        return language_code(priority) == "de" ? Language::german : Language::english;
    return code == "de" ? Language::german : Language::english;
}

std::optional<Language> language_named(std::string_view name)
{
    const std::string word = lower(name);
    if (word == "de" || word == "german" || word == "deutsch")
        return Language::german;
    if (word == "en" || word == "english" || word == "englisch")
        return Language::english;
    return std::nullopt;
}

std::vector<std::string> catalog_folders()
{
    std::vector<std::string> folders;
    if (const char *folder = environment("KALLISTOR_LOCALE_DIR"))
        folders.emplace_back(folder);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // For a program /opt/k/bin/app these are /opt/k/bin/locale and /opt/k/share/locale; if the
        // link cannot be read, both are left out.
        folders.push_back((program.parent_path() / "locale").string());
        folders.push_back((program.parent_path().parent_path() / "share" / "locale").string());
    }
#ifdef KALLISTOR_INSTALLED_LOCALE_DIR
    folders.emplace_back(KALLISTOR_INSTALLED_LOCALE_DIR);
#endif
    return folders;
}

bool use_language(Language language)
{
    if (language == Language::english && english_catalog().size() == 0) {
        // The search stops at the first folder whose catalog reads well; a failed read leaves the
        // catalog empty for the next. Once it has entries it is not read again, which keeps the
        // pointers handed out by i18n valid.
        const bool found = std::ranges::any_of(catalog_folders(), [](const std::string &folder) {
            return english_catalog().read(folder + "/en/LC_MESSAGES/kallistor.mo");
        });
        if (!found)
            return false;
    }
    // Set last, so that a failed load leaves the former language in use.
    current_language.store(language);
    return true;
}

Language language_in_use()
{
    return current_language.load();
}

const char *i18n(const char *german)
{
    if (current_language.load(std::memory_order_relaxed) == Language::german)
        return german;
    const char *translated = english_catalog().find(german);
    return translated == nullptr ? german : translated;
}

const char *i18nc(const char *context, const char *german)
{
    if (current_language.load(std::memory_order_relaxed) == Language::german)
        return german;
    thread_local std::string key;
    // The buffer is reused by each call on this thread. That is harmless to callers, since the
    // result points into the catalog or is the German text, never into the key.
    key.assign(context).append(1, '\x04').append(german);
    const char *translated = english_catalog().find(key);
    return translated == nullptr ? german : translated;
}

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    std::string result;
    result.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Only a placeholder with a matching argument is replaced: with two arguments "%3" stays
        // as written, and "%10" is "%1" followed by a 0. Inserted text is not scanned again, so a
        // name containing "%2" survives.
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < arguments.size()) {
            result.append(*(arguments.begin() + (next - '1')));
            ++i;
        } else {
            result.push_back(pattern[i]);
        }
    }
    return result;
}

} // namespace kallistor
