/*
 * Turns the outcome of a render into figures: one function measures the peak headroom gained over
 * the whole file, the other packs that figure and the block statistics into a tree ready for JSON.
 * The caller measures first and passes the result in. A headroom that could not be measured
 * travels as NaN and ends up as null.
 */
#include "render/RenderReport.h"

namespace Thudlantern::Render
{
// The loops take their bounds from dry, so carved must have at least as many channels and samples.
float wholeFileHeadroomDb (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& carved,
                           const juce::AudioBuffer<float>& kick)
{
    float peakDry = 0.0f, peakCarved = 0.0f;
    for (int ch = 0; ch < dry.getNumChannels(); ++ch)
    {
        // A kick with fewer channels repeats its last one: for the right bass channel a mono kick
        // gives min (1, 0) = 0.
        const int kickChannel = juce::jmin (ch, kick.getNumChannels() - 1);
        for (int i = 0; i < dry.getNumSamples(); ++i)
        {
            // Past its end the kick counts as silence, so the rest of a longer bass is still
            // measured.
            const float k = i < kick.getNumSamples() ? kick.getSample (kickChannel, i) : 0.0f;
            peakDry = juce::jmax (peakDry, std::abs (dry.getSample (ch, i) + k));
            peakCarved = juce::jmax (peakCarved, std::abs (carved.getSample (ch, i) + k));
        }
    }
    if (peakDry <= 0.0f || peakCarved <= 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    // A peak of 0.8 before and 0.4 after gives 20 * log10 (2), about 6.02 dB.
    return 20.0f * std::log10 (peakDry / peakCarved);
}

namespace
{
// JSON has no NaN or infinity; an empty var is written as null.
juce::var number (double value) { return std::isfinite (value) ? juce::var (value) : juce::var(); }
} // namespace

juce::var makeReport (const RenderStats& stats, float wholeFileHeadroom, double sampleRate, int lengthSamples,
                      const juce::StringPairArray& parameterTexts)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("sampleRate", sampleRate);
    root->setProperty ("lengthSeconds", (double) lengthSamples / sampleRate);
    root->setProperty ("blocks", stats.blocks);

    auto* duck = new juce::DynamicObject();
    duck->setProperty ("min", stats.blocks > 0 ? stats.duckMin : 0.0f);
    // Without blocks the mean would divide by zero.
    duck->setProperty ("mean", stats.blocks > 0 ? stats.duckSum / stats.blocks : 0.0);
    duck->setProperty ("max", stats.duckMax);
    root->setProperty ("duckAmountPerBlock", juce::var (duck));

    root->setProperty ("kickHits", (juce::int64) stats.kickHits);

    auto* headroom = new juce::DynamicObject();
    headroom->setProperty ("wholeFileDb", number (wholeFileHeadroom));
    headroom->setProperty ("meterDb", number (stats.meterHeadroomDb));
    root->setProperty ("headroomGained", juce::var (headroom));

    auto* sidechain = new juce::DynamicObject();
    sidechain->setProperty ("channels", stats.sidechainChannels);
    sidechain->setProperty ("isCopy", stats.sidechainIsCopy);
    sidechain->setProperty ("silent", stats.sidechainSilent);
    // Silence does not count against this: two silent channels that are no copy are still usable.
    sidechain->setProperty ("usable", stats.sidechainChannels > 0 && ! stats.sidechainIsCopy);
    sidechain->setProperty ("peak", stats.sidechainPeak);
    root->setProperty ("sidechain", juce::var (sidechain));

    auto* parameters = new juce::DynamicObject();
    for (const auto& key : parameterTexts.getAllKeys())
        parameters->setProperty (key, parameterTexts[key]);
    root->setProperty ("parameters", juce::var (parameters));
    return juce::var (root);
}
} // namespace Thudlantern::Render
