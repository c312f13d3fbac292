/*
 * Accepts a text only if all of it, once trimmed, is a plain decimal number, and leaves the
 * conversion to the framework. One index moves over an optional sign, digits with an optional
 * point and an optional exponent; anything left over, as in "1.5x", refuses the text.
 */
#include "Quillforge/Text/PlainNumber.h"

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
    // Digits on one side of the point are enough: "5." and ".5" pass, "-" and "." do not.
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
} // namespace Quillforge
