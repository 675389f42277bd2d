/*
 * Checks how a language is chosen from the locale variables or from a name, how numbered
 * placeholders are filled, how a compiled catalog is read, and what i18n() answers after a switch.
 * The environment cases run inside an Environment guard, because the variables belong to the whole
 * process. The catalog tests build their bytes in memory with mo_file(), so they need no file on
 * disk; the last test loads the catalog of the build and switches back to German before it ends.
 */
#include "language/language.h"
#include "language/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using kallistor::Language;

// Sets the locale variables of one case and puts the old values back afterwards.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        // All four variables are cleared, including those a case does not name, so that the locale
        // of the machine running the tests cannot decide a case.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char *old = std::getenv(name);
            // The old value is copied into a string before unsetenv, because the pointer from
            // getenv need not stay valid once the environment changes.
            saved_.emplace_back(name,
                                old == nullptr ? std::nullopt : std::optional<std::string>(old));
            unsetenv(name);
        }
        for (const auto &[name, value] : values)
            setenv(name, value, 1);
    }
    ~Environment()
    {
        for (const auto &[name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    // A copy would put the old values back a second time, perhaps over those of a later guard.
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    // nullopt marks a variable that was not set; it is removed again at the end, since an empty
    // variable is not the same as a missing one. The names are string literals, so the bare
    // pointers stay valid.
    std::vector<std::pair<const char *, std::optional<std::string>>> saved_;
};

TEST(LanguageOfEnvironment, GermanWhereTheLocaleIsGermanOrNamesNoLanguage)
{
    struct Case {
        std::initializer_list<std::pair<const char *, const char *>> environment;
        Language expected;
    };
    // A locale that names a language other than German means English, as fr_FR does. LANGUAGE is a
    // list in order of preference: with LANG=en_US.UTF-8 and LANGUAGE=de:en the first entry
    // decides, hence German.
    const Case cases[] = {
        {{}, Language::german},
        {{{"LANG", "C"}}, Language::german},
        {{{"LANG", "POSIX"}}, Language::german},
        {{{"LANG", "C.UTF-8"}}, Language::german},
        {{{"LANG", "de_DE.UTF-8"}}, Language::german},
        {{{"LANG", "de_AT"}}, Language::german},
        {{{"LANG", "en_US.UTF-8"}}, Language::english},
        {{{"LANG", "fr_FR.UTF-8"}}, Language::english},
        // LC_ALL over LC_MESSAGES over LANG
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, Language::german},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "de_CH.UTF-8"}}, Language::german},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Language::german},
        // LANGUAGE counts only where a real locale is set, as in gettext
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:en"}}, Language::german},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, Language::english},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, Language::german},
    };
    for (const Case &c : cases) {
        // The guard lives for one pass of the loop, so the old values are back before the next
        // case saves and clears them.
        const Environment environment(c.environment);
        EXPECT_EQ(kallistor::language_of_environment(), c.expected)
            << (std::getenv("LANG") ? std::getenv("LANG") : "(no LANG)");
    }
}

TEST(LanguageNamed, KnowsTheShortAndLongNames)
{
    EXPECT_EQ(kallistor::language_named("de"), Language::german);
    EXPECT_EQ(kallistor::language_named("EN"), Language::english);
    EXPECT_EQ(kallistor::language_named("Deutsch"), Language::german);
    EXPECT_EQ(kallistor::language_named("english"), Language::english);
    // An unknown or empty name gives no language instead of a default, so a caller can tell it
    // from a real choice.
    EXPECT_EQ(kallistor::language_named("fr"), std::nullopt);
    EXPECT_EQ(kallistor::language_named(""), std::nullopt);
}

TEST(FillIn, ReplacesNumberedPlaceholdersInAnyOrder)
{
    EXPECT_EQ(kallistor::fill_in("%2 of %1", {"A", "B"}), "B of A");
    // A percent sign without a number stays as it is, and so does %3 when just one value is given.
    EXPECT_EQ(kallistor::fill_in("100 % of %1; %3 stays", {"x"}), "100 % of x; %3 stays");
    EXPECT_EQ(kallistor::fill_in("%1%1", {"ab"}), "abab");
}

