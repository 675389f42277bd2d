#pragma once

// A compiled gettext catalog (.mo, as msgfmt writes it) held in memory. Looking up
// allocates nothing; a catalog is read once and then only read from.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kallistor {

class MessageCatalog {
public:
    // Reads `path`; false (and an empty catalog) when the file is missing or is not a
    // well-formed .mo file. Entries with an empty translation are left out (msgfmt
    // keeps them only for fuzzy or untranslated messages with --use-fuzzy).
    bool read(const std::string &path);
    bool read_bytes(std::string_view bytes);

    // The translation of `key`, or nullptr. A key with a context is
    // "context\x04text", as gettext stores it.
    const char *find(std::string_view key) const;
    std::size_t size() const { return translations_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> translations_;
};

} // namespace kallistor
