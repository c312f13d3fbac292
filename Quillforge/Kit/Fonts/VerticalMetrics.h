#pragma once

#include <cstddef>
#include <optional>

namespace Quillforge
{
// A font file's two sets of vertical metrics, in font units: the 'hhea' ascender and descender
// (what JUCE 8's portable metrics and the FreeType and CoreText typefaces use) and the OS/2 table's
// Windows ascent and descent (what GDI sizes a font by).
struct VerticalMetrics
{
    int unitsPerEm = 0;
    int ascender = 0, descender = 0; // hhea; the descender is negative
    int winAscent = 0, winDescent = 0; // OS/2; both positive
};

// Nothing when the data is not a TrueType/OpenType font with 'head', 'hhea' and 'OS/2' tables.
std::optional<VerticalMetrics> readVerticalMetrics (const void* fontData, size_t size);

// The factor to multiply a font height by so that a typeface which sizes its glyphs by the Windows
// metrics draws them as large as one that sizes them by 'hhea'.
float windowsToPortableHeight (const VerticalMetrics& metrics);
} // namespace Quillforge
