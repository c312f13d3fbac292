#pragma once

#include "Editor/Timing/FramePacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Thudlantern
{
// The editor's one vertical-blank callback: it reads the clock once per blank and hands that time
// to every display through the dispatcher.
class VBlankSource
{
public:
    explicit VBlankSource (VBlankDispatcher::Clock clock = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; })
        : dispatcher (std::move (clock))
    {
    }

    // Starts the callbacks of the window the component sits in.
    void attachTo (juce::Component& component)
    {
        attachment = std::make_unique<juce::VBlankAttachment> (&component, [this] { dispatcher.blank(); });
    }
    // Stops them (the window is still; something slower steps the displays meanwhile).
    void detach() { attachment.reset(); }
    bool isAttached() const noexcept { return attachment != nullptr; }

    VBlankDispatcher dispatcher;
    FramePacer pacer;

private:
    std::unique_ptr<juce::VBlankAttachment> attachment;
};
} // namespace Thudlantern
