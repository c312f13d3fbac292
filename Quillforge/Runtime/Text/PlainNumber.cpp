/*
 * Parses numbers from text in two ways. The strict reader moves one index over the whole trimmed
 * text and converts it only if nothing is left over. The lenient one accumulates the digits
 * itself, clamping before a step could overflow.
 */
#include "Quillforge/Runtime/Text/PlainNumber.h"

#include <limits>

namespace Quillforge
{
std::optional<double> readPlainDecimal (const juce::String& text)
{
    const auto trimmed = text.trim();
    const int length = trimmed.length();
    // Longer than any double written in full, so nothing real is refused.
    if (length == 0 || length > 48)
        return {};
    int i = 0;
    auto digits = [&]
    {
        const int from = i;
        while (i < length && juce::CharacterFunctions::isDigit (trimmed[i]))
            ++i;
        return i - from;
    };
    if (trimmed[i] == '+' || trimmed[i] == '-')
        ++i;
    int mantissaDigits = digits();
    if (i < length && trimmed[i] == '.')
    {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass but "." does not.
    if (mantissaDigits == 0)
        return {};
    if (i < length && (trimmed[i] == 'e' || trimmed[i] == 'E'))
    {
        ++i;
        if (i < length && (trimmed[i] == '+' || trimmed[i] == '-'))
            ++i;
        const int exponentDigits = digits();
        if (exponentDigits == 0 || exponentDigits > 3)
            return {};
    }
    if (i != length)
        return {};
    return trimmed.getDoubleValue();
}

int readLeadingWholeNumber (const juce::String& text)
{
    auto c = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *c == '-';
    if (negative)
        ++c;

    // Gathered as a negative number, whose range reaches one further than the positive one.
    constexpr auto lowest = std::numeric_limits<int>::min();
    int value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        const int digit = (int) (*c - '0');
        // The division rounds towards zero, which makes the test exact: at -214748364 a digit 8
        // still fits and gives lowest, while a 9 compares with -214748363 and clamps. Once at
        // lowest, further digits keep it there.
        value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
    }

    if (negative)
        return value;
    return value == lowest ? std::numeric_limits<int>::max() : -value;
}
} // namespace Quillforge
