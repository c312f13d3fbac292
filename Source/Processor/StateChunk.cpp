// Reading a saved chunk that may come from anywhere: a damaged project, a hand-edited preset.
#include "Processor/StateChunk.h"

#include "Processor/ParameterIds.h"

#include <cstring>
#include <string_view>

namespace Thudlantern
{
namespace keys = StateKeys;

namespace
{
// The framework's UTF-8 reading trusts the bytes: a damaged lead byte makes it step over the end of
// the text. Our chunks are written as UTF-8 without a zero byte, so only such text is read.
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

// The framework's XML reader never returns from a document in which a processing instruction is
// followed by text inside an element, so a damaged project would hang the host. Our chunks hold
// no instruction past the leading declaration; data that does is not ours and is never parsed.
bool hasInstructionPastDeclaration (const juce::String& text)
{
    auto from = 0;
    const auto declaration = text.indexOf ("<?xml");
    if (declaration >= 0 && text.substring (0, declaration).trim().isEmpty())
    {
        const auto end = text.indexOf (declaration, "?>");
        if (end < 0)
            return true;
        from = end + 2;
    }
    return text.indexOf (from, "<?") >= 0;
}

// The framework's XML reader recurses once per element, so a small chunk of deeply nested elements
// overflows the stack and takes the host down. Ours nest three deep (the state, a slot, a
// parameter); anything much deeper is not ours and is refused by a flat scan before parsing.
constexpr int kMaximumElementDepth = 16;

bool nestsDeeperThan (const juce::uint8* text, size_t size, int limit)
{
    auto startsWith = [text, size] (size_t at, std::string_view prefix)
    { return at + prefix.size() <= size && std::memcmp (text + at, prefix.data(), prefix.size()) == 0; };
    auto skipPast = [text, size] (size_t from, std::string_view terminator)
    {
        for (auto at = from; at + terminator.size() <= size; ++at)
            if (std::memcmp (text + at, terminator.data(), terminator.size()) == 0)
                return at + terminator.size();
        return size;
    };

    int depth = 0;
    for (size_t i = 0; i < size;)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith (i, "<!--"))
            i = skipPast (i + 4, "-->");
        else if (startsWith (i, "<![CDATA["))
            i = skipPast (i + 9, "]]>");
        else if (startsWith (i, "<?"))
            i = skipPast (i + 2, "?>");
        else if (startsWith (i, "<!"))
            i = skipPast (i + 2, ">");
        else if (startsWith (i, "</"))
        {
            --depth;
            i = skipPast (i + 2, ">");
        }
        else
        {
            // An opening tag; quoted attribute values may hold '>' or '/'.
            auto at = i + 1;
            char quote = 0;
            for (; at < size; ++at)
            {
                const auto c = (char) text[at];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (at >= size || text[at - 1] != '/')
                if (++depth > limit)
                    return true;
            i = at + 1;
        }
    }
    return false;
}

// The framework's reader takes whatever part of a cut chunk parses, and its parser forgives a
// missing closing tag; a host that lost the end of our chunk would then load a half state.
// Only a chunk that is complete and parses without error is taken.
std::unique_ptr<juce::XmlElement> readCompleteChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};
    const auto textLength = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0 || textLength + 8 > (juce::int64) sizeInBytes)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data) + 8;
    if (! isCleanUtf8 (bytes, (size_t) textLength) || nestsDeeperThan (bytes, (size_t) textLength, kMaximumElementDepth))
        return {};
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) textLength);
    if (hasInstructionPastDeclaration (text))
        return {};
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (! document.getLastParseError().isEmpty())
        return {};
    return xml;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes)
{
    auto xml = readCompleteChunk (data, sizeInBytes);
    if (xml == nullptr)
        return {};
    if (xml->hasTagName (keys::presetSlotA) || xml->hasTagName (keys::presetSlotB))
        xml->setTagName (keys::parameterTreeType);
    if (! xml->hasTagName (keys::parameterTreeType))
        return {};
    return xml;
}
} // namespace Thudlantern
