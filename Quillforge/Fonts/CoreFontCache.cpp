#include "Quillforge/Fonts/CoreFontCache.h"

#include "QuillforgeData.h"

namespace Quillforge
{
namespace detail
{
CoreFontCache* CoreFontCache::instance = nullptr;

CoreFontCache::~CoreFontCache()
{
    if (instance == this)
        instance = nullptr;
}

CoreFontCache& CoreFontCache::get()
{
    if (instance == nullptr)
        instance = new CoreFontCache();
    return *instance;
}

juce::Typeface::Ptr CoreFontCache::typeface (Face face)
{
    auto make = [] (juce::Typeface::Ptr& slot, const char* data, int size)
    {
        if (slot == nullptr)
            slot = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        return slot;
    };

    switch (face)
    {
        case Face::bold: return make (bold, QuillforgeData::InterTightBold_ttf, QuillforgeData::InterTightBold_ttfSize);
        case Face::medium: return make (medium, QuillforgeData::InterTightMedium_ttf, QuillforgeData::InterTightMedium_ttfSize);
        case Face::light: return make (light, QuillforgeData::InterTightLight_ttf, QuillforgeData::InterTightLight_ttfSize);
    }
    return nullptr;
}
} // namespace detail

namespace
{
juce::Font fontFor (detail::CoreFontCache::Face face, float height)
{
    return juce::Font (juce::FontOptions().withTypeface (detail::CoreFontCache::get().typeface (face)).withHeight (height));
}
} // namespace

juce::Font boldTextFont (float height) { return fontFor (detail::CoreFontCache::Face::bold, height); }
juce::Font mediumTextFont (float height) { return fontFor (detail::CoreFontCache::Face::medium, height); }
juce::Font lightTextFont (float height) { return fontFor (detail::CoreFontCache::Face::light, height); }
} // namespace Quillforge
