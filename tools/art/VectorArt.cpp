/*
 * Draws the cube icon and the product and maker logos as SVG text. Each public function opens with
 * svgHeader, lays out its shapes in view box units, appends path elements and closes the svg tag
 * itself. The logos build JUCE paths, which filled and svgPathData turn into path data, while the
 * cube icon writes its data by hand. Lettering goes in as glyph outlines, so the picture needs no
 * font when it is shown. Later elements cover earlier ones, so the order of appending matters.
 */
#include "VectorArt.h"

#include "Quillforge/Kit/Buttons/CubeGlyph.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include <juce_graphics/juce_graphics.h>

namespace Art
{
namespace
{
const juce::String ink = "#aa9b87", gold = "#d1a153";

// Formats a coordinate with at most three decimals and no padding: 1.5 becomes "1.500" and then
// "1.5", while 2 goes from "2.000" through "2." to "2".
juce::String num (float v)
{
    auto s = juce::String (v, 3);
    while (s.contains (".") && s.endsWithChar ('0'))
        s = s.dropLastCharacters (1);
    if (s.endsWithChar ('.'))
        s = s.dropLastCharacters (1);
    // A tiny negative such as -0.0001 rounds to "-0.000" and is trimmed to "-0", so the sign is
    // dropped here.
    return s == "-0" ? "0" : s;
}

// SVG path data for a JUCE path, absolute commands only.
juce::String svgPathData (const juce::Path& path)
{
    juce::String d;
    juce::Path::Iterator it (path);
    auto pt = [] (float x, float y) { return num (x) + " " + num (y); };
    while (it.next())
    {
        // Control points come before the end point, in JUCE as in SVG, so the iterator's points
        // can be written in their own order.
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: d << "M" << pt (it.x1, it.y1); break;
            case juce::Path::Iterator::lineTo: d << "L" << pt (it.x1, it.y1); break;
            case juce::Path::Iterator::quadraticTo: d << "Q" << pt (it.x1, it.y1) << " " << pt (it.x2, it.y2); break;
            case juce::Path::Iterator::cubicTo:
                d << "C" << pt (it.x1, it.y1) << " " << pt (it.x2, it.y2) << " " << pt (it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath: d << "Z"; break;
        }
    }
    return d;
}

// Sets one line of text with its baseline at y 0, so the outlines lie mostly at negative y.
// Callers measure the bounds and move the path into place. Tracking is a proportion of the font
// height, negative to tighten, and is set on a copy of the font.
juce::Path textPath (const juce::Font& font, const juce::String& text, float tracking = 0.0f)
{
    juce::GlyphArrangement glyphs;
    auto f = font;
    f.setExtraKerningFactor (tracking);
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath (p);
    return p;
}

// Leaves the svg element open; the caller has to append the closing tag.
juce::String svgHeader (const juce::String& viewBox, float w, float h)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num (w) + "\" height=\"" +
           num (h) + "\" viewBox=\"" + viewBox + "\">\n";
}

// The path data holds points only, not the path's winding rule, so a shape that relies on even-odd
// filling must ask for it here.
juce::String filled (const juce::Path& p, const juce::String& colour, bool evenOdd = false)
{
    return "  <path fill=\"" + colour + "\"" + (evenOdd ? " fill-rule=\"evenodd\"" : "") + " d=\"" + svgPathData (p) + "\"/>\n";
}
} // namespace

