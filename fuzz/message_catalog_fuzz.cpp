// The message catalog reader on any bytes, and on a well-formed catalog made from them:
// any bytes are read or refused, never read past; a refused catalog is empty. A
// catalog written from the input's pairs (in either byte order, as msgfmt may write it
// on another machine) reads back with every translation as written and no other.

#include "fuzz_check.h"

#include "language/message_catalog.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A .mo file of `entries` (with the header entry "" first, as msgfmt sorts it), its
// words in the machine's order or swapped.
std::string mo_file(const std::map<std::string, std::string> &entries, bool swapped)
{
    std::vector<std::pair<std::string, std::string>> all{{"", "Content-Type: text/plain\n"}};
    all.insert(all.end(), entries.begin(), entries.end());
    const auto count = static_cast<std::uint32_t>(all.size());
    std::string out;
    const auto word = [&](std::uint32_t value) {
        if (swapped)
            value = __builtin_bswap32(value);
        out.append(reinterpret_cast<const char *>(&value), 4);
    };
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t position = translations + 8 * count;
    word(0x950412deU);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0); // no hash table
    word(position);
    std::string strings;
    std::vector<std::uint32_t> table;
    for (const bool translated : {false, true}) {
        for (const auto &[key, text] : all) {
            const std::string &string = translated ? text : key;
            word(static_cast<std::uint32_t>(string.size()));
            word(position);
            strings += string;
            strings += '\0';
            position += static_cast<std::uint32_t>(string.size() + 1);
        }
    }
    return out + strings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    kallistor::MessageCatalog catalog;
    if (!catalog.read_bytes(bytes))
        FUZZ_CHECK(catalog.size() == 0);
    FUZZ_CHECK(catalog.size() <= size / 8);
    (void)catalog.find(bytes.substr(0, 16));

    // Pairs "key\0text\0..." of the input; a repeated key keeps its first text, and an
    // empty key or text is no translation.
    std::map<std::string, std::string> entries;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t key_end = rest.find('\0');
        const std::string_view key = rest.substr(0, key_end);
        rest.remove_prefix(key_end == std::string_view::npos ? rest.size() : key_end + 1);
        const std::size_t text_end = rest.find('\0');
        const std::string_view text = rest.substr(0, text_end);
        rest.remove_prefix(text_end == std::string_view::npos ? rest.size() : text_end + 1);
        if (!key.empty() && !text.empty())
            entries.emplace(key, text);
    }
    for (const bool swapped : {false, true}) {
        kallistor::MessageCatalog written;
        FUZZ_CHECK(written.read_bytes(mo_file(entries, swapped)));
        FUZZ_CHECK(written.size() == entries.size());
        for (const auto &[key, text] : entries) {
            const char *found = written.find(key);
            FUZZ_CHECK(found != nullptr && found == text);
        }
        FUZZ_CHECK(written.find("") == nullptr);
    }
    return 0;
}
