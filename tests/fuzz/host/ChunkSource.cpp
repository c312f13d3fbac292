/*
 * Hands out the state chunks that a simulated host loads: ones remembered from earlier saves, or
 * damaged versions of them. A damaged chunk starts from a saved one picked by the salt, and a
 * generator seeded from that salt decides the rest, so the same salt over the same remembered
 * chunks gives the same bytes. The remembered chunks are shared between threads under the lock;
 * the baseline and the corpus are fixed once construction ends and are read without it.
 */
#include "fuzz/host/ChunkSource.h"

#include "Analysis/Snapshot/KickSnapshotCodec.h"
#include "Processor/ParameterIds.h"
#include "fuzz/host/FuzzRandom.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace Thudlantern::HostFuzz
{
namespace keys = StateKeys;

namespace
{
constexpr std::size_t kRecentChunks = 32;
constexpr int kHeaderBytes = 8; // the binary XML's magic number and text length

// The numbers are what callers pass as the kind: the order must match the names in damageName, and
// the count kDamageKinds.
enum Damage
{
    truncated,
    bitFlips,
    bitFlipsInTheText, // the length field kept true, so the XML reader sees the damage
    fromTheCorpus,
    hugeSnapshot,
    notAChunk,
    valuesOutOfRange
};

// Works on its own copy, so the source stays intact. Bytes before `from` are left alone.
juce::MemoryBlock flipBits (juce::MemoryBlock chunk, Random& random, int from)
{
    // With no byte at or after `from` there is nothing to draw an index from.
    if ((int) chunk.getSize() <= from)
        return chunk;
    auto* bytes = static_cast<juce::uint8*> (chunk.getData());
    // Two flips can hit the same bit and cancel out, so now and then the chunk comes back
    // unchanged.
    for (int n = random.between (1, 8); n > 0; --n)
        bytes[random.between (from, (int) chunk.getSize() - 1)] ^= (juce::uint8) (1u << random.between (0, 7));
    return chunk;
}

// A snapshot that decodes (finite numbers, the right count) but no kick ever gave: a peak or bins
// near the largest float.
juce::MemoryBlock withHugeSnapshot (const juce::MemoryBlock& chunk, Random& random)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml == nullptr)
        return chunk;
    KickSpectrumFrame frame {};
    // Variant 0 is a peak of 1e30 over an ordinary ramp from 0 to 1, variant 1 a peak of 1 with
    // bins up to 1e30, and variant 2 takes both up to the largest float.
    const int variant = random.between (0, 2);
    const float huge = variant == 2 ? std::numeric_limits<float>::max() : 1.0e30f;
    frame.peak = variant == 1 ? 1.0f : huge;
    for (int i = 0; i < kDisplayPoints; ++i)
        frame.bins[i] = variant == 0 ? (float) i / (float) (kDisplayPoints - 1) : huge * random.unit();
    frame.valid = true;
    xml->setAttribute (keys::kickSpectrumSnapshot, encodeKickSnapshot (frame));
    juce::MemoryBlock out;
    // Writing the XML anew also writes a matching header, so the chunk gets past the header and
    // its values reach the loading code.
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

// Every parameter of the state and its slots at a value outside its range or no number at all.
juce::MemoryBlock withValuesOutOfRange (const juce::MemoryBlock& chunk, Random& random)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml == nullptr)
        return chunk;
    static const char* const wild[] = { "1e30", "-1e30", "-7", "99999", "nan", "inf", "-inf", "", "12abc", "0x10" };
    // Each entry is drawn separately, so one load mixes wild values with ones left as they were.
    auto spoil = [&] (juce::XmlElement& tree)
    {
        for (auto* entry : tree.getChildWithTagNameIterator (keys::parameterType))
            if (random.chance (0.6))
                entry->setAttribute (keys::parameterValue, random.pick (wild));
        for (auto* key : { keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax, keys::activeDetectionMode })
            if (random.chance (0.3))
                tree.setAttribute (key, random.pick (wild));
    };
    // The iterator sees direct children only, so the slots' parameters need calls of their own; a
    // slot the chunk lacks is passed over.
    spoil (*xml);
    for (auto* tag : { keys::presetSlotA, keys::presetSlotB })
        if (auto* slot = xml->getChildByName (tag))
            spoil (*slot);
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

juce::MemoryBlock randomBytes (Random& random)
{
    // The size can be 0, which makes an empty chunk one of the cases.
    juce::MemoryBlock out ((size_t) random.between (0, 64));
    for (size_t i = 0; i < out.getSize(); ++i)
        out[i] = (char) random.between (0, 255);
    // Now and then the binary XML's magic number, so the length field is what is wrong.
    if (out.getSize() >= kHeaderBytes && random.chance (0.5))
    {
        out[0] = 'V';
        out[1] = 'C';
        out[2] = '2';
        out[3] = '!';
    }
    return out;
}
} // namespace

const char* damageName (int kind)
{
    static const char* const names[kDamageKinds] = { "truncated",     "bit flips",   "bit flips in the text", "from the corpus",
                                                     "huge snapshot", "not a chunk", "values out of range" };
    return kind >= 0 && kind < kDamageKinds ? names[kind] : "?";
}

ChunkSource::ChunkSource (juce::MemoryBlock baselineChunk, const juce::File& corpusFolder) : baseline (std::move (baselineChunk))
{
    auto files = corpusFolder.findChildFiles (juce::File::findFiles, true);
    // The order a folder is listed in is not fixed, and damaged picks by index: sorting lets a
    // salt find the same file again.
    files.sort();
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        // A file that cannot be read is left out; an empty corpus makes damaged fall back to the
        // saved chunk.
        if (file.loadFileAsData (data))
            corpus.push_back (std::move (data));
    }
}

void ChunkSource::remember (const juce::MemoryBlock& chunk)
{
    const std::lock_guard<std::mutex> guard (lock);
    recent.push_back (chunk);
    // The 33rd chunk pushes out the oldest.
    if (recent.size() > kRecentChunks)
        recent.pop_front();
}

juce::MemoryBlock ChunkSource::saved (std::uint64_t salt) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Returns a copy, made while the lock is held, since another thread may drop the entry right
    // after. With 5 chunks remembered, a salt of 12 picks index 2.
    return recent.empty() ? baseline : recent[(size_t) (salt % recent.size())];
}

juce::MemoryBlock ChunkSource::latest() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return recent.empty() ? baseline : recent.back();
}

juce::MemoryBlock ChunkSource::damaged (int kind, std::uint64_t salt) const
{
    Random random (scramble (salt));
    // saved takes the lock and releases it again, so the slower XML work below holds up no other
    // thread.
    const auto source = saved (random.bits());
    switch (kind)
    {
        case truncated:
            // A source of 100 bytes is cut to between 0 and 99, so at least one byte goes; jmax
            // keeps the range valid for an empty source.
            return juce::MemoryBlock (source.getData(), (size_t) random.between (0, juce::jmax (0, (int) source.getSize() - 1)));
        case bitFlips: return flipBits (source, random, 0);
        case bitFlipsInTheText: return flipBits (source, random, kHeaderBytes);
        case fromTheCorpus: return corpus.empty() ? source : corpus[(size_t) (random.bits() % corpus.size())];
        case hugeSnapshot: return withHugeSnapshot (source, random);
        case notAChunk: return randomBytes (random);
        case valuesOutOfRange: return withValuesOutOfRange (source, random);
        // An unknown kind loads the chunk undamaged.
        default: return source;
    }
}
} // namespace Thudlantern::HostFuzz
