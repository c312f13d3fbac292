#pragma once

// The built plug-in bundles, loaded through the framework's own VST3 and LV2 hosting as a host
// would (from the test host library, which binaries that use this link). They are given the
// bundles' paths in BuiltPaths.cpp.
#include "support/BuiltPaths.h"
#include "support/PluginFormats.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace Thudlantern::Testing
{
class HostedBundle
{
public:
    explicit HostedBundle (PluginFormat f) : format (f), pluginFormat (makeHostFormat (f))
    {
        if (format == PluginFormat::vst3)
        {
            juce::File bundle (Thudlantern::Testing::Built::vst3Bundle);
#if JUCE_WINDOWS
            // JUCE's VST3 host on Windows takes the module inside the bundle, as its scan finds it.
            bundle = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
            pluginFormat->findAllTypesForFile (descriptions, bundle.getFullPathName());
        }
#if THUDLANTERN_HOSTS_LV2
        else
        {
            const juce::File bundle (Thudlantern::Testing::Built::lv2Bundle);
            // The host's LV2 world also holds every plug-in installed on the machine.
            for (const auto& uri :
                 pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false))
                if (uri == JucePlugin_LV2URI)
                    pluginFormat->findAllTypesForFile (descriptions, uri);
        }
#endif
    }

    // The one effect the bundle holds, or nullptr when it shows none or several.
    const juce::PluginDescription* description() const { return descriptions.size() == 1 ? descriptions[0] : nullptr; }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512, juce::String* error = nullptr) const
    {
        if (description() == nullptr)
            return {};
        juce::String message;
        auto instance = pluginFormat->createInstanceFromDescription (*description(), sampleRate, blockSize, message);
        if (error != nullptr)
            *error = message;
        return instance;
    }

    // Hosts address parameters by their format's identifier: JUCE's LV2 host by "des:", the
    // plug-in URI, ":" and our id; VST3 by the number the wrapper derives from the id.
    juce::String hostIdOf (const char* id) const
    {
        return format == PluginFormat::vst3 ? juce::String ((juce::int32) (juce::String (id).hashCode() & 0x7fffffff))
                                            : "des:" + juce::String (JucePlugin_LV2URI) + ":" + id;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* id) const
    {
        const auto wanted = hostIdOf (id);
        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID() == wanted)
                    return parameter;
        return nullptr;
    }

    juce::StringArray offeredIds (juce::AudioPluginInstance& instance) const
    {
        juce::StringArray offered;
        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                offered.add (hosted->getParameterID());
        return offered;
    }

    const PluginFormat format;

private:
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace Thudlantern::Testing
