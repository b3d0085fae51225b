#include "processor/NumberText.h"

#include <cstdint>
#include <limits>

namespace NumberText
{
bool exponentOverflows (juce::CharPointer_UTF8 text) noexcept
{
    // The framework keeps 17 significant digits and one for rounding; before the point, each
    // digit beyond them raises the exponent by one instead.
    constexpr int mostSignificantDigits = 17 + 1;
    constexpr std::int64_t largestExponent = std::numeric_limits<int>::max();

    text = text.findEndOfWhitespace();

    // One sign. The framework reads "nan" and "inf" (in any letter case) here and stops, and
    // stops at any other letter too: no mantissa, below, follows either.
    if (*text == '-' || *text == '+')
        ++text;

    bool pointFound = false;
    bool digitFound = false;
    int significantDigits = 0;
    std::int64_t extraExponent = 0;

    for (;;)
    {
        if (text.isDigit())
        {
            const auto digit = static_cast<int> (text.getAndAdvance()) - '0';
            digitFound = true;

            if (significantDigits >= mostSignificantDigits)
            {
                if (!pointFound)
                    ++extraExponent;
            }
            else if (pointFound || significantDigits > 0 || digit != 0)
            {
                ++significantDigits; // else a leading zero
            }
        }
        else if (!pointFound && *text == '.')
        {
            ++text;
            pointFound = true;
        }
        else
        {
            break;
        }
    }

    // Without a digit in the mantissa the number is 0 and no exponent is read.
    if (!digitFound || (*text != 'e' && *text != 'E'))
        return false;

    ++text;
    bool positive = true;

    if (*text == '-' || *text == '+')
        positive = *text++ == '+';

    std::int64_t exponent = 0;

    while (text.isDigit())
    {
        exponent = exponent * 10 + (static_cast<int> (text.getAndAdvance()) - '0');

        if (exponent > largestExponent)
            return true;
    }

    // Negated, the exponent with the extra digits added stays within the int.
    return positive && exponent + extraExponent > largestExponent;
}
} // namespace NumberText
