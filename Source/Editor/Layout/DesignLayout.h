#pragma once

// Where things sit on the window, in units of the 871 x 1169 design space. The editor places its
// components from these numbers and the artwork tool draws the panel picture from the same ones,
// so the panel's screens, troughs and outlines lie exactly under the components that use them.

#include <array>

namespace Thudlantern::Layout
{
struct Box
{
    float x, y, w, h;
    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
};

inline constexpr float designWidth = 871.0f;
inline constexpr float designHeight = 1169.0f;
inline constexpr float cheekWidth = 25.0f; // walnut side pieces, inside the design width

// Header band with the two logos: 104 units from the header top to the status row. The logos sit on
// the line halfway between the header top and 104.
inline constexpr float headerTop = 18.0f;
inline constexpr float headerHeight = 104.0f;
inline constexpr float headerBottom = headerTop + headerHeight;
inline constexpr float headerCentreY = (headerTop + headerHeight) / 2.0f;
inline constexpr Box productLogo { 73.0f, 30.0f, 268.0f, 62.0f };
inline constexpr Box makerLogo { 603.0f, 34.0f, 195.0f, 54.0f };

// Status row: level bars on the left, the six-button strip at its right end.
inline constexpr float statusRowGap = 14.0f;
inline constexpr Box statusRow { 68.0f, headerBottom, 735.0f, 38.0f };
inline constexpr float buttonStripWidth = 396.0f;
inline constexpr Box buttonStrip { statusRow.right() - buttonStripWidth, statusRow.y, buttonStripWidth, statusRow.h };
inline constexpr float segmentCornerRadius = 8.0f;
inline constexpr float segmentOutlineWidth = 1.5f;

// Curve display: the bezel rectangle and, inside it, the glass the display component covers.
inline constexpr float curveBottomGap = 27.0f;
inline constexpr float curveStripHeight = 67.0f;
inline constexpr Box curveBezel { 68.0f, statusRow.bottom() + statusRowGap, 735.0f,
                                  550.0f - curveBottomGap - (statusRow.bottom() + statusRowGap) };
inline constexpr float curveGlassLeft = 88.00946f;
inline constexpr float curveGlassTop = curveBezel.y + 20.009459f;
inline constexpr float curveGlassRight = 782.99054f;
inline constexpr float curveGlassBottom = curveGlassTop + (curveBezel.bottom() - curveGlassTop - 7.398456f);

inline constexpr Box shapeDisplay { 120.0f, 1054.0f, 130.0f, 64.0f };
inline constexpr float screenCornerRadius = 8.0f;

// Knobs. Centres are panel units (without the left cheek); d is the face diameter and g the gap
// between caption and face.
struct LargeKnob
{
    float cx, cy, d, g;
    int designDiameter; // picks the cap image set
};
inline constexpr float knobCaptionHeight = 36.0f;
inline constexpr LargeKnob tuneKnob { 110.0f, 678.0f, 140.0f, 22.0f, 140 };
inline constexpr LargeKnob depthKnob { 410.0f, 717.0f, 230.0f, 0.0f, 230 };
inline constexpr LargeKnob slopeKnob { 711.0f, 678.0f, 140.0f, 22.0f, 140 };
inline constexpr LargeKnob attackKnob { 180.0f, 909.0f, 165.0f, 22.0f, 165 };
inline constexpr LargeKnob widthKnob { 641.0f, 909.0f, 165.0f, 22.0f, 165 };
inline constexpr LargeKnob releaseKnob { 410.0f, 991.0f, 200.0f, 0.0f, 200 };

inline constexpr float smallKnobTop = 536.0f;
inline constexpr float smallKnobWidth = 150.0f;
inline constexpr float smallKnobHeight = 124.0f;
inline constexpr float smallKnobScale = 82.0f / 140.0f;
inline constexpr int smallKnobDesignDiameter = 140;                         // their caps are the 140 set, drawn smaller
inline constexpr float smallKnobNumeralDiameter = 140.0f;                   // their numerals are as large as a 140 knob's
inline constexpr float smallKnobCaptionHitHalfWidth = 60.0f;                // the caption's clickable middle
inline constexpr std::array<float, 2> smallKnobCentresX { 257.0f, 564.0f }; // hpf, length

inline constexpr Box syncToggle { 555.0f, 1033.0f, 90.0f, 85.0f };
inline constexpr Box maxToggle { 675.0f, 996.0f, 90.0f, 85.0f };

// Round half to even, as the layout's rounding of design numbers does (768.5 gives 768).
constexpr float roundEven (float v)
{
    const auto down = static_cast<float> (static_cast<long long> (v < 0 ? v - 1.0f : v));
    const auto floorV = down > v ? down - 1.0f : down;
    const auto frac = v - floorV;
    if (frac > 0.5f)
        return floorV + 1.0f;
    if (frac < 0.5f)
        return floorV;
    return static_cast<long long> (floorV) % 2 == 0 ? floorV : floorV + 1.0f;
}

constexpr Box largeKnobBounds (const LargeKnob& k)
{
    const float f = k.d > 200.0f ? k.d : 200.0f;
    return { roundEven (k.cx - f / 2.0f) + cheekWidth, roundEven (k.cy - k.d / 2.0f - k.g - knobCaptionHeight), f,
             k.g + knobCaptionHeight + k.d };
}

constexpr Box smallKnobBounds (float cx)
{
    return { roundEven (cx - smallKnobWidth / 2.0f) + cheekWidth, smallKnobTop, smallKnobWidth, smallKnobHeight };
}

// The knob face as the look-and-feel draws it: the largest circle in the area under the caption,
// sitting on the area's bottom edge. Returns centre x, centre y and diameter.
struct Face
{
    float cx, cy, d;
};
constexpr Face knobFace (const Box& bounds, float captionHeight = knobCaptionHeight)
{
    const float areaH = bounds.h - captionHeight;
    const float d = bounds.w < areaH ? bounds.w : areaH;
    return { bounds.x + bounds.w / 2.0f, bounds.y + bounds.h - d / 2.0f, d };
}
} // namespace Thudlantern::Layout
