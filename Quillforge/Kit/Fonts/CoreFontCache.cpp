#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include "Quillforge/Kit/Fonts/VerticalMetrics.h"
#include "Quillforge/Runtime/Threads/SharedService.h"
#include "QuillforgeData.h"

namespace Quillforge
{
namespace detail
{
namespace
{
CoreFontCache::Loaded loadFace (const char* data, int size)
{
    CoreFontCache::Loaded face;
    face.typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#if JUCE_WINDOWS && JUCE_MAJOR_VERSION < 8
    // JUCE 7's Windows typefaces size glyphs by the OS/2 Windows metrics, every other
    // platform's (and JUCE 8's portable metrics) by 'hhea'; Inter Tight's differ by 18 %.
    if (const auto metrics = readVerticalMetrics (data, (size_t) size))
        face.heightScale = windowsToPortableHeight (*metrics);
#endif
    return face;
}

// Holds the cache until the framework's GUI shutdown, so that a session makes its typefaces once
// rather than at every font request.
class Keeper : private juce::DeletedAtShutdown
{
public:
    explicit Keeper (std::shared_ptr<const CoreFontCache> c) : cache (std::move (c)) {}

private:
    const std::shared_ptr<const CoreFontCache> cache;
};
} // namespace

CoreFontCache::CoreFontCache()
    : bold (loadFace (QuillforgeData::InterTightBold_ttf, QuillforgeData::InterTightBold_ttfSize)),
      medium (loadFace (QuillforgeData::InterTightMedium_ttf, QuillforgeData::InterTightMedium_ttfSize)),
      light (loadFace (QuillforgeData::InterTightLight_ttf, QuillforgeData::InterTightLight_ttfSize))
{
}

std::shared_ptr<const CoreFontCache> CoreFontCache::get()
{
    auto cache = SharedService<const CoreFontCache>::acquire ([] { return std::make_shared<const CoreFontCache>(); });
    std::call_once (cache->kept, [&cache] { new Keeper (cache); });
    return cache;
}

const CoreFontCache::Loaded& CoreFontCache::loaded (Face face) const
{
    switch (face)
    {
        case Face::bold: return bold;
        case Face::medium: return medium;
        case Face::light: break;
    }
    return light;
}
} // namespace detail

namespace
{
juce::Font fontFor (detail::CoreFontCache::Face face, float height)
{
    const auto cache = detail::CoreFontCache::get();
    return juce::Font (Compat::FontOptions().withTypeface (cache->typeface (face)).withHeight (height * cache->heightScale (face)));
}
} // namespace

juce::Font boldTextFont (float height) { return fontFor (detail::CoreFontCache::Face::bold, height); }
juce::Font mediumTextFont (float height) { return fontFor (detail::CoreFontCache::Face::medium, height); }
juce::Font lightTextFont (float height) { return fontFor (detail::CoreFontCache::Face::light, height); }
} // namespace Quillforge
