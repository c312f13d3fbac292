#pragma once

// The kit is written against JUCE 8's font options and timed callbacks. On older JUCE these two
// small stand-ins give the same behaviour, so the code reads the same on both. They live in our
// namespace, not the framework's, so that nobody takes them for its API: on JUCE 8 the names here
// are the framework's own classes.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace Quillforge::Compat
{
#if JUCE_MAJOR_VERSION < 8
// The part of JUCE 8's FontOptions the kit uses: a typeface or a name and style, a height, a
// horizontal scale and extra kerning, turned into a Font by conversion (JUCE 8 has a Font
// constructor taking the options instead).
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight) : height (fontHeight) {}
    FontOptions (const juce::String& typefaceName, float fontHeight, int styleFlags)
        : name (typefaceName), height (fontHeight), flags (styleFlags)
    {
    }

    [[nodiscard]] FontOptions withTypeface (juce::Typeface::Ptr tf) const { return with (&FontOptions::typeface, std::move (tf)); }
    [[nodiscard]] FontOptions withName (const juce::String& n) const { return with (&FontOptions::name, n); }
    [[nodiscard]] FontOptions withStyle (const juce::String& s) const { return with (&FontOptions::style, s); }
    [[nodiscard]] FontOptions withHeight (float h) const { return with (&FontOptions::height, h); }
    [[nodiscard]] FontOptions withHorizontalScale (float s) const { return with (&FontOptions::horizontalScale, s); }
    [[nodiscard]] FontOptions withKerningFactor (float k) const { return with (&FontOptions::kerning, k); }

    juce::Typeface::Ptr getTypeface() const { return typeface; }
    juce::String getName() const { return name; }
    juce::String getStyle() const { return style; }
    float getHeight() const { return height; }
    float getHorizontalScale() const { return horizontalScale; }
    float getKerningFactor() const { return kerning; }

    operator juce::Font() const
    {
        juce::Font font = typeface != nullptr
                              ? juce::Font (typeface)
                              : juce::Font (name.isEmpty() ? juce::Font::getDefaultSansSerifFontName() : name, height, flags);
        if (typeface == nullptr && style.isNotEmpty())
            font.setTypefaceStyle (style);
        font.setHeight (height);
        font.setHorizontalScale (horizontalScale);
        font.setExtraKerningFactor (kerning);
        return font;
    }

private:
    template <typename Member, typename Value> FontOptions with (Member member, Value&& value) const
    {
        auto copy = *this;
        copy.*member = std::forward<Value> (value);
        return copy;
    }

    juce::Typeface::Ptr typeface;
    juce::String name, style;
    float height = 14.0f;
    int flags = juce::Font::plain;
    float horizontalScale = 1.0f;
    float kerning = 0.0f;
};

// JUCE 8's Timer that calls a function.
class TimedCallback final : private juce::Timer
{
public:
    TimedCallback() = default;
    explicit TimedCallback (std::function<void()> fn) : callback (std::move (fn)) {}
    ~TimedCallback() noexcept override { stopTimer(); }

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::startTimerHz;
    using juce::Timer::stopTimer;

    std::function<void()> callback;

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }
};
#else
using FontOptions = juce::FontOptions;
using TimedCallback = juce::TimedCallback;
#endif
} // namespace Quillforge::Compat
