#pragma once

#include "Editor/Curve/CurveDisplay.h"
#include "Editor/Layout/DesignLayout.h"
#include "Editor/Shape/ShapeDisplay.h"
#include "Editor/Timing/VBlankSource.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "Editor/Window/CornerGrip.h"
#include "Editor/Window/ResizeStandIn.h"
#include "Editor/Window/WindowConstrainer.h"
#include "Quillforge/Kit/Buttons/CubeToggle.h"
#include "Quillforge/Kit/Knob/KnobSlider.h"
#include "Quillforge/Kit/Panel/RenderedPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class ThudlanternProcessor;

// The plug-in window: the wooden panel with its cheeks and logos, the status row, the curve
// display, the shape display, eight knobs and the two cube toggles, drawn at 871 x 1169 design
// units and scaled uniformly. The user scales it from the bottom-right corner; the scale is kept in
// a small per-user file that every instance shares.
class ThudlanternEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // What the window asks of the machine it opens on; tests and the picture tools supply their own.
    struct Environment
    {
        juce::File settingsFile;                        // the shared scale file
        std::function<juce::Rectangle<int>()> userArea; // the primary display's user area; empty when none
        bool followVerticalBlanks = true;               // false: frames come only through blanks().blankAt
        // The user area of the display showing the window at the given screen bounds, which a
        // corner drag stays inside; unset: userArea.
        Thudlantern::WindowConstrainer::UserAreaFor userAreaAround = {};
    };
    static Environment systemEnvironment();

    explicit ThudlanternEditor (ThudlanternProcessor&);
    ThudlanternEditor (ThudlanternProcessor&, Environment);
    ~ThudlanternEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // The 20 Hz work; public so tests can step it.
    void timerCallback() override;

    float getScale() const noexcept { return scale; }
    // Whether the displays are stepped on the screen's vertical blanks (false while the window is still).
    bool followsVerticalBlanks() const noexcept { return vblank.isAttached(); }
    Thudlantern::VBlankDispatcher& blanks() noexcept { return vblank.dispatcher; }
    Thudlantern::CurveDisplay& getCurveDisplay() noexcept { return curveDisplay; }
    Thudlantern::DisplayTopRow& getStatusRow() noexcept { return statusRow; }
    Thudlantern::ARShapeDisplay& getShapeDisplay() noexcept { return shapeDisplay; }
    Thudlantern::ResizeStandIn& getResizeCover() noexcept { return resizeCover; }
    Quillforge::KnobSlider* findKnob (const juce::String& parameterId) noexcept;
    Quillforge::CubeToggle& getSyncToggle() noexcept { return syncToggle; }
    Quillforge::CubeToggle& getMaxToggle() noexcept { return maxToggle; }
    juce::MouseListener& getCornerListener() noexcept { return cornerReleaseListener; }
    const juce::File& getSettingsFile() const noexcept { return environment.settingsFile; }

    // Whether the knobs keep their still parts as pictures and the curve display composes its
    // frames on its canvas (on unless turned off); off, every paint draws them afresh, straight
    // into the window, which the window benchmark compares the kept pictures with.
    void setKeptPictures (bool on)
    {
        knobLookAndFeel.setLayerCaching (on);
        curveDisplay.setCanvasAllowed (on);
    }

    // The fallback background, for windows whose panel picture cannot be drawn.
    static juce::Colour fallbackShade (float t) noexcept;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    struct CursorRefresher : juce::MouseListener
    {
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
    };

    struct CornerReleaseListener : juce::MouseListener
    {
        explicit CornerReleaseListener (ThudlanternEditor& e) : editor (&e) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        ThudlanternEditor* editor;
        int widthAtPress = 0;
    };

    // The six large knobs with their places on the panel.
    std::array<std::pair<Quillforge::KnobSlider*, Thudlantern::Layout::LargeKnob>, 6> largeKnobs() noexcept;
    void updateReleaseAttachment (bool sync);
    // Sync mode: sets the division and puts the knob on its milliseconds; the caller holds the
    // gesture.
    void setReleaseDivision (int index);
    void installTuneTexts();
    float releaseDivisionMs (int index) const;
    void paceStillWindow();

    static constexpr int kPollHz = 20, kStillPollHz = 4;

    void paintFallback (juce::Graphics&);
    void paintRim (juce::Graphics&, juce::Rectangle<int> area) const;

    bool layoutDone = false;
    ThudlanternProcessor& processor;
    Environment environment;
    const int baseWidth = 871, baseHeight = 1169;
    float scale = 1.0f;
    juce::Image leftCheek, rightCheek;
    Quillforge::RenderedPanel panel;
    Quillforge::KnobLookAndFeel knobLookAndFeel;
    std::unique_ptr<juce::Drawable> productLogo, makerLogo;
    Thudlantern::VBlankSource vblank; // holds the frame pacer the displays share
    Thudlantern::CurveDisplay curveDisplay;
    Thudlantern::DisplayTopRow statusRow;
    juce::Image fallbackBackground;
    Thudlantern::ARShapeDisplay shapeDisplay;

    Quillforge::KnobSlider tune;
    std::unique_ptr<SliderAttachment> tuneAttachment;
    Quillforge::KnobSlider depth;
    std::unique_ptr<SliderAttachment> depthAttachment;
    Quillforge::KnobSlider width;
    std::unique_ptr<SliderAttachment> widthAttachment;
    Quillforge::KnobSlider slope;
    std::unique_ptr<SliderAttachment> slopeAttachment;
    Quillforge::KnobSlider attack;
    std::unique_ptr<SliderAttachment> attackAttachment;
    Quillforge::KnobSlider release;
    SmallKnobSlider hpf;
    std::unique_ptr<SliderAttachment> hpfAttachment;
    SmallKnobSlider length;
    std::unique_ptr<SliderAttachment> lengthAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;

    bool lastReleaseSync = false, releaseModeInitialised = false, divisionGestureOpen = false, releaseDragOpen = false;

    Quillforge::CubeToggle syncToggle { "sync release", 0.68f, 0.6666667f };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    Quillforge::CubeToggle maxToggle { "max a/b", 0.68f, 0.6666667f };
    bool maxMirror = false;

    // The resize limits the host and the corner (the base class's) read; the corner's drags also
    // stay on the display.
    Thudlantern::WindowConstrainer windowConstrainer;
    Thudlantern::CornerGripLook cornerGripLook; // the corner (the base class's) lets go of it in the destructor
    CursorRefresher cursorRefresher;
    Thudlantern::ResizeStandIn resizeCover { *this };
    CornerReleaseListener cornerReleaseListener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudlanternEditor)
};
