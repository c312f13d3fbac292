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

private:
    CoreFontCache() = default;

    juce::Typeface::Ptr bold, medium, light;
    static CoreFontCache* instance;
};
} // namespace detail
} // namespace Quillforge
