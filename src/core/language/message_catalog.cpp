/*
 * Parses a compiled gettext catalog into a hash map from German key to translation. read loads the
 * file within a size limit and passes its bytes to read_bytes, which checks every offset through
 * MoReader before use. Either call discards the former entries first, and a failure leaves the
 * catalog empty.
 */
#include "language/message_catalog.h"

#include "files/file_io.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace kallistor {

namespace {

constexpr std::uint32_t mo_magic = 0x950412deU;
// The same four bytes in reverse order: what a file written in the other byte order shows when
// read unswapped.
constexpr std::uint32_t mo_magic_swapped = 0xde120495U;

class MoReader {
public:
    explicit MoReader(std::string_view bytes) : bytes_(bytes) {}

    bool swapped = false;

    std::optional<std::uint32_t> word(std::size_t offset) const
    {
        // The offset is compared first because the subtraction would wrap round for an offset past
        // the end.
        if (offset > bytes_.size() || bytes_.size() - offset < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_.data() + offset, 4);
        return swapped ? __builtin_bswap32(value) : value;
    }

    // The string described by the table entry at `offset` (length, then position).
    std::optional<std::string_view> string(std::size_t offset) const
    {
        const auto length = word(offset);
        const auto position = word(offset + 4);
        if (!length || !position || *position > bytes_.size() ||
            bytes_.size() - *position < std::size_t{*length})
            return std::nullopt;
        return bytes_.substr(*position, *length);
    }

private:
    std::string_view bytes_;
};

} // namespace

bool MessageCatalog::read(const std::string &path)
{
    translations_.clear();
    const FileRead file = read_regular_file(path, 16U * 1024U * 1024U);
    return file.outcome == FileRead::Outcome::read && read_bytes(file.bytes);
}

bool MessageCatalog::read_bytes(std::string_view bytes)
{
    translations_.clear();
    MoReader reader(bytes);
    const auto magic = reader.word(0);
    if (!magic || (*magic != mo_magic && *magic != mo_magic_swapped))
        return false;
    // Must be set before any further word is read, as it decides the byte order of the counts,
    // offsets and lengths below.
    reader.swapped = *magic == mo_magic_swapped;
    const auto count = reader.word(8);
    const auto originals = reader.word(12);
    const auto translated = reader.word(16);
    if (!count || !originals || !translated)
        return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto key = reader.string(std::size_t{*originals} + 8U * i);
        const auto text = reader.string(std::size_t{*translated} + 8U * i);
        if (!key || !text) {
            // One bad entry rejects the whole file, so find never answers from half a catalog.
            translations_.clear();
            return false;
        }
        // For a duplicate key emplace keeps the first translation.
        if (!key->empty() && !text->empty()) // "" is the catalog's header
            translations_.emplace(std::string(*key), std::string(*text));
    }
    return true;
}

const char *MessageCatalog::find(std::string_view key) const
{
    // The transparent hash lets the view be looked up without building a string. The pointer
    // returned holds until the next read or read_bytes.
    const auto found = translations_.find(key);
    return found == translations_.end() ? nullptr : found->second.c_str();
}

} // namespace kallistor
