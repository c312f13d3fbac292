#pragma once

// The framework's plug-in hosts, for the tests and benchmarks that load real bundles. The hosting
// code is compiled only into the test host library (thudlantern_plugin_host), never into the
// plug-in or the code the tests share with it, so this header names the hosts through the
// framework's base class alone and needs none of its hosting switches.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

// The framework's LV2 host is built where the LV2 bundle is: on Linux.
#if JUCE_LINUX
#define THUDLANTERN_HOSTS_LV2 1
#else
#define THUDLANTERN_HOSTS_LV2 0
#endif

namespace Thudlantern::Testing
{
enum class PluginFormat
{
    vst3,
    lv2
};

inline std::string nameOf (PluginFormat format) { return format == PluginFormat::vst3 ? "VST3" : "LV2"; }

// A new host for the format; never null for a format this platform hosts.
std::unique_ptr<juce::AudioPluginFormat> makeHostFormat (PluginFormat format);
} // namespace Thudlantern::Testing
