/*
 * Turns a document held in memory into a tree of XmlElement values by recursive descent. One
 * cursor, at_, is shared by the parsing methods and only moves forward; each takes its piece of
 * grammar from there and leaves the cursor just behind it, so the order of calls is the grammar.
 * read() starts document(), which parses the root through element(), and that calls itself for
 * children. A mismatch ends in fail(), which throws, so no partial tree is returned.
 */
#pragma once

// A strict reader for the XML the SVG canvas writes: a declaration, elements with
// double-quoted attributes, character data and the five predefined entities plus
// character references. It refuses what is not well-formed (unbalanced or crossed
// tags, a second root, a raw '<' or '&', a repeated attribute, broken UTF-8), so a
// document it reads is one any XML parser reads.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::testing {

// Holds copies, so the tree may outlive the document it was read from. Text around children is
// joined and its position lost: <a>x<b/>y</a> gives the text "xy".
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; // the character data directly inside, entities resolved
    std::vector<XmlElement> children;

    // A missing attribute and one with an empty value both give an empty string; look in
    // attributes to tell them apart.
    [[nodiscard]] std::string attribute(const std::string &key) const
    {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
};

class XmlReader {
public:
    // The root element; throws std::runtime_error naming the offset of the fault.
    static XmlElement read(std::string_view document)
    {
        XmlReader reader(document);
        return reader.document();
    }

private:
    explicit XmlReader(std::string_view text) : text_(text) {}

    // The offset counts bytes and is where the cursor stands, which can be past the fault: a
    // crossed tag is reported behind its closing name.
    [[noreturn]] void fail(const std::string &what) const
    {
        throw std::runtime_error(what + " at offset " + std::to_string(at_));
    }

    // At the end of the text substr gives an empty view and this is false. A cursor beyond the end
    // would make substr throw, so at_ must never exceed the size.
    bool starts(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

    void skip_blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }

    void expect(std::string_view what)
    {
        if (!starts(what))
            fail("expected \"" + std::string(what) + '"');
        at_ += what.size();
    }

    static bool name_char(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == ':' || c == '.';
    }

    std::string name()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && name_char(text_[at_]))
            ++at_;
        // The empty-name test must come first: at the end of the text, text_[start] would read out
        // of range.
        if (at_ == start || (text_[start] >= '0' && text_[start] <= '9') || text_[start] == '-')
            fail("expected a name");
        return std::string(text_.substr(start, at_ - start));
    }

    // The lead byte tells the length and each further byte carries six bits: 0xb0, the degree
    // sign, becomes 0xc2 0xb0.
    static void append_utf8(std::string &out, std::uint32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }

    // Character data up to the next '<' (or the closing quote), entities resolved.
    std::string characters(char end)
    {
        std::string out;
        // A '<' also stops an attribute value; the caller then misses its closing quote and fails,
        // which is how a raw '<' is refused there. Running out of text is likewise left to the
        // caller to notice.
        while (at_ < text_.size() && text_[at_] != end && text_[at_] != '<') {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '&') {
                const std::size_t semicolon = text_.find(';', at_);
                if (semicolon == std::string_view::npos)
                    fail("unterminated entity");
                const std::string_view entity = text_.substr(at_ + 1, semicolon - at_ - 1);
                // "#x" is tested before "#", since a hexadecimal reference begins with both and
                // would otherwise go to the decimal branch.
                if (entity == "amp")
                    out += '&';
                else if (entity == "lt")
                    out += '<';
                else if (entity == "gt")
                    out += '>';
                else if (entity == "quot")
                    out += '"';
                else if (entity == "apos")
                    out += '\'';
                else if (entity.starts_with("#x"))
                    append_utf8(out, std::stoul(std::string(entity.substr(2)), nullptr, 16));
                else if (entity.starts_with('#'))
                    append_utf8(out, std::stoul(std::string(entity.substr(1))));
                else
                    fail("unknown entity &" + std::string(entity) + ';');
                // The resolved character is not scanned again, so "&amp;lt;" yields the text
                // "&lt;" and not "<".
                at_ = semicolon + 1;
                continue;
            }
            if (c < 0x20 && c != '\n' && c != '\t' && c != '\r')
                fail("control character");
            // The lead byte sets the sequence length. 0xc0 and 0xc1 could only start overlong
            // forms and 0xf5 upwards lies beyond Unicode, so these fail, as does a continuation
            // byte without a lead.
            std::size_t length = 1;
            if (c >= 0xf0 && c <= 0xf4)
                length = 4;
            else if (c >= 0xe0 && c <= 0xef)
                length = 3;
            else if (c >= 0xc2 && c <= 0xdf)
                length = 2;
            else if (c >= 0x80)
                fail("broken UTF-8");
            // Must precede the loop below, because indexing a string_view is not bounds-checked.
            if (at_ + length > text_.size())
                fail("broken UTF-8");
            for (std::size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(text_[at_ + k]) & 0xc0) != 0x80)
                    fail("broken UTF-8");
            out.append(text_.substr(at_, length));
            at_ += length;
        }
        return out;
    }

    XmlElement element()
    {
        expect("<");
        XmlElement e;
        e.name = name();
        while (true) {
            skip_blanks();
            if (starts("/>")) {
                at_ += 2;
                return e;
            }
            if (starts(">")) {
                ++at_;
                break;
            }
            std::string key = name();
            expect("=\"");
            std::string value = characters('"');
            expect("\"");
            // emplace keeps the first value and reports false for a key already present.
            if (!e.attributes.emplace(std::move(key), std::move(value)).second)
                fail("repeated attribute");
        }
        while (true) {
            e.text += characters('<');
            if (at_ >= text_.size())
                fail("unclosed <" + e.name + '>');
            // The cursor is on a '<' here, so it opens either this element's end tag or a child. A
            // child consumes its own end tag, so the next round continues with this element's
            // content.
            if (starts("</")) {
                at_ += 2;
                if (name() != e.name)
                    fail("crossed tags in <" + e.name + '>');
                skip_blanks();
                expect(">");
                return e;
            }
            e.children.push_back(element());
        }
    }

    XmlElement document()
    {
        // Accepted only at offset 0 and skipped without checking its content. After leading blanks
        // it would reach element(), where name() refuses the '?'; comments and a DOCTYPE fail the
        // same way on '!'.
        if (starts("<?xml")) {
            const std::size_t end = text_.find("?>", at_);
            if (end == std::string_view::npos)
                fail("unterminated declaration");
            at_ = end + 2;
        }
        skip_blanks();
        XmlElement root = element();
        skip_blanks();
        if (at_ != text_.size())
            fail("content after the root element");
        return root;
    }

    // Not owned: the caller's document must stay alive until read() returns.
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace kallistor::testing
