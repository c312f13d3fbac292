#include "PanelArt.h"

#include "Canvas.h"
#include "Walnut.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/Layout/TopRowGeometry.h"

#include <cmath>

namespace Art
{
namespace L = Thudlantern::Layout;

namespace
{
juce::Path roundedBox (float x, float y, float w, float h, float r)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, r);
    return p;
}

juce::Path roundedBox (juce::Rectangle<float> b, float r) { return roundedBox (b.getX(), b.getY(), b.getWidth(), b.getHeight(), r); }

// Shadows fall away from the light: down and to the left.
constexpr float shadowDx = -lightX, shadowDy = -lightY;

// The oiled finish: a broad soft sheen where the light grazes the upper right, darker edges.
void finishFace (Canvas& c)
{
    const float k = c.scale();
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
        {
            const float u = (float) x / k / L::designWidth, v = (float) y / k / L::designHeight;
            const float dx = u - 0.78f, dy = v - 0.05f;
            const float sheen = 0.10f * std::exp (-(dx * dx * 3.0f + dy * dy * 2.2f));
            const float ex = std::min (u, 1.0f - u), ey = std::min (v, 1.0f - v);
            const float vignette = 1.0f - 0.22f * (1.0f - smoothstep (0.0f, 0.22f, std::min (ex * 1.4f, ey)));
            auto& p = c.px (x, y);
            p.r = (p.r * vignette) + (0.95f - p.r) * sheen * 0.55f;
            p.g = (p.g * vignette) + (0.82f - p.g) * sheen * 0.5f;
            p.b = (p.b * vignette) + (0.70f - p.b) * sheen * 0.45f;
        }
}

void dropShadow (Canvas& c, const juce::Path& shape, float offset, float blur, float amount)
{
    auto m = c.blurred (c.mask (shape), blur).shifted (shadowDx * offset * c.scale(), shadowDy * offset * c.scale());
    c.darken (m, amount);
}

// Graphite anodised metal with a fine brushed texture along x.
void paintMetal (Canvas& c, const Mask& where, Rgb base, float texture)
{
    const Noise n (0xb105u);
    const float k = c.scale();
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
        {
            const float m = where.at (x, y);
            if (m <= 0.0f)
                continue;
            const float ux = (float) x / k, uy = (float) y / k;
            const float brush = texture * (0.6f * n (ux * 0.05f, uy * 4.0f) + 0.4f * n (ux * 0.4f, uy * 9.0f));
            Rgb col { base.r * (1.0f + brush), base.g * (1.0f + brush), base.b * (1.0f + brush) };
            auto& p = c.px (x, y);
            p.r += (col.r - p.r) * m;
            p.g += (col.g - p.g) * m;
            p.b += (col.b - p.b) * m;
        }
}

