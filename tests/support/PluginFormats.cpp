// Compiled with the framework's hosting switched on, with its juce_audio_processors of the same
// configuration beside it in the test host library.
#include "support/PluginFormats.h"

#if ! JUCE_PLUGINHOST_VST3 || THUDLANTERN_HOSTS_LV2 != JUCE_PLUGINHOST_LV2
#error "the test host library is compiled with the framework's VST3 host, and its LV2 host where the LV2 bundle is built"
#endif

namespace Thudlantern::Testing
{
std::unique_ptr<juce::AudioPluginFormat> makeHostFormat (PluginFormat format)
{
    if (format == PluginFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();
#if THUDLANTERN_HOSTS_LV2
    return std::make_unique<juce::LV2PluginFormat>();
#else
    return {};
#endif
}
} // namespace Thudlantern::Testing
