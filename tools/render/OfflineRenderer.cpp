/*
 * Applies textual parameter settings to a processor and runs it over a bass and a kick in blocks,
 * collecting the output and meter readings. Settings are checked before they reach the parameter,
 * and roots are applied ahead of the rest. The render sets the bus layout and play head before
 * preparing the processor, updates the transport position before each block and reads the meters
 * after it, because they hold only current values. The caller keeps ownership of the processor and
 * the play head, and the statistics are added to the object passed in.
 */
#include "render/OfflineRenderer.h"

#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern::Render
{
juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
{
    // Without a tempo the field stays unset, which the processor can tell apart from a tempo of
    // zero.
    PositionInfo info;
    if (bpm.has_value())
        info.setBpm (*bpm);
    info.setIsPlaying (playing);
    info.setTimeInSamples (timeInSamples);
    return info;
}

juce::String applyParameterText (ThudlanternProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        return "unknown parameter \"" + id + "\"";

    // JUCE's text parsers read unparsable text as 0; only text that names a choice, a switch
    // state, a keyword of the parameter or starts like a number is taken.
    const auto trimmed = text.trim();
    bool understood = false;
    // Choices are matched with their case, so "a" does not select "A"; the switch words below
    // ignore case.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        understood = choice->choices.contains (trimmed);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        understood = juce::StringArray { "0", "1", "on", "off", "true", "false", "yes", "no" }.contains (trimmed, true);
    else
    {
        // Indexing an empty string gives the terminating null, so empty text is not numeric and
        // must pass the round trip below.
        const auto first = trimmed[0];
        const bool numeric = juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+' || first == '.';
        // A numeric start also needs a digit somewhere, which rules out a lone "-". Other text
        // counts as a keyword only if parsing it and displaying the value gives the same text
        // back.
        understood = (numeric && trimmed.retainCharacters ("0123456789").isNotEmpty()) ||
                     parameter->getText (parameter->getValueForText (trimmed), 64) == trimmed;
    }
    if (! understood)
        return "cannot read \"" + text + "\" as a value of \"" + id + "\"";

    const bool isBool = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
    // Whatever passed the switch check and is not in this list means off.
    const float normalised = isBool ? (juce::StringArray { "1", "on", "true", "yes" }.contains (trimmed, true) ? 1.0f : 0.0f)
                                    : parameter->getValueForText (trimmed);
    parameter->setValueNotifyingHost (normalised);
    return {};
}

juce::String applyParameterTexts (ThudlanternProcessor& processor, const juce::Array<ParameterSetting>& settings)
{
    // With tune=3 given before root=A, the first pass sets the root and the second the tune, so 3
    // survives. Within a pass the given order holds and a repeated setting ends at its last value.
    // An error stops the run, but settings applied before it stay.
    for (const bool roots : { true, false })
        for (const auto& setting : settings)
            if ((setting.id == ParamIds::root) == roots)
                if (auto error = applyParameterText (processor, setting.id, setting.text); error.isNotEmpty())
                    return error;
    return {};
}

juce::AudioBuffer<float> renderOffline (ThudlanternProcessor& processor, const juce::AudioBuffer<float>& bass,
                                        const juce::AudioBuffer<float>& kick, double sampleRate, int blockSize, FixedPlayHead& playHead,
                                        RenderStats& stats, const std::function<void (double)>& progress)
{
    const int bassChannels = bass.getNumChannels();
    const int kickChannels = kick.getNumChannels();
    const int length = bass.getNumSamples();

    auto toSet = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (toSet (bassChannels));
    layout.inputBuses.add (toSet (kickChannels));
    layout.outputBuses.add (toSet (bassChannels));
    const bool layoutAccepted = processor.setBusesLayout (layout);
    jassertquiet (layoutAccepted);

    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (bassChannels, length);
    juce::AudioBuffer<float> block (bassChannels + kickChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 hitsSoFar = 0;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        // The last block may be shorter; the buffer then shrinks without a new allocation. Old
        // contents are not cleared, which is why every channel is overwritten or cleared below.
        block.setSize (bassChannels + kickChannels, n, false, false, true);
        for (int ch = 0; ch < bassChannels; ++ch)
            block.copyFrom (ch, 0, bass, ch, start, n);
        for (int ch = 0; ch < kickChannels; ++ch)
        {
            // With a 1000-sample bass, a 600-sample kick and blocks of 512, the second block has
            // 488 samples, of which 88 come from the kick and 400 are silence.
            const int available = juce::jlimit (0, n, kick.getNumSamples() - start);
            block.clear (bassChannels + ch, 0, n);
            if (available > 0)
                block.copyFrom (bassChannels + ch, 0, kick, ch, start, available);
        }

        playHead.timeInSamples = start;
        processor.processBlock (block, midi);

        for (int ch = 0; ch < bassChannels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);

        const float duck = processor.getMeters().duckAmount.load();
        stats.duckMin = juce::jmin (stats.duckMin, duck);
        stats.duckMax = juce::jmax (stats.duckMax, duck);
        stats.duckSum += duck;
        stats.duckPerBlock.push_back (duck);
        // The counter only grows during the loop, so a rise marks this block. Two hits in one
        // block add one entry here but two to the final count.
        const auto hits = processor.getMeters().kickHitCount.load();
        if (hits > hitsSoFar)
            stats.kickHitBlocks.push_back (stats.blocks);
        hitsSoFar = hits;
        ++stats.blocks;
        const float headroom = processor.getMeters().headroomDb.load();
        // NaN means there is no reading for now, so the previous valid one is kept.
        if (! std::isnan (headroom))
            stats.meterHeadroomDb = headroom;
        const float peak = processor.getMeters().takeSidechainPeak();
        stats.sidechainPeak = juce::jmax (stats.sidechainPeak, peak);

        if (progress)
            progress ((double) (start + n) / (double) juce::jmax (1, length));
    }

    stats.sidechainChannels = processor.getMeters().sidechainChannelCount.load();
    stats.sidechainIsCopy = processor.getMeters().sidechainIsCopy.load();
    stats.sidechainSilent = processor.getMeters().sidechainSilent.load();
    stats.kickHits = processor.getMeters().kickHitCount.load();
    processor.releaseResources();
    // The play head belongs to the caller and may be gone before the processor is, so the pointer
    // is taken back.
    processor.setPlayHead (nullptr);
    return output;
}
} // namespace Thudlantern::Render
