#pragma once

#include "Editor/Controls/KnobSet.h"
#include "Editor/Controls/MaxToggleMirror.h"
#include "Editor/Controls/ReleaseKnobMode.h"
#include "Editor/Curve/CurveDisplay.h"
#include "Editor/Shape/ShapeDisplay.h"
#include "Editor/Timing/WindowPacing.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "Editor/Window/CornerDrag.h"
#include "Editor/Window/CornerGrip.h"
#include "Editor/Window/FallbackFrame.h"
#include "Editor/Window/ScaleFile.h"
#include "Editor/Window/WindowConstrainer.h"
#include "Processor/ParameterIds.h"
#include "Quillforge/Kit/Buttons/CubeToggle.h"
#include "Quillforge/Kit/Panel/RenderedPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

    // The timer's work (WindowPacing says how often); public so tests can step it.
    void timerCallback() override;

    float getScale() const noexcept { return scale; }
    // Whether the displays are stepped on the screen's vertical blanks (false while the window is still).
    bool followsVerticalBlanks() const noexcept { return pacing.followsVerticalBlanks(); }
    Thudlantern::VBlankDispatcher& blanks() noexcept { return pacing.blanks(); }
    Thudlantern::CurveDisplay& getCurveDisplay() noexcept { return curveDisplay; }
    Thudlantern::DisplayTopRow& getStatusRow() noexcept { return statusRow; }
    Thudlantern::ARShapeDisplay& getShapeDisplay() noexcept { return shapeDisplay; }
    Thudlantern::ResizeStandIn& getResizeCover() noexcept { return cornerDrag.cover(); }
    Quillforge::KnobSlider* findKnob (const juce::String& parameterId) noexcept { return knobs.find (parameterId); }
    Quillforge::CubeToggle& getSyncToggle() noexcept { return syncToggle; }
    Quillforge::CubeToggle& getMaxToggle() noexcept { return maxToggle; }
    juce::MouseListener& getCornerListener() noexcept { return cornerDrag; }
    const juce::File& getSettingsFile() const noexcept { return scaleFile.getFile(); }

    // Whether the knobs keep their still parts as pictures and the curve display composes its
    // frames on its canvas (on unless turned off); off, every paint draws them afresh, straight
    // into the window, which the window benchmark compares the kept pictures with.
    void setKeptPictures (bool on)
    {
        knobLookAndFeel.setLayerCaching (on);
        curveDisplay.setCanvasAllowed (on);
    }

    // The fallback background, for windows whose panel picture cannot be drawn.
    static juce::Colour fallbackShade (float t) noexcept { return Thudlantern::FallbackFrame::shade (t); }

private:
    struct CursorRefresher : juce::MouseListener
    {
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
    };

    bool layoutDone = false;
    ThudlanternProcessor& processor;
    Environment environment;
    Thudlantern::ScaleFile scaleFile { environment.settingsFile };
    const int baseWidth = 871, baseHeight = 1169;
    float scale = 1.0f;
    Thudlantern::FallbackFrame fallback; // what shows while the panel picture cannot be drawn
    Quillforge::RenderedPanel panel;
    Quillforge::KnobLookAndFeel knobLookAndFeel; // the knobs let go of it before it goes
    std::unique_ptr<juce::Drawable> productLogo, makerLogo;
    Thudlantern::WindowPacing pacing { *this, environment.followVerticalBlanks }; // before the displays it paces
    Thudlantern::CurveDisplay curveDisplay;
    Thudlantern::DisplayTopRow statusRow;
    Thudlantern::ARShapeDisplay shapeDisplay;

    Thudlantern::KnobSet knobs;
    // After the knobs, so it goes first: a gesture the release knob opened ends with it.
    Thudlantern::ReleaseKnobMode releaseMode { processor, knobs[Thudlantern::ParamIds::release] };

    Quillforge::CubeToggle syncToggle { "sync release", 0.68f, 0.6666667f };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    Quillforge::CubeToggle maxToggle { "max a/b", 0.68f, 0.6666667f };
    Thudlantern::MaxToggleMirror maxMirror { processor, maxToggle };

    // The resize limits the host and the corner (the base class's) read; the corner's drags also
    // stay on the display.
    Thudlantern::WindowConstrainer windowConstrainer;
    Thudlantern::CornerGripLook cornerGripLook; // the corner (the base class's) lets go of it in the destructor
    CursorRefresher cursorRefresher;
    Thudlantern::CornerDrag cornerDrag { *this, scaleFile };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudlanternEditor)
};
