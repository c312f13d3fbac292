#pragma once

#include "Quillforge/Kit/Compat/JuceCompat.h"

#include <memory>
#include <mutex>

namespace Quillforge
{
// The editor's only text fonts: Inter Tight at a height in logical pixels. The typefaces are made
// from the embedded font files on first use and shared by every font after that (see
// detail::CoreFontCache for how long).
juce::Font boldTextFont (float height);
juce::Font mediumTextFont (float height);
juce::Font lightTextFont (float height);

namespace detail
{
// Holder of the embedded typefaces, made whole on its creation and unchanged after it.
//
// Lifetime: a SharedService. The first font request creates it; it is held from then until the
// framework's GUI shutdown (by a keeper the framework deletes then), and by each font request
// while it makes its font. The fonts hold their typefaces by reference count, so a font outlives
// the cache safely. Message thread only: making a typeface goes through the framework's font
// code, which has no lock.
class CoreFontCache
{
public:
    enum class Face
    {
        bold,
        medium,
        light
    };

    CoreFontCache();

    static std::shared_ptr<const CoreFontCache> get();
    juce::Typeface::Ptr typeface (Face face) const { return loaded (face).typeface; }

    // What a font height of this face is multiplied by so that its glyphs have the same size on
    // every platform (1 but where JUCE 7 sizes fonts by the Windows metrics).
    float heightScale (Face face) const { return loaded (face).heightScale; }

    struct Loaded
    {
        juce::Typeface::Ptr typeface;
        float heightScale = 1.0f;
    };

private:
    const Loaded& loaded (Face face) const;

    Loaded bold, medium, light;
    mutable std::once_flag kept; // the keeper is given the cache that won the registry, once
};
} // namespace detail
} // namespace Quillforge