juce::String cubeIconSvg (bool on)
{
    using namespace Quillforge::CubeGlyph;
    const float sw = 1.6f, cx = iconWidth / 2, cy = iconHeight / 2;
    // Half the stroke falls outside the line it follows, so the outline is inset by that half, 0.8
    // for a stroke of 1.6, to stay within the view box.
    const float top = sw / 2, bottom = iconHeight - sw / 2, left = sw / 2, right = iconWidth - sw / 2;
    // Distance from the centre to the top and bottom corners. The side corners sit half of it
    // above and below the middle, as in a regular hexagon standing on its point.
    const float r = cy - sw / 2;
    auto p = [] (float x, float y) { return num (x) + " " + num (y); };
    juce::String svg = svgHeader ("0 0 " + num (iconWidth) + " " + num (iconHeight), iconWidth, iconHeight);
    const juce::String outline = "M" + p (cx, top) + " L" + p (right, cy - r / 2) + " L" + p (right, cy + r / 2) + " L" + p (cx, bottom) +
                                 " L" + p (left, cy + r / 2) + " L" + p (left, cy - r / 2) + " Z";
    // The three edges that meet at the front corner: left shoulder to centre to right shoulder,
    // then centre to bottom. They use a thinner line than the outline, 1.2 against 1.6.
    const juce::String inner =
        "M" + p (left, cy - r / 2) + " L" + p (cx, cy) + " L" + p (right, cy - r / 2) + " M" + p (cx, cy) + " L" + p (cx, bottom);
    svg << "  <path fill=\"none\" stroke=\"" << ink << "\" stroke-width=\"" << num (sw) << "\" stroke-linejoin=\"round\" d=\"" << outline
        << "\"/>\n";
    svg << "  <path fill=\"none\" stroke=\"" << ink << "\" stroke-width=\"" << num (sw * 0.75f)
        << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"" << inner << "\"/>\n";
    // The blades are ready-made path data in the icon's own coordinates, appended last so that
    // they lie over the cube's lines.
    if (on)
        for (auto* blade : bladePaths)
            svg << "  <path fill=\"" << gold << "\" d=\"" << blade << "\"/>\n";
    svg << "</svg>\n";
    return svg;
}

juce::String productLogoSvg()
{
    // View box 64 43 268 62: a small lantern mark, then the word in bold.
    const float x0 = 64, y0 = 43, w = 268, h = 62;
    // This view box must match the four numbers above, since the shapes are placed from x0 and y0
    // and not from zero.
    juce::String svg = svgHeader ("64 43 268 62", w, h);

    // The lantern: handle ring, cap, glass body with a flame, foot.
    const float lx = x0 + 2, lw = 30, cxl = lx + lw / 2;
    juce::Path ring;
    // JUCE measures angles clockwise from twelve o'clock, so -2.4 to 2.4 radians leaves the ring
    // open at the bottom, above the cap.
    ring.addCentredArc (cxl, y0 + 9.5f, 5.0f, 5.0f, 0.0f, -2.4f, 2.4f, true);
    juce::Path strokes;
    // Strokes are turned into outlines, so that the lantern's ink parts can go out as one filled
    // path.
    juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (strokes, ring);
    juce::Path lantern = strokes;
    juce::Path cap;
    cap.startNewSubPath (cxl - 8, y0 + 15);
    cap.lineTo (cxl + 8, y0 + 15);
    cap.lineTo (cxl + 13, y0 + 21);
    cap.lineTo (cxl - 13, y0 + 21);
    cap.closeSubPath();
    lantern.addPath (cap);
    juce::Path body;
    body.addRoundedRectangle (cxl - 11, y0 + 22.5f, 22, 27, 4.0f);
    juce::Path bodyStroke;
    juce::PathStrokeType (2.6f).createStrokedPath (bodyStroke, body);
    lantern.addPath (bodyStroke);
    juce::Path foot;
    foot.addRoundedRectangle (cxl - 14, y0 + 51, 28, 5.5f, 1.5f);
    lantern.addPath (foot);
    juce::Path flame;
    // The flame hangs on this height: its tip is 10 above, at y 69.5, and its base about 7 below,
    // which keeps it inside the glass.
    const float fy = y0 + 36.5f;
    flame.startNewSubPath (cxl, fy - 10);
    flame.cubicTo (cxl + 3, fy - 5, cxl + 6, fy - 1, cxl + 5, fy + 4);
    flame.cubicTo (cxl + 4, fy + 8, cxl - 4, fy + 8, cxl - 5, fy + 4);
    flame.cubicTo (cxl - 6, fy, cxl - 2, fy - 4, cxl, fy - 10);
    flame.closeSubPath();
    svg << filled (lantern, ink);
    svg << filled (flame, gold);

    // The word, set in bold and fitted to the rest of the box.
    const auto font = Quillforge::boldTextFont (100.0f);
    auto word = textPath (font, "thudlantern", -0.02f);
    const auto wb = word.getBounds();
    // The word starts at x 105, 9 past the lantern, and has 226 units up to a margin of 1 at the
    // right edge.
    const float textX = lx + lw + 9, textW = x0 + w - 1 - textX;
    // The smaller ratio wins, so the word keeps its proportions and fits both the width and the 50
    // units of height. The font size of 100 therefore only sets the measuring scale.
    const float s = std::min (textW / wb.getWidth(), (h - 12) / wb.getHeight());
    // The order matters: the bounds go to the origin first, so that scaling doesn't shift the
    // word, and only then to its place, centred in height and 1 lower.
    word.applyTransform (
        juce::AffineTransform::translation (-wb.getX(), -wb.getY()).scaled (s).translated (textX, y0 + (h - wb.getHeight() * s) / 2 + 1));
    svg << filled (word, ink);
    svg << "</svg>\n";
    return svg;
}

