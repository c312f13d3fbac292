// Reading a saved chunk that may come from anywhere: a damaged project, a hand-edited preset.
#include "Processor/StateChunk.h"

#include "Processor/ParameterIds.h"
#include "Quillforge/Runtime/Text/PlainXml.h"

namespace Thudlantern
{
namespace keys = StateKeys;

namespace
{
// A host that lost the end of our chunk must not load a half state: the text's length has to fit
// the data, and the text must parse whole.
std::unique_ptr<juce::XmlElement> readCompleteChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};
    const auto textLength = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0 || textLength + 8 > (juce::int64) sizeInBytes)
        return {};

    return Quillforge::parsePlainXml (juce::addBytesToPointer (data, 8), (size_t) textLength, kMaximumOpenElementDepth);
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
