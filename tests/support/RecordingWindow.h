#pragma once

// A desktop window that draws nothing: its peer keeps the areas the framework asks it to repaint,
// the areas a host's window system would be asked to paint, so a test can paint exactly those.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace Thudlantern::Testing
{
class RecordingWindow : public juce::Component
{
public:
    // Shows `content` (already at its size) at the window's top-left. Size the content before: a
    // window on the desktop that is resized covers itself with a snapshot while it settles.
    explicit RecordingWindow (juce::Component& content) : shown (content)
    {
        setOpaque (true);
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        setVisible (true);
        addToDesktop (0);
    }
    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeChildComponent (&shown);
    }

    // The areas asked for since the last call, in the window's coordinates.
    juce::RectangleList<int> takeAskedAreas() { return std::exchange (asked, {}); }

    void paint (juce::Graphics&) override {}

private:
    struct Peer : juce::ComponentPeer
    {
        Peer (RecordingWindow& w, int styleFlags) : juce::ComponentPeer (w, styleFlags), window (w) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return window.getBounds(); }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + window.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - window.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return window.getLocalBounds().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return true; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>& area) override { window.asked.add (area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        RecordingWindow& window;
    };

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

    juce::Component& shown;
    juce::RectangleList<int> asked;
};
} // namespace Thudlantern::Testing