// A screen behind glass: the deep screen colour, an inner shadow where the glass meets the frame,
// a faint reflection of the room across the glass, and the light lip along its lower edge.
void paintGlass (Canvas& c, juce::Rectangle<float> glass, float radius)
{
    const float k = c.scale();
    const auto shape = roundedBox (glass, radius);
    const auto inside = c.mask (shape);
    const auto screen = rgb (0xff0e0f10);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
        {
            const float m = inside.at (x, y);
            if (m <= 0.0f)
                continue;
            const float v = ((float) y / k - glass.getY()) / glass.getHeight();
            const float u = ((float) x / k - glass.getX()) / glass.getWidth();
            const float lift = 1.0f + 0.18f * (1.0f - v) * (0.6f + 0.4f * u); // the screen's own faint glow
            auto& p = c.px (x, y);
            p.r += (screen.r * lift - p.r) * m;
            p.g += (screen.g * lift - p.g) * m;
            p.b += (screen.b * lift * 1.04f - p.b) * m;
        }

    // Inner shadow cast by the frame's upper and right walls onto the recessed glass.
    auto wall = c.blurred (inside.inverted(), 2.2f).shifted (shadowDx * 1.6f * k, shadowDy * 1.6f * k);
    c.darken (wall.times (inside), 0.75f);

    // Reflection: one broad soft band falling from the upper right, and a glint along the top edge.
    Mask band (c.width(), c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
        {
            const float u = ((float) x / k - glass.getX()) / glass.getWidth();
            const float v = ((float) y / k - glass.getY()) / glass.getHeight();
            const float d = (u * 0.55f - v * 0.9f) - 0.12f;
            band.at (x, y) = inside.at (x, y) * smoothstep (-0.05f, 0.25f, d) * (1.0f - 0.6f * v);
        }
    c.lighten (band, rgb (0xffd8e0e8), 0.035f);
    auto topEdge = inside - inside.shifted (0.0f, 1.2f * k);
    c.lighten (c.blurred (topEdge, 0.4f), rgb (0xffffffff), 0.10f);

    // The lip: a thin light line just under the glass's lower edge.
    auto lip = inside.shifted (0.0f, std::max (1.0f, 1.0f * k)) - inside;
    juce::Path lower;
    lower.addRectangle (glass.getX() - 2, glass.getCentreY(), glass.getWidth() + 4, glass.getHeight());
    c.lighten (lip.times (c.mask (lower)), rgb (0xffffffff), 0.16f);
}

// A raised frame around a screen: shadow on the wood, graphite body, rounded edges lit from the
// upper right, then the glass inside.
void paintBezel (Canvas& c, juce::Rectangle<float> outer, float outerRadius, juce::Rectangle<float> glass, float glassRadius)
{
    const auto frameShape = roundedBox (outer, outerRadius);
    dropShadow (c, frameShape, 3.0f, 5.0f, 0.55f);
    dropShadow (c, frameShape, 0.8f, 1.2f, 0.5f);
    const auto frame = c.mask (frameShape);
    paintMetal (c, frame, rgb (0xff1d1c1b), 0.09f);

    // Rounded top edge of the frame: a height field from the blurred outline.
    const auto inner = c.mask (roundedBox (glass, glassRadius));
    auto body = frame - inner;
    auto height = c.blurred (body, 2.4f);
    c.shadeRelief (height, body, 2.4f, 1.1f, 0.9f);
    // A fine bright bevel line on the outer edge that faces the light.
    auto rim = frame - c.mask (roundedBox (outer.reduced (0.9f), outerRadius - 0.9f));
    c.shadeRelief (c.blurred (frame, 0.5f), rim, 3.0f, 0.9f, 0.4f);

    paintGlass (c, glass, glassRadius);
}

void paintTrough (Canvas& c, juce::Rectangle<float> bar)
{
    const auto outer = bar.expanded (1.5f);
    const auto shape = roundedBox (outer, 4.0f);
    const auto m = c.mask (shape);
    c.fill (m, rgb (0xff0b0908), 0.88f);
    auto wall = c.blurred (m.inverted(), 1.6f).shifted (shadowDx * 1.2f * c.scale(), shadowDy * 1.2f * c.scale());
    c.darken (wall.times (m), 0.8f);
    // The lower-left rim catches the light.
    auto lip = m.shifted (-shadowDx * 0.9f * c.scale(), -shadowDy * 0.9f * c.scale()) - m;
    c.lighten (c.blurred (lip, 0.3f), rgb (0xffe8d5bd), 0.22f);
}

void paintButtonStrip (Canvas& c)
{
    const auto& s = L::buttonStrip;
    const float inset = L::segmentOutlineWidth / 2.0f;
    juce::Path outline;
    outline.addRoundedRectangle (s.x + inset, s.y + inset, s.w - 2 * inset, s.h - 2 * inset, L::segmentCornerRadius);
    const auto inside = c.mask (outline);
    c.darken (inside, 0.35f);
    auto wall = c.blurred (inside.inverted(), 1.4f).shifted (shadowDx * 1.0f * c.scale(), shadowDy * 1.0f * c.scale());
    c.darken (wall.times (inside), 0.5f);
    c.fill (c.stroke (outline, L::segmentOutlineWidth), rgb (0xffaa9b87));
}

void paintScrew (Canvas& c, float cx, float cy, float angle)
{
    const float r = 6.0f;
    juce::Path head;
    head.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
    dropShadow (c, head, 1.4f, 1.6f, 0.6f);
    const auto m = c.mask (head);
    paintMetal (c, m, rgb (0xff6d665d), 0.05f);
    c.shadeRelief (c.blurred (m, 2.2f), m, 3.2f, 0.7f, 0.8f);
    // Countersink ring and the driver slot, both recessed.
    juce::Path slot;
    slot.addRoundedRectangle (-r * 0.72f, -0.85f, r * 1.44f, 1.7f, 0.5f);
    juce::Path cross = slot;
    cross.addPath (slot, juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));
    cross.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    const auto cm = c.mask (cross);
    c.darken (cm, 0.75f);
    auto edge = cm.shifted (-shadowDx * 0.6f * c.scale(), -shadowDy * 0.6f * c.scale()) - cm;
    c.lighten (edge, rgb (0xffffffff), 0.25f);
    juce::Path ring;
    ring.addEllipse (cx - r - 0.6f, cy - r - 0.6f, 2 * r + 1.2f, 2 * r + 1.2f);
    c.darken (c.stroke (ring, 0.8f), 0.35f);
}

