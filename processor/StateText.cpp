#include "processor/StateText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace StateText
{
namespace
{
    // RFC 3629: every character in its shortest form, no surrogates, nothing above U+10FFFF.
    // The reader takes its text to be well-formed UTF-8: a sequence cut short makes it read
    // past the end, and a malformed one turns into different text at every save and restore.
    bool isStrictUtf8 (const unsigned char* text, const unsigned char* end) noexcept
    {
        while (text != end)
        {
            const unsigned lead = *text++;

            if (lead < 0x80)
                continue;

            const int extraBytes = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : 0;

            if (extraBytes == 0 || lead > 0xf4 || end - text < extraBytes)
                return false;

            unsigned codePoint = lead & (0x3fu >> extraBytes);

            for (int i = 0; i < extraBytes; ++i, ++text)
            {
                if ((*text & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (*text & 0x3fu);
            }

            const unsigned smallest[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < smallest[extraBytes] || codePoint > 0x10ffff
                || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
        }

        return true;
    }

    // A recursive descent over the accepted subset. Each function either consumes what it
    // names and returns true, or returns false, which rejects the whole text.
    class Scanner
    {
    public:
        Scanner (const unsigned char* text, int numBytes) noexcept
            : position (text)
            , end (text + numBytes)
        {
        }

        bool document()
        {
            return declaration() && whiteSpaceAndComments() && element() && whiteSpaceAndComments()
                   && position == end;
        }

    private:
        struct Name
        {
            const unsigned char* start;
            std::size_t length;

            bool operator== (const Name& other) const noexcept
            {
                return length == other.length && std::memcmp (start, other.start, length) == 0;
            }

            // In byte order, a name before every longer one that begins with it.
            static bool inOrder (const Name& a, const Name& b) noexcept
            {
                const int order = std::memcmp (a.start, b.start, std::min (a.length, b.length));
                return order < 0 || (order == 0 && a.length < b.length);
            }

            bool is (const char* text) const noexcept
            {
                return length == std::strlen (text) && std::memcmp (start, text, length) == 0;
            }
        };

        const unsigned char* position;
        const unsigned char* const end;
        int elements = 0;
        int attributes = 0; // not counting ids and values

        // The attribute names of the start tag being read; a tag ends before any child starts.
        std::vector<Name> names;

        static bool isSpace (unsigned char c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        }

        static bool isLetter (unsigned char c) noexcept
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        }

        static bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }

        // The next byte is c: consumes it.
        bool next (char c) noexcept
        {
            if (position == end || *position != static_cast<unsigned char> (c))
                return false;

            ++position;
            return true;
        }

        // The next bytes are the ASCII text s: consumes them.
        bool next (const char* s) noexcept
        {
            const auto length = std::strlen (s);

            if (static_cast<std::size_t> (end - position) < length || std::memcmp (position, s, length) != 0)
                return false;

            position += length;
            return true;
        }

        // Moves just past the next occurrence of s; false when there is none.
        bool skipPast (const char* s) noexcept
        {
            const auto* found = std::search (position, end, s, s + std::strlen (s));

            if (found == end)
                return false;

            position = found + std::strlen (s);
            return true;
        }

        // Returns whether there was any.
        bool whiteSpace() noexcept
        {
            const auto* start = position;

            while (position != end && isSpace (*position))
                ++position;

            return position != start;
        }

        bool whiteSpaceAndComments() noexcept
        {
            for (;;)
            {
                whiteSpace();

                if (!next ("<!--"))
                    return true;

                if (!skipPast ("-->"))
                    return false;
            }
        }

        // "<?xml", white space, anything but markup, "?>"; only at the very start, or none.
        bool declaration() noexcept
        {
            if (!next ("<?xml"))
                return true;

            if (!whiteSpace())
                return false;

            static constexpr char closing[] = "?>";
            const auto* close = std::search (position, end, closing, closing + 2);

            if (close == end || std::find (position, close, '<') != close)
                return false;

            position = close + 2;
            return true;
        }

        // ASCII only: a letter, '_' or ':', then letters, digits, '_', ':', '.' and '-'.
        bool name (Name& result) noexcept
        {
            const auto* start = position;

            if (position == end || !(isLetter (*position) || *position == '_' || *position == ':'))
                return false;

            while (position != end
                   && (isLetter (*position) || isDigit (*position) || *position == '_' || *position == ':'
                       || *position == '.' || *position == '-'))
                ++position;

            result = { start, static_cast<std::size_t> (position - start) };
            return true;
        }

        // After '&': one of the five named references, or a character reference of at most
        // 12 decimal or 8 hexadecimal digits (the most the reader reads) naming a character
        // other than U+0000 and the surrogates, up to U+10FFFF.
        bool reference() noexcept
        {
            ++position;

            for (const char* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
                if (next (named))
                    return true;

            if (!next ('#'))
                return false;

            const bool hexadecimal = next ('x');
            const int mostDigits = hexadecimal ? 8 : 12;
            std::uint32_t codePoint = 0;
            int digits = 0;

            for (; position != end; ++position)
            {
                const unsigned char c = *position;
                int digit;

                if (isDigit (c))
                    digit = c - '0';
                else if (hexadecimal && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hexadecimal && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    break;

                codePoint = codePoint * (hexadecimal ? 16u : 10u) + static_cast<std::uint32_t> (digit);

                if (++digits > mostDigits || codePoint > 0x10ffff)
                    return false;
            }

            return digits > 0 && next (';') && codePoint != 0 && (codePoint < 0xd800 || codePoint > 0xdfff);
        }

        // The framework's writer puts these ASCII characters into a value as they are and every
        // other character as a reference.
        static bool isWrittenPlain (unsigned char c) noexcept
        {
            return isLetter (c) || isDigit (c)
                   || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);
        }

        // A quoted value: no '<', '&' only as a reference, and at most mostReferencesPerValue
        // characters that are references or that a save writes as references.
        bool attributeValue() noexcept
        {
            if (position == end || (*position != '"' && *position != '\''))
                return false;

            const char quote = static_cast<char> (*position++);
            int references = 0;

            while (position != end && *position != static_cast<unsigned char> (quote))
            {
                const unsigned char c = *position;

                if (c == '<')
                    return false;

                // One count per character: a continuation byte belongs to its lead byte's.
                if (!isWrittenPlain (c) && (c & 0xc0) != 0x80 && ++references > mostReferencesPerValue)
                    return false;

                if (c == '&')
                {
                    if (!reference())
                        return false;
                }
                else
                {
                    ++position;
                }
            }

            return next (quote);
        }

        // No name twice among the start tag's attributes: sorted, equal names are neighbours.
        bool namesAreUnique()
        {
            std::sort (names.begin(), names.end(), Name::inOrder);
            return std::adjacent_find (names.begin(), names.end()) == names.end();
        }

        // A start tag with its attributes, then either "/>" or '>', the content and the end tag
        // of the same name. Recursion is bounded by the element limit.
        bool element()
        {
            if (++elements > mostElements || !next ('<'))
                return false;

            Name tag {};

            if (!name (tag))
                return false;

            names.clear();

            for (;;)
            {
                const bool spaced = whiteSpace();

                if (next ("/>"))
                    return namesAreUnique();

                if (next ('>'))
                {
                    if (!namesAreUnique())
                        return false;

                    break;
                }

                Name attribute {};

                if (!spaced || !name (attribute))
                    return false;

                if (!attribute.is ("id") && !attribute.is ("value") && ++attributes > mostAttributes)
                    return false;

                names.push_back (attribute);
                whiteSpace();

                if (!next ('='))
                    return false;

                whiteSpace();

                if (!attributeValue())
                    return false;
            }

            while (position != end)
            {
                if (next ("</"))
                {
                    Name closing {};

                    if (!name (closing) || !(closing == tag))
                        return false;

                    whiteSpace();
                    return next ('>');
                }

                if (next ("<!--"))
                {
                    if (!skipPast ("-->"))
                        return false;
                }
                else if (*position == '<')
                {
                    if (!element())
                        return false;
                }
                else if (*position == '&')
                {
                    if (!reference())
                        return false;
                }
                else
                {
                    ++position; // text
                }
            }

            return false; // not closed
        }
    };
} // namespace

bool isWellFormed (const unsigned char* text, int numBytes) noexcept
{
    if (numBytes < 0)
        return false;

    try
    {
        return isStrictUtf8 (text, text + numBytes) && Scanner (text, numBytes).document();
    }
    catch (...)
    {
        return false; // out of memory for the attribute names
    }
}

bool isSafeToParse (const void* data, int sizeInBytes) noexcept
{
    if (sizeInBytes <= 8)
        return true;

    if (data == nullptr)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto length = static_cast<std::int32_t> (
        static_cast<std::uint32_t> (bytes[4]) | static_cast<std::uint32_t> (bytes[5]) << 8
        | static_cast<std::uint32_t> (bytes[6]) << 16 | static_cast<std::uint32_t> (bytes[7]) << 24);

    if (length <= 0)
        return true;

    const auto* text = bytes + 8;
    const auto* end = text + std::min (sizeInBytes - 8, length);
    const auto numBytes = static_cast<int> (std::find (text, end, 0) - text);

    return isWellFormed (text, numBytes);
}
} // namespace StateText
