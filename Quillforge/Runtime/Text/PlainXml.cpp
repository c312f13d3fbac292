#include "Quillforge/Runtime/Text/PlainXml.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

namespace Quillforge
{
namespace
{
// The framework's UTF-8 reading trusts the bytes: a damaged lead byte makes it step over the end of
// the text. What we write is UTF-8 without a zero byte, so only such text is read.
bool isCleanUtf8 (const juce::uint8* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];
        const size_t extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : 4;
        if (lead == 0 || extra > 3 || i + extra >= size)
            return false;
        if (extra > 0 && (lead < 0xc2 || lead > 0xf4))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += 1 + extra;
    }
    return true;
}

// The framework's XML reader recurses once per element, so a small text of deeply nested elements
// overflows the stack and takes the host down; the caller's depth bound refuses it before parsing.
//
// Counting tags is only safe if the count sees the elements the reader will see, and the reader
// forgives a lot: it leaves a tag at a stray character and reads the rest as text, skips comments,
// swallows a character after a broken escape, expands entities a document type defines (and
// never returns from a processing instruction that follows text). So the scan accepts only the
// plain XML we write (a declaration, elements, attributes in quotes, text, the five named escapes
// and numeric ones) and refuses everything else unread.
class PlainXmlScan
{
public:
    PlainXmlScan (const juce::uint8* t, size_t n) : text (t), size (n) {}

    // True when the text is plain XML whose elements nest no deeper than `limit`.
    bool isPlainWithin (int limit)
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            at = find ("?>", at + 5);
            if (at >= size)
                return false;
            at += 2;
        }
        skipSpace();
        if (peek() != '<')
            return false;

        int depth = 0;
        do
        {
            if (peek() == '<')
            {
                if (peek (1) == '/')
                {
                    at += 2;
                    if (! name())
                        return false;
                    skipSpace();
                    if (peek() != '>')
                        return false;
                    ++at;
                    --depth;
                }
                else
                {
                    ++at;
                    bool opens = false;
                    if (! tag (opens))
                        return false;
                    if (opens && ++depth > limit)
                        return false;
                }
            }
            else if (peek() == '&')
            {
                if (! escape())
                    return false;
            }
            else if (at < size)
            {
                ++at;
            }
            else
            {
                return false; // an element is not closed
            }
        } while (depth > 0);
        // The reader stops after the outermost element; what follows is never parsed.
        return true;
    }

private:
    juce::uint8 peek (size_t ahead = 0) const { return at + ahead < size ? text[at + ahead] : 0; }

    bool startsWith (std::string_view prefix) const
    {
        return at + prefix.size() <= size && std::memcmp (text + at, prefix.data(), prefix.size()) == 0;
    }

    size_t find (std::string_view what, size_t from) const
    {
        for (auto i = from; i + what.size() <= size; ++i)
            if (std::memcmp (text + i, what.data(), what.size()) == 0)
                return i;
        return size;
    }

    static bool isSpace (juce::uint8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameChar (juce::uint8 c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipSpace()
    {
        while (isSpace (peek()))
            ++at;
    }

    bool name()
    {
        const auto start = at;
        while (isNameChar (peek()))
            ++at;
        return at > start;
    }

    // After '<': a name, attributes, then '>' (opens) or '/>'.
    bool tag (bool& opens)
    {
        if (! name())
            return false;
        for (;;)
        {
            const bool spaced = isSpace (peek());
            skipSpace();
            if (peek() == '>')
            {
                ++at;
                opens = true;
                return true;
            }
            if (peek() == '/' && peek (1) == '>')
            {
                at += 2;
                return true;
            }
            if (! spaced || ! name())
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++at;
            skipSpace();
            const auto quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            for (++at; peek() != quote;)
            {
                if (peek() == '<' || at >= size)
                    return false;
                if (peek() != '&')
                    ++at;
                else if (! escape())
                    return false;
            }
            ++at;
        }
    }

    // At '&': one of the escapes the reader decodes without reading past its ';'.
    bool escape()
    {
        ++at;
        for (std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWith (named))
            {
                at += named.size();
                return true;
            }
        if (peek() != '#')
            return false;
        ++at;
        const bool hex = peek() == 'x' || peek() == 'X';
        if (hex)
            ++at;
        const auto start = at;
        while (hex ? std::isxdigit (peek()) != 0 : std::isdigit (peek()) != 0)
            ++at;
        const auto digits = at - start;
        if (digits == 0 || digits > (hex ? 8u : 12u) || peek() != ';')
            return false;
        ++at;
        return true;
    }

    const juce::uint8* text;
    size_t size;
    size_t at = 0;
};

} // namespace

std::unique_ptr<juce::XmlElement> parsePlainXml (const void* text, size_t size, int maximumDepth)
{
    const auto* bytes = static_cast<const juce::uint8*> (text);
    if (bytes == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return {};
    if (! isCleanUtf8 (bytes, size) || ! PlainXmlScan (bytes, size).isPlainWithin (maximumDepth))
        return {};
    // The parser forgives a missing closing tag and returns what it read; only text that parses
    // without error is taken, so a cut file never passes for a whole one.
    juce::XmlDocument document (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size));
    auto xml = document.getDocumentElement();
    if (! document.getLastParseError().isEmpty())
        return {};
    return xml;
}
} // namespace Quillforge
