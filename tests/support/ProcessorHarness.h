#pragma once

#include "Processor/ThudlanternProcessor.h"
#include "support/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern::Testing
{
// Sets a parameter by its plain value, as the editor or a host would.
inline void setPlain (ThudlanternProcessor& p, const char* id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// A knob turn as the editor makes it: one gesture, so the history records it as one step (once the
// message thread has run).
inline void turnWithGesture (ThudlanternProcessor& p, const char* id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    parameter->endChangeGesture();
}

inline float plainValue (ThudlanternProcessor& p, const char* id) { return p.getParameterTree().getRawParameterValue (id)->load(); }

// Lets queued async follow-ups run on the test's message thread.
inline void pumpMessages (int milliseconds = 20) { Thudlantern::Testing::dispatchMessagesFor (milliseconds); }

// Runs the message thread until ready() holds or about two seconds pass; returns whether it held.
template <typename Ready> bool pumpMessagesUntil (Ready&& ready)
{
    for (int waited = 0; waited < 2000 && ! ready(); waited += 5)
        pumpMessages (5);
    return ready();
}

inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (main);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (main);
    return layout;
}

// A play head with a fixed tempo and transport state.
struct TestPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm = 120.0;
    bool playing = true;
    bool givesPosition = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! givesPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        return info;
    }
};
} // namespace Thudlantern::Testing
