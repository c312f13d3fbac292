#pragma once

// Draws the curve display from a computed picture: the grid, the spectra, the carve, the labels,
// the strip's texts and, without a sidechain, the help panel. It reads nothing else; what it keeps
// between paints (text fitting, dashes, reused paths) only saves work.

#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/StatusLine.h"
#include "Editor/Layout/CurveStrip.h"
#include "Quillforge/Kit/Graphics/FastFill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace Thudlantern::Curve
{
// Everything one paint shows.
struct CurvePicture
{
    juce::Rectangle<int> bounds; // the display's own
    float scale = 1.0f;
    Plot plot;
    const CurveModel& curves;
    CarveShape carve; // as set; its root is the root's frequency
    bool noSidechain = false;
    juce::String status;
    bool hasDetectedRoot = false;
    float detectedRoot = 0;
    Layout::CurveStrip strip;
    int plotAreaBottom = 0; // below it lies the strip
};

// A picture of the display's own that a paint draws into instead of the window: a software RGB
// image on the screen's pixels, `toPixels` taking the display's coordinates onto them (a scale by
// the density and an offset of less than a pixel: at a fractional density the display's edge falls
// between two of the screen's pixels). The spectra's areas and the curves' strokes are then filled
// by Quillforge::FastFill, pixel for pixel as the framework would, at a fraction of the cost;
// everything else is drawn with the Graphics as before.
struct Canvas
{
    juce::Image& image;
    juce::AffineTransform toPixels;
    Quillforge::FastFill& fills;

    // Pixels per logical pixel, as the framework measures it to make outlines accurate enough.
    float density() const { return std::sqrt (std::abs (toPixels.getDeterminant())); }
    // The image's pixels inside the clip of `g`, which draws onto the image.
    static juce::Rectangle<int> clipOf (juce::Graphics& g);
};

class CurvePainter
{
public:
    // `canvas`, when given, is what `g` paints into.
    void paint (juce::Graphics& g, const CurvePicture&, Canvas* canvas = nullptr);

    // Drops the kept status fitting, help layout and carve dashes (after a font or colour change);
    // the next paint builds them again.
    void invalidate();

private:
    const CurvePicture& pic() const { return *current; }
    void fillGradient (juce::Graphics&, const juce::Path&, const juce::ColourGradient&);
    void stroke (juce::Graphics&, const juce::Path&, const juce::PathStrokeType&, juce::Colour);
    void fillDashes (juce::Graphics&, juce::Colour);
    void paintGrid (juce::Graphics&, const Plot&);
    void paintSpectra (juce::Graphics&, const Plot&);
    void paintCarve (juce::Graphics&, const Plot&);
    void paintLabels (juce::Graphics&, const Plot&);
    void paintStrip (juce::Graphics&);
    void paintHelp (juce::Graphics&, const Plot&, float amount);

    const CurvePicture* current = nullptr;
    Canvas* canvas = nullptr; // during a paint

    // Status fitting, keyed by the text, the scale and the field.
    struct StatusCache
    {
        juce::String source;
        float scale = 0;
        juce::Rectangle<float> field;
        StatusFit fit;
    } statusCache;

    // The help panel's text layout, keyed by the scale.
    struct HelpLayout
    {
        struct Column
        {
            juce::String numeral, text;
            juce::Rectangle<float> numeralBox;
            juce::StringArray lines;
            float left = 0, textWidth = 0, blockHeight = 0;
        };
        float scale = -1;
        Column columns[2];
        juce::Font numeralFont, textFont;
        float P = 0, halfW = 0, lineStep = 0, margin = 0, capI = 0;
    } help;
    const HelpLayout& helpLayout();

    // The set carve's dashes, keyed by the carve, the plot and the scale.
    struct DashKey
    {
        double root = -1;
        float width = 0, slope = 0, depth = 0, plotWidth = 0, plotTop = 0, plotHeight = 0, scale = 0;
        bool operator== (const DashKey& o) const
        {
            return root == o.root && width == o.width && slope == o.slope && depth == o.depth && plotWidth == o.plotWidth &&
                   plotTop == o.plotTop && plotHeight == o.plotHeight && scale == o.scale;
        }
    } dashKey;

    // Reused every frame, so painting allocates nothing once the sizes are known.
    std::vector<juce::Point<float>> kickPoints, bassPoints, carvedPoints, overlapPoints;
    std::vector<juce::Point<float>> nearPoints, farPoints, reversedNear, reversedPoints, carvePoints;
    juce::Path kickArea, kickBand, kickLine, bassArea, bassBetween, bassLine, overlapArea;
    juce::Path carveCurve, carveDashes, outline;
    // The dashes' edge table on a canvas, over the whole canvas; made again with the dashes or
    // when the canvas's size, density or offset changes.
    std::optional<juce::EdgeTable> dashTable;
    juce::Rectangle<int> dashTableArea;
    juce::AffineTransform dashTableTransform;
    DisplayArray carvedValues {}, overlapValues {};
};
} // namespace Thudlantern::Curve