juce::String makerLogoSvg()
{
    // View box 0 0 1024 277.775: a quill in a ring, the name, and a line under it.
    const float H = 277.775f;
    juce::String svg = svgHeader ("0 0 1024 277.775", 1024, H);
    const float cx = 139, cy = H / 2, R = 118;

    juce::Path ring;
    ring.addEllipse (cx - R, cy - R, 2 * R, 2 * R);
    ring.addEllipse (cx - R + 12, cy - R + 12, 2 * (R - 12), 2 * (R - 12));
    // Both ellipses run the same way round, so non-zero winding would fill the whole disc. The
    // flag serves the JUCE path, and the last argument of filled carries the rule into the SVG.
    ring.setUsingNonZeroWinding (false);
    svg << filled (ring, ink, true);

    // The quill: a long vane leaning to the right, its shaft and a split nib.
    juce::Path vane;
    vane.startNewSubPath (104, 222);
    vane.cubicTo (110, 170, 150, 92, 214, 52);
    vane.cubicTo (205, 96, 176, 150, 122, 200);
    vane.lineTo (140, 180);
    vane.cubicTo (150, 196, 128, 212, 104, 222);
    vane.closeSubPath();
    svg << filled (vane, ink);
    // The shaft down the middle of the vane, and two splits in its edge, cut in the panel's dark.
    juce::Path shaft;
    shaft.startNewSubPath (112, 208);
    shaft.quadraticTo (146, 146, 204, 64);
    juce::Path cuts;
    // The cuts are painted over the vane rather than taken out of it, so they must come after it.
    juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (cuts, shaft);
    for (auto [x, y] : { std::pair { 182.0f, 104.0f }, std::pair { 160.0f, 140.0f } })
    {
        juce::Path split;
        split.startNewSubPath (x, y);
        split.lineTo (x + 16.0f, y + 3.0f);
        split.lineTo (x + 2.0f, y + 7.0f);
        split.closeSubPath();
        cuts.addPath (split);
    }
    svg << "  <path fill=\"#1c1714\" d=\"" << svgPathData (cuts) << "\"/>\n";
    juce::Path nib;
    nib.startNewSubPath (84, 244);
    nib.lineTo (98, 214);
    nib.lineTo (110, 226);
    nib.closeSubPath();
    svg << filled (nib, ink);

    const auto nameFont = Quillforge::boldTextFont (100.0f);
    auto name = textPath (nameFont, "QUILLFORGE", 0.06f);
    const auto nb = name.getBounds();
    const float nameX = 300, nameW = 1024 - 8 - nameX;
    // Only the width, 716 units, sets the scale; the name's height follows from it and positions
    // the line and words below.
    const float s = nameW / nb.getWidth();
    name.applyTransform (juce::AffineTransform::translation (-nb.getX(), -nb.getY()).scaled (s).translated (nameX, 70));
    svg << filled (name, ink);

    const auto subFont = Quillforge::mediumTextFont (100.0f);
    auto sub = textPath (subFont, "AUDIO WORKSHOP", 0.32f);
    const auto sb = sub.getBounds();
    // Fills the name's width unless that would make the letters taller than 34 units; a narrower
    // result is centred under the name.
    const float ss = std::min (nameW / sb.getWidth(), 34.0f / sb.getHeight());
    sub.applyTransform (juce::AffineTransform::translation (-sb.getX(), -sb.getY())
                            .scaled (ss)
                            .translated (nameX + (nameW - sb.getWidth() * ss) / 2, 70 + nb.getHeight() * s + 30));
    svg << filled (sub, "#7d756c");
    juce::Path rule;
    // The bounds were taken before scaling, hence the factor s. The line starts 14 below the name
    // and is 3 thick, which leaves 13 before the small words at 30.
    rule.addRectangle (nameX, 70 + nb.getHeight() * s + 14, nameW, 3.0f);
    svg << filled (rule, "#7d756c");
    svg << "</svg>\n";
    return svg;
}
} // namespace Art