// A catalog as msgfmt writes it: magic, revision, count, the two tables, no hash.
std::string mo_file(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string tables;
    std::string strings;
    // Seven words of 4 bytes. A table entry takes 8 bytes, a length and an offset. For the single
    // entry Stern/Star the tables start at 28 and 36 and the strings at 44; Stern and its zero
    // byte take 6, so Star lies at 50 and the file has 55 bytes.
    const std::size_t header = 28;
    const std::size_t table_bytes = entries.size() * 8;
    const std::size_t strings_start = header + 2 * table_bytes;
    std::string originals;
    std::string translations;
    // Writes the value in the byte order of the machine; in this format a reader recognizes the
    // order by the magic number.
    auto word = [](std::string &out, std::uint32_t value) {
        out.append(reinterpret_cast<const char *>(&value), 4);
    };
    for (int side = 0; side < 2; ++side) {
        for (const auto &entry : entries) {
            const std::string &text = side == 0 ? entry.first : entry.second;
            word(side == 0 ? originals : translations, static_cast<std::uint32_t>(text.size()));
            // The offset counts from the start of the file and must be taken before the text is
            // appended. The length leaves out the closing zero byte.
            word(side == 0 ? originals : translations,
                 static_cast<std::uint32_t>(strings_start + strings.size()));
            strings.append(text).push_back('\0');
        }
    }
    std::string file;
    word(file, 0x950412deU);
    word(file, 0);
    word(file, static_cast<std::uint32_t>(entries.size()));
    word(file, static_cast<std::uint32_t>(header));
    word(file, static_cast<std::uint32_t>(header + table_bytes));
    word(file, 0);
    word(file, 0);
    return file + originals + translations + strings;
}

TEST(MessageCatalog, FindsTranslationsWithAndWithoutContext)
{
    kallistor::MessageCatalog catalog;
    // The byte 4 separates a context from its text, so Stern can have two translations. The hex
    // escape ends at the S; a text beginning with a hex digit, such as A to F, would be swallowed
    // by it and need a split literal. The entries are not sorted as msgfmt would sort them.
    ASSERT_TRUE(catalog.read_bytes(mo_file(
        {{"", "Language: en\n"}, {"Stern", "Star"}, {"Spannung\x04Stern", "wye"}, {"Leer", ""}})));
    EXPECT_STREQ(catalog.find("Stern"), "Star");
    EXPECT_STREQ(catalog.find("Spannung\x04Stern"), "wye");
    EXPECT_EQ(catalog.find("Leer"), nullptr); // untranslated
    EXPECT_EQ(catalog.find(""), nullptr);     // the header is no text
    EXPECT_EQ(catalog.find("Dreieck"), nullptr);
}

TEST(MessageCatalog, RefusesWhatIsNoCatalog)
{
    kallistor::MessageCatalog catalog;
    const std::string good = mo_file({{"Stern", "Star"}});
    EXPECT_FALSE(catalog.read_bytes(""));
    // At 37 bytes this is longer than the header, so a test of the length alone would let it
    // through.
    EXPECT_FALSE(catalog.read_bytes("not a catalog at all, but long enough"));
    // The good file has 55 bytes. The cuts leave just the magic number, end inside the header,
    // inside the first table, inside the second table, and inside the last string.
    for (const std::size_t cut :
         {std::size_t{4}, std::size_t{20}, std::size_t{30}, std::size_t{40}, good.size() - 3})
        EXPECT_FALSE(catalog.read_bytes(std::string_view(good).substr(0, cut))) << cut;
    // A refused catalog leaves no entries behind, and the same object can still read a good one
    // afterwards.
    EXPECT_EQ(catalog.size(), 0U);
    EXPECT_TRUE(catalog.read_bytes(good));
}

// The catalog the build compiled is found beside the test programs, and switching
// language changes what i18n() answers; German is the text as written.
TEST(UseLanguage, EnglishComesFromTheBuiltCatalog)
{
    ASSERT_TRUE(kallistor::use_language(Language::english));
    EXPECT_EQ(kallistor::language_in_use(), Language::english);
    // A text the catalog does not hold comes back as written, also while English is in use.
    EXPECT_STREQ(kallistor::i18n("kein übersetzter Text"), "kein übersetzter Text");
    ASSERT_TRUE(kallistor::use_language(Language::german));
    EXPECT_STREQ(kallistor::i18n("Verbraucher A"), "Verbraucher A");
}

} // namespace
