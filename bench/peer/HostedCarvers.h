#pragma once

// The two carvers the host-side benchmarks load through the framework's plug-in hosting: the
// built VST3 bundle, and the peer, a sidechain dynamic EQ from Debian's zam-plugins (LV2), both
// set to carve about the same depth at the same frequency.

#include "support/PluginFormats.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace Thudlantern::BenchHost
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr float kDepthDb = 10.0f;
constexpr float kCarveHz = 65.40639f;
constexpr const char* kPeerBundleDirectory = "/usr/lib/lv2";
constexpr const char* kPeerName = "ZamDynamicEQ";

struct Loaded
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

inline Loaded loadFirst (juce::AudioPluginFormat& format, const juce::StringArray& identifiers, const juce::String& wantedName)
{
    Loaded loaded;
    for (const auto& identifier : identifiers)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);
        for (auto* description : found)
            if (wantedName.isEmpty() || description->name == wantedName)
            {
                loaded.instance = format.createInstanceFromDescription (*description, kSampleRate, kBlockSize, loaded.error);
                return loaded;
            }
    }
    loaded.error = "no " + wantedName + " found";
    return loaded;
}

inline juce::AudioProcessorParameter* findByName (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Sets a parameter from its text, as typed in a host; false if there is no such parameter.
inline bool setText (juce::AudioProcessor& processor, const juce::String& name, const juce::String& text)
{
    auto* parameter = findByName (processor, name);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    return true;
}

struct Carver
{
    std::unique_ptr<juce::AudioProcessor> instance;
    int channels = 0; // carved bass channels
    int sidechainChannels = 0;
    std::vector<std::pair<juce::String, juce::String>> settings; // parameter name, text

    // Again after every prepareToPlay: the LV2 host rebuilds its plug-in there
    // from a state that only holds values the plug-in has already received.
    bool applySettings (juce::String& error)
    {
        for (const auto& [name, text] : settings)
            if (! setText (*instance, name, text))
            {
                error = instance->getName() + " has no parameter " + name;
                return false;
            }
        return true;
    }
};

// Our processor, hosted or not, as stereo with a stereo sidechain and carving like the peer.
inline Carver thudlanternCarver (std::unique_ptr<juce::AudioProcessor> processor, float slopePercent, juce::String& error)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! processor->setBusesLayout (layout))
    {
        error = "the plug-in refused stereo with a stereo sidechain";
        return {};
    }

    Carver carver { std::move (processor),
                    2,
                    2,
                    { { "Root", "C" },
                      { "Oct", "2" },
                      { "Depth", juce::String (kDepthDb) },
                      { "Width", "2" },
                      { "Slope", juce::String (slopePercent) },
                      { "Attack", "2" },
                      { "Release", "120" } } };
    if (! carver.applySettings (error))
        return {};
    return carver;
}

inline Carver loadThudlantern (const juce::String& bundle, float slopePercent, juce::String& error)
{
    static const auto format = Testing::makeHostFormat (Testing::PluginFormat::vst3);
    auto loaded = loadFirst (*format, { bundle }, {});
    error = loaded.error;
    if (loaded.instance == nullptr)
        return {};
    return thudlanternCarver (std::move (loaded.instance), slopePercent, error);
}

inline Carver loadPeer (juce::String& error)
{
    static const auto format = Testing::makeHostFormat (Testing::PluginFormat::lv2);
    const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (kPeerBundleDirectory), true, false);
    auto loaded = loadFirst (*format, uris, kPeerName);
    error = loaded.error + " (scripts/install-deps.sh zam-plugins installs it)";
    if (loaded.instance == nullptr)
        return {};

    auto& p = *loaded.instance;
    // One bell, cut only, driven by the sidechain; detector band on the kick's body.
    Carver carver { std::move (loaded.instance),
                    1,
                    1,
                    { { "Peak", "1" },
                      { "Low Shelf", "0" },
                      { "High Shelf", "0" },
                      { "Sidechain", "1" },
                      { "Boost / Cut", "0" },
                      { "Max Boost/Cut", juce::String (kDepthDb) },
                      { "Threshold", "-40" },
                      { "Ratio", "5" },
                      { "Knee", "0" },
                      { "Attack", "2" },
                      { "Release", "120" },
                      { "Slew", "1" },
                      { "Detect Frequency", "60" },
                      { "Target Frequency", juce::String (kCarveHz) },
                      { "Target width", "1" } } };
    if (! carver.applySettings (error))
        return {};

    // Its ports: bass in and sidechain in on the one input bus, one output.
    if (p.getTotalNumInputChannels() != 2 || p.getTotalNumOutputChannels() != 1)
    {
        error = "unexpected peer layout: " + juce::String (p.getTotalNumInputChannels()) + " in, " +
                juce::String (p.getTotalNumOutputChannels()) + " out";
        return {};
    }
    return carver;
}
} // namespace Thudlantern::BenchHost
