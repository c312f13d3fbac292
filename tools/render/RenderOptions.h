#pragma once

#include "common/CommandLine.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern::Render
{
struct ParameterSetting
{
    juce::String id;
    juce::String text; // in the parameter's own display text, e.g. "A", "1/8D", "off", "12"
};

struct RenderOptions
{
    juce::File bass, kick, output;
    std::optional<juce::File> report;
    std::optional<juce::File> state;      // start from this saved plug-in state
    std::optional<juce::File> saveState;  // write the plug-in's state here after the run
    std::optional<juce::File> plot;       // a PNG picture of the run
    float plotScale = 1.0f;               // the picture's pixels per logical pixel
    std::optional<juce::File> screenshot; // a PNG picture of the plug-in window at the end of the run
    float windowScale = 1.0f;             // the window's scale in that picture (width ÷ 871)
    juce::Array<ParameterSetting> settings;
    double tempoBpm = 120.0;
    bool hostGivesTempo = true;
    bool playing = true;
    int blockSize = 512;
    bool delta = false;
    bool force = false;
    bool detectRoot = false;          // only detect the kick's root and print it
    bool autoRoot = false;            // detect first, then render with the detected root
    std::optional<int> detectionMode; // DetectionModes; unset: as the state left it
};

struct ParseResult
{
    RenderOptions options;
    juce::String error; // empty when the arguments are usable
};

// The tool's options; the shared command line answers --help and --version and refuses unknown
// options and missing values.
const Tools::CommandLine& renderCommandLine();

// What the options ask for. Only the arguments are checked here; files are checked when the
// render starts.
ParseResult interpretRenderArguments (const Tools::ParsedCommandLine& command);

juce::String renderUsage();
} // namespace Thudlantern::Render
