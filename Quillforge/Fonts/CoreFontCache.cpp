/*
 * Builds fonts from three embedded typefaces, each loaded the first time it is asked for. The
 * public functions go through fontFor, which takes the typeface and its height scale from the same
 * cache slot, filled by load(). The cache creates itself on demand and is deleted by JUCE at
 * shutdown.
 */
#include "Quillforge/Fonts/CoreFontCache.h"

#include "Quillforge/Fonts/VerticalMetrics.h"
#include "QuillforgeData.h"

namespace Quillforge
{
namespace detail
{
CoreFontCache* CoreFontCache::instance = nullptr;

CoreFontCache::~CoreFontCache()
{
    // Clearing the pointer makes a later get() build a new cache rather than return a deleted one.
    if (instance == this)
        instance = nullptr;
}

CoreFontCache& CoreFontCache::get()
{
    if (instance == nullptr)
        instance = new CoreFontCache();
    return *instance;
}

CoreFontCache::Loaded& CoreFontCache::load (Face face)
{
    auto make = [] (Loaded& slot, const char* data, int size) -> Loaded&
    {
        // A slot whose typeface could not be made stays null, so the next request tries again.
        if (slot.typeface == nullptr)
        {
            slot.typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
            // JUCE 7's Windows typefaces size glyphs by the OS/2 Windows metrics, every other
            // platform's (and JUCE 8's portable metrics) by 'hhea'; Inter Tight's differ by 18 %.
            if (const auto metrics = readVerticalMetrics (data, (size_t) size))
                slot.heightScale = windowsToPortableHeight (*metrics);
#endif
        }
        return slot;
    };

    switch (face)
    {
        case Face::bold: return make (bold, QuillforgeData::InterTightBold_ttf, QuillforgeData::InterTightBold_ttfSize);
        case Face::medium: return make (medium, QuillforgeData::InterTightMedium_ttf, QuillforgeData::InterTightMedium_ttfSize);
        case Face::light: break;
    }
    // Light sits outside the switch so that every path returns a slot.
    return make (light, QuillforgeData::InterTightLight_ttf, QuillforgeData::InterTightLight_ttfSize);
}

juce::Typeface::Ptr CoreFontCache::typeface (Face face) { return load (face).typeface; }
float CoreFontCache::heightScale (Face face) { return load (face).heightScale; }
} // namespace detail

namespace
{
juce::Font fontFor (detail::CoreFontCache::Face face, float height)
{
    auto& cache = detail::CoreFontCache::get();
    // Callers pass the portable height; with a scale of 1.2, a request for 20 becomes a JUCE
    // height of 24.
    return juce::Font (juce::FontOptions().withTypeface (cache.typeface (face)).withHeight (height * cache.heightScale (face)));
}
} // namespace

juce::Font boldTextFont (float height) { return fontFor (detail::CoreFontCache::Face::bold, height); }
juce::Font mediumTextFont (float height) { return fontFor (detail::CoreFontCache::Face::medium, height); }
juce::Font lightTextFont (float height) { return fontFor (detail::CoreFontCache::Face::light, height); }
} // namespace Quillforge
