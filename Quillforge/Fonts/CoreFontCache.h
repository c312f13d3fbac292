#pragma once

#include "Quillforge/Compat/JuceCompat.h"

namespace Quillforge
{
// The editor's only text fonts: Inter Tight at a height in logical pixels. The typefaces are made
// from the embedded font files on first use and shared by every font after that.
juce::Font boldTextFont (float height);
juce::Font mediumTextFont (float height);
juce::Font lightTextFont (float height);

namespace detail
{
// Process-wide holder of the embedded typefaces, alive from the first font request until JUCE's
// shutdown of deleted-at-shutdown objects. Message thread only: there is no lock.
class CoreFontCache : public juce::DeletedAtShutdown
{
public:
    enum class Face
    {
        bold,
        medium,
        light
    };

    ~CoreFontCache() override;

    static CoreFontCache& get();
    juce::Typeface::Ptr typeface (Face face);

    // What a font height of this face is multiplied by so that its glyphs have the same size on
    // every platform (1 but where JUCE 7 sizes fonts by the Windows metrics).
    float heightScale (Face face);

private:
    CoreFontCache() = default;

    struct Loaded
    {
        juce::Typeface::Ptr typeface;
        float heightScale = 1.0f;
    };
    Loaded& load (Face face);

    Loaded bold, medium, light;
    static CoreFontCache* instance;
};
} // namespace detail
} // namespace Quillforge
