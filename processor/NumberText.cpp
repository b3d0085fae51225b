#include "processor/NumberText.h"

#include <cstdint>
#include <limits>

namespace NumberText
{
namespace
{
    // The framework keeps 17 significant digits and one for rounding; before the point, each
    // digit beyond them raises the exponent by one instead.
    constexpr int mostSignificantDigits = 17 + 1;
    constexpr std::int64_t largestExponent = std::numeric_limits<int>::max();

    // What the reading of a mantissa leaves for the exponent's arithmetic.
    struct Mantissa
    {
        bool digitFound = false;
        bool pointFound = false;
        std::int64_t droppedIntegerDigits = 0; // added to the exponent
        std::int64_t fractionDigits = 0;       // MinGW: subtracted from it for the fraction's part
        bool fractionIsZero = true;            // MinGW: a zero fraction is never scaled
    };

#if JUCE_MINGW
    // The MinGW build's own digit loop: every digit after the point counts for the fraction's
    // scale, including leading zeros, up to the first digit beyond the significant ones, which
    // only rounds; the digits after that are skipped.
    Mantissa readMantissa (juce::CharPointer_UTF8& text) noexcept
    {
        Mantissa m;
        int significantDigits = 0;
        int digit = 0;

        for (;;)
        {
            if (text.isDigit())
            {
                const int lastDigit = digit;
                digit = static_cast<int> (text.getAndAdvance()) - '0';
                m.digitFound = true;

                if (m.pointFound)
                    ++m.fractionDigits;

                if (significantDigits == 0 && digit == 0)
                    continue; // a leading zero

                if (++significantDigits > mostSignificantDigits)
                {
                    const bool roundsUp = digit > 5 || (digit == 5 && (lastDigit & 1) != 0);

                    if (m.pointFound)
                    {
                        --m.fractionDigits;
                        m.fractionIsZero = m.fractionIsZero && !roundsUp;
                    }
                    else
                    {
                        ++m.droppedIntegerDigits;
                    }

                    for (; text.isDigit(); ++text)
                        if (!m.pointFound)
                            ++m.droppedIntegerDigits;
                }
                else if (m.pointFound && digit != 0)
                {
                    m.fractionIsZero = false;
                }
            }
            else if (!m.pointFound && *text == '.')
            {
                ++text;
                m.pointFound = true;

                if (significantDigits > mostSignificantDigits)
                {
                    while (text.isDigit())
                        ++text;

                    break;
                }
            }
            else
            {
                break;
            }
        }

        return m;
    }
#else
    Mantissa readMantissa (juce::CharPointer_UTF8& text) noexcept
    {
        Mantissa m;
        int significantDigits = 0;

        for (;;)
        {
            if (text.isDigit())
            {
                const auto digit = static_cast<int> (text.getAndAdvance()) - '0';
                m.digitFound = true;

                if (significantDigits >= mostSignificantDigits)
                {
                    if (!m.pointFound)
                        ++m.droppedIntegerDigits;
                }
                else if (m.pointFound || significantDigits > 0 || digit != 0)
                {
                    ++significantDigits; // else a leading zero
                }
            }
            else if (!m.pointFound && *text == '.')
            {
                ++text;
                m.pointFound = true;
            }
            else
            {
                break;
            }
        }

        return m;
    }
#endif
} // namespace

bool exponentOverflows (juce::CharPointer_UTF8 text) noexcept
{
    text = text.findEndOfWhitespace();

    // One sign. The framework reads "nan" and "inf" (in any letter case) here and stops, and
    // stops at any other letter too: no mantissa, below, follows either.
    if (*text == '-' || *text == '+')
        ++text;

    const auto mantissa = readMantissa (text);

    // Without a digit in the mantissa the number is 0 and no exponent is read.
    if (!mantissa.digitFound || (*text != 'e' && *text != 'E'))
        return false;

    ++text;
    bool positive = true;

    if (*text == '-' || *text == '+')
        positive = *text++ == '+';

    // The digits are accumulated before the sign is applied.
    std::int64_t magnitude = 0;

    while (text.isDigit())
    {
        magnitude = magnitude * 10 + (static_cast<int> (text.getAndAdvance()) - '0');

        if (magnitude > largestExponent)
            return true;
    }

    const auto exponent = positive ? magnitude : -magnitude;

    if (exponent + mantissa.droppedIntegerDigits > largestExponent)
        return true;

#if JUCE_MINGW
    // The fraction's part is scaled by the exponent less its digits, negated when below zero,
    // which the smallest int cannot be (a zero fraction is returned before).
    constexpr std::int64_t smallestExponent = std::numeric_limits<int>::min();

    if (mantissa.pointFound)
    {
        const auto fractionExponent = exponent - mantissa.fractionDigits;

        if (fractionExponent < smallestExponent
            || (fractionExponent == smallestExponent && !mantissa.fractionIsZero))
            return true;
    }
#endif

    return false;
}
} // namespace NumberText
