#include "Analysis/Snapshot/KickSnapshotCodec.h"

namespace Thudlantern
{
namespace
{
// Peak and bins without the leading count, which has been read by the time this size is compared.
constexpr int kPayloadBytes = (1 + kDisplayPoints) * (int) sizeof (float);
} // namespace

juce::String encodeKickSnapshot (const KickSpectrumFrame& frame)
{
    juce::MemoryOutputStream stream;
    stream.writeInt (kDisplayPoints);
    stream.writeFloat (frame.peak);
    for (float bin : frame.bins)
        stream.writeFloat (bin);

    return juce::Base64::toBase64 (stream.getData(), stream.getDataSize());
}

std::optional<KickSpectrumFrame> decodeKickSnapshot (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    if (! juce::Base64::convertFromBase64 (bytes, text))
        return std::nullopt;

    juce::MemoryInputStream stream (bytes.getData(), bytes.getDataSize(), false);
    if (stream.getNumBytesRemaining() < 4 || stream.readInt() != kDisplayPoints)
        return std::nullopt;

    if (stream.getNumBytesRemaining() < kPayloadBytes)
        return std::nullopt;

    KickSpectrumFrame frame {};
    frame.peak = stream.readFloat();
    for (float& bin : frame.bins)
        bin = stream.readFloat();

    // One Inf, NaN or huge value would scale every later kick curve by it, and be saved again with
    // the project; such a snapshot was never ours.
    frame.valid = true;
    if (! holdsPlausibleValues (frame))
        return std::nullopt;
    return frame;
}
} // namespace Thudlantern