void paintCheek (Canvas& c, float x0, bool right)
{
    const float k = c.scale();
    const int px0 = (int) std::lround (x0 * k), px1 = (int) std::lround ((x0 + L::cheekWidth) * k);
    paintWalnut (c, solidCheekWalnut(), std::max (0, px0), 0, std::min (c.width(), px1), c.height(), false, 0.0f, right ? 310.0f : 0.0f,
                 k < 1.5f ? 3 : 2);

    // A rounded bar: brighter where its surface turns to the light, a lacquer glint, dark joints.
    for (int y = 0; y < c.height(); ++y)
        for (int x = std::max (0, px0); x < std::min (c.width(), px1); ++x)
        {
            const float t = (((float) x + 0.5f) / k - x0) / L::cheekWidth; // 0..1 across the bar
            const float nx = std::clamp ((t - 0.5f) * 2.0f, -0.999f, 0.999f) * 0.85f;
            const float nz = std::sqrt (1.0f - nx * nx);
            const float lambert = std::max (0.0f, nx * lightX * 0.77f + nz * 0.64f);
            const float glint = std::pow (std::max (0.0f, 1.0f - std::abs (nx - 0.28f) * 3.0f), 3.0f);
            const float edge = smoothstep (0.0f, 0.06f, t) * smoothstep (0.0f, 0.06f, 1.0f - t);
            auto& p = c.px (x, y);
            const float f = (0.55f + 0.75f * lambert) * (0.55f + 0.45f * edge);
            p.r = p.r * f + (1.0f - p.r * f) * glint * 0.10f;
            p.g = p.g * f + (1.0f - p.g * f) * glint * 0.085f;
            p.b = p.b * f + (1.0f - p.b * f) * glint * 0.07f;
        }
}

void cheekShadows (Canvas& c)
{
    // The right cheek stands proud of the face and throws a soft shadow to its left; both joints
    // get a thin dark seam.
    juce::Path rightCheek;
    rightCheek.addRectangle (L::designWidth - L::cheekWidth, -20.0f, L::cheekWidth + 20.0f, L::designHeight + 40.0f);
    auto shadow = c.blurred (c.mask (rightCheek), 4.0f).shifted (shadowDx * 4.0f * c.scale(), 0.0f);
    juce::Path face;
    face.addRectangle (L::cheekWidth, 0.0f, L::designWidth - 2 * L::cheekWidth, L::designHeight);
    const auto faceMask = c.mask (face);
    c.darken (shadow.times (faceMask), 0.55f);
    juce::Path leftCheek;
    leftCheek.addRectangle (-20.0f, -20.0f, L::cheekWidth + 20.0f, L::designHeight + 40.0f);
    auto ao = c.blurred (c.mask (leftCheek), 1.5f);
    c.darken (ao.times (faceMask), 0.45f);
}
} // namespace

juce::Image renderPanel (int k)
{
    const int w = (int) std::lround (L::designWidth * (float) k), h = (int) std::lround (L::designHeight * (float) k);
    Canvas c (w, h, (float) k);
    paintWalnut (c, oiledFaceWalnut(), 0, 0, w, h, true, 0.0f, 0.0f, k == 1 ? 3 : 2);
    finishFace (c);
    cheekShadows (c);
    paintCheek (c, 0.0f, false);
    paintCheek (c, L::designWidth - L::cheekWidth, true);

    const auto rowGeometry = L::topRowGeometry (L::statusRow.w, L::statusRow.h, 1.0f);
    for (auto bar : { rowGeometry.kickBar, rowGeometry.bassBar })
        paintTrough (c, bar.translated (L::statusRow.x, L::statusRow.y));
    paintButtonStrip (c);

    const auto& b = L::curveBezel;
    paintBezel (c, { b.x, b.y, b.w, b.h }, 14.0f,
                { L::curveGlassLeft, L::curveGlassTop, L::curveGlassRight - L::curveGlassLeft, L::curveGlassBottom - L::curveGlassTop },
                L::screenCornerRadius);
    const auto& sd = L::shapeDisplay;
    paintBezel (c, juce::Rectangle<float> (sd.x, sd.y, sd.w, sd.h).expanded (7.0f), 13.0f, { sd.x, sd.y, sd.w, sd.h },
                L::screenCornerRadius);

    paintScrew (c, 46.0f, 38.0f, 0.3f);
    paintScrew (c, L::designWidth - 46.0f, 38.0f, 1.1f);
    paintScrew (c, 46.0f, L::designHeight - 38.0f, 0.7f);
    paintScrew (c, L::designWidth - 46.0f, L::designHeight - 38.0f, 0.1f);
    return c.toImage();
}

juce::Image renderCheek (bool right)
{
    const int k = 2;
    Canvas c ((int) L::cheekWidth * k, (int) L::designHeight * k, (float) k);
    // Drawn at its own place on the window, so the pieces match the panel picture's cheeks.
    Canvas full ((int) L::designWidth * k, (int) L::designHeight * k, (float) k);
    const float x0 = right ? L::designWidth - L::cheekWidth : 0.0f;
    paintCheek (full, x0, right);
    const int offset = (int) x0 * k;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            c.px (x, y) = full.px (x + offset, y);
    return c.toImage();
}
} // namespace Art
