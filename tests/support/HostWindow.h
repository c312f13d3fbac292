#pragma once

#include "support/UnmappedWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Thudlantern::Testing
{
// A host's window holding the plug-in's window, kept in memory. It has the keyboard whenever a
// component inside asks for it, and keys enter it as the platform hands them over
// (ComponentPeer::handleKeyPress): to the component holding the focus, then to its parents, and
// to the host window itself when nothing inside holds the focus, which is how a key a plug-in lets
// go of reaches the host. No window appears on a display, so tests running at the same time never
// take the keyboard from each other, as windows on one shared X display would.
class HostWindow : public juce::Component
{
public:
    // `content` is placed at the window's top left; the window sits at `screenPosition`.
    explicit HostWindow (juce::Component& content, juce::Point<int> screenPosition = {})
    {
        addAndMakeVisible (content);
        setBounds (content.getBounds().withPosition (screenPosition));
        setVisible (true);
        addToDesktop (0);
    }
    ~HostWindow() override { removeFromDesktop(); }

    // A key as the user presses it; true when a component inside used it.
    bool press (const juce::KeyPress& key) { return getPeer()->handleKeyPress (key); }
    // Typed text, one key per character, as a keyboard gives it.
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress ((int) c, {}, c));
    }

    // The mouse as the platform reports it, at a point in the window (window coordinates).
    void mouseDown (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        mouse (at, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    // The mouse moved with the button held, as in a drag.
    void mouseDrag (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        mouse (at, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void mouseUp (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        mouse (at, mods.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = {}; // and the keys held for the click are let go
    }
    void click (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        mouseDown (at, mods);
        mouseUp (at, mods);
    }
    void doubleClick (juce::Point<float> at)
    {
        click (at);
        click (at);
    }
    // Where a component's point is in the window.
    juce::Point<float> pointOf (const juce::Component& c, juce::Point<int> local) const { return getLocalPoint (&c, local).toFloat(); }

    // The user switches to another application and back: the window loses the keyboard and gets
    // it again.
    void loseKeyboard()
    {
        peer().focused = false;
        peer().handleFocusLoss();
    }
    // How often the framework asked the platform for the keyboard while the window did not have
    // it: taking it from another application.
    int keyboardTakenBack() const { return static_cast<const MemoryPeer*> (getPeer())->grabbedWhileAway; }
    void regainKeyboard()
    {
        peer().focused = true;
        peer().handleFocusGain();
    }

    // Keys that nothing inside used: in a real host they would go on to the host.
    int keysPassedOn = 0;
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keysPassedOn;
        return false;
    }

private:
    struct MemoryPeer : juce::ComponentPeer
    {
        MemoryPeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}
        void* getNativeHandle() const override { return unmappedWindow(); }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return true; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return focused; }
        void grabFocus() override { grabbedWhileAway += focused ? 0 : 1; }
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
        bool focused = true;
        int grabbedWhileAway = 0;
    };

    MemoryPeer& peer() { return *static_cast<MemoryPeer*> (getPeer()); }
    void mouse (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // Keys held during a click are the platform's current modifiers, which the framework
        // reads for the mouse event.
        juce::ModifierKeys::currentModifiers = mods;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new MemoryPeer (*this, styleFlags); }
};
} // namespace Thudlantern::Testing
