// State save and restore: the blob's layout, the round trip, the blobs that must be
// ignored, and well-formed trees with values no parameter can hold.

#include "ProcessorTestSupport.h"
#include "processor/StateText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ProcessorTestSupport;

namespace
{
std::string xmlTextOf (const std::vector<std::uint8_t>& blob)
{
    return { blob.begin() + 8, blob.end() - 1 };
}

std::uint32_t lengthField (const std::vector<std::uint8_t>& blob)
{
    return (std::uint32_t) blob[4] | ((std::uint32_t) blob[5] << 8) | ((std::uint32_t) blob[6] << 16)
           | ((std::uint32_t) blob[7] << 24);
}

// A processor whose parameters hold values other than the defaults. Its working
// settings hold values no copy makes, so that whatever an ignored blob might touch
// shows, or (playing) the copy of the parameters that prepareToPlay makes.
struct ProcessorWithKnownState
{
    enum class Working
    {
        sentinels,
        playing
    };

    explicit ProcessorWithKnownState (Working working = Working::sentinels)
    {
        setParameters (processor, values);

        if (working == Working::sentinels)
            writeSentinels (processor);
        else
            processor.prepareToPlay (44100.0, 512);

        before = processor.valueTreeState.copyState();
    }

    void expectUnchanged()
    {
        const auto raw = rawValues (processor);

        for (size_t i = 0; i < raw.size(); ++i)
            EXPECT_NEAR (raw[i], values[i], 1e-4f) << ParameterIDs::inHostOrder[i];

        EXPECT_EQ (workingSettings (processor), sentinelSettings);
        EXPECT_TRUE (processor.valueTreeState.copyState().isEquivalentTo (before));
    }

    const ParameterValues values { -25.5f, -30.25f, 4.5f, 7.75f, 2.0f, 3.0f };
    CompressorAudioProcessor processor;
    juce::ValueTree before;
};

// A valid state different from ProcessorWithKnownState's, as XML text.
const char* otherStateXml =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<PARAMETERS><PARAM id="topValue" value="-9.5"/><PARAM id="midValue" value="-15.0"/>)"
    R"(<PARAM id="lowValue" value="1.5"/><PARAM id="gain" value="-3.25"/>)"
    R"(<PARAM id="curveMode" value="0.0"/><PARAM id="backColor" value="1.0"/></PARAMETERS>)";

const ParameterValues otherStateValues { -9.5f, -15.0f, 1.5f, -3.25f, 0.0f, 1.0f };

std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    for (auto pos = text.find (from); pos != std::string::npos; pos = text.find (from, pos + to.size()))
        text.replace (pos, from.size(), to);

    return text;
}
} // namespace

//==============================================================================
TEST (State, FreshProcessorSavesTheDefaultsInTheFrameworkBlobFormat)
{
    CompressorAudioProcessor processor;
    const auto blob = saveState (processor);

    ASSERT_GT (blob.size(), 9u);
    EXPECT_EQ (std::string (blob.begin(), blob.begin() + 4), "VC2!");
    EXPECT_EQ (lengthField (blob), blob.size() - 9);
    EXPECT_EQ (blob.back(), 0);

    const auto text = xmlTextOf (blob);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "one line";
    EXPECT_EQ (text.rfind ("<?xml", 0), 0u) << text;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("PARAMETERS"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 6);

    // Every child a PARAM with exactly an id and a value; choices as their 0-based index.
    const std::map<juce::String, double> expected {
        { "topValue", -18.0 }, { "midValue", -12.0 }, { "lowValue", 0.0 },
        { "gain", 0.0 },       { "curveMode", 1.0 },  { "backColor", 0.0 },
    };
    std::map<juce::String, double> found;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), juce::String ("PARAM"));
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getNumChildElements(), 0);
        found[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value", 1.0e9);
    }

    ASSERT_EQ (found.size(), expected.size());

    for (const auto& [id, value] : expected)
        EXPECT_NEAR (found[id], value, 1e-4) << id;
}

TEST (State, SavingClearsTheNewDataFlagAndChangesNothingElse)
{
    ProcessorWithKnownState known;
    auto& processor = known.processor;
    processor.newDataFlag.store (true);
    processor.noScrollFlag.store (false);

    const auto first = saveState (processor);

    EXPECT_FALSE (processor.newDataFlag.load());
    EXPECT_FALSE (processor.noScrollFlag.load());
    known.expectUnchanged();

    // Saving twice gives the same blob.
    EXPECT_EQ (saveState (processor), first);
}

TEST (State, RoundTripIntoASecondProcessor)
{
    const std::vector<ParameterValues> sets {
        { -25.5f, -30.25f, 4.5f, 7.75f, 2.0f, 3.0f },
        { -33.0f, -36.0f, 0.0f, -12.0f, 0.0f, 0.0f },
        { 0.0f, -3.0f, 6.0f, 12.0f, 2.0f, 5.0f },
        { -17.99f, -12.01f, 0.01f, -0.01f, 1.0f, 4.0f },
    };

    for (const auto& values : sets)
    {
        SCOPED_TRACE (::testing::PrintToString (values));
        CompressorAudioProcessor source;
        setParameters (source, values);
        const auto blob = saveState (source);

        CompressorAudioProcessor target;
        target.prepareToPlay (44100.0, 512);
        restoreState (target, blob);

        // The parameters bit for bit, and (without an editor, without prepareToPlay) the
        // working settings follow at once, so a restore while playing is heard.
        EXPECT_EQ (rawValues (target), rawValues (source));
        EXPECT_EQ (workingSettings (target), expectedWorkingSettings (rawValues (source)));
        EXPECT_EQ (saveState (target), blob);

        // The same blob back into the processor that wrote it changes nothing.
        restoreState (source, blob);
        EXPECT_EQ (rawValues (source), rawValues (target));
    }
}

//==============================================================================
// Blobs that fail a test are ignored: parameters, state tree and working settings stay.
TEST (State, BadBlobsAreIgnored)
{
    const auto good = blobAround (otherStateXml);

    struct BadBlob
    {
        const char* description;
        std::vector<std::uint8_t> bytes;
        int sizeOverride = -2; // -2: the vector's size
    };

    std::vector<BadBlob> cases;
    cases.push_back ({ "no data", {} });
    cases.push_back ({ "one byte", { 'V' } });
    cases.push_back ({ "eight bytes: magic and a length, no text", { good.begin(), good.begin() + 8 } });

    {
        auto b = good;
        b[3] = '?';
        cases.push_back ({ "magic VC2?", b });
    }
    {
        auto b = good;
        std::swap (b[0], b[3]);
        std::swap (b[1], b[2]);
        cases.push_back ({ "magic in the wrong byte order", b });
    }
    {
        auto b = good;
        setLengthField (b, 0);
        cases.push_back ({ "length 0", b });
    }
    {
        auto b = good;
        setLengthField (b, 0x80000000u);
        cases.push_back ({ "length 0x80000000", b });
    }
    {
        auto b = good;
        setLengthField (b, 0xFFFFFFFFu);
        cases.push_back ({ "length 0xFFFFFFFF", b });
    }
    {
        auto b = good;
        setLengthField (b, 20);
        cases.push_back ({ "length cuts the text short", b });
    }
    {
        std::vector<std::uint8_t> b (good.begin(), good.begin() + (long) good.size() / 2);
        cases.push_back ({ "data cut in the middle of the text", b });
    }
    cases.push_back ({ "a negative size", good, -1 });
    cases.push_back ({ "a size of 8", good, 8 });
    cases.push_back ({ "text that is not XML", blobAround ("PARAMETERS topValue=-9.5") });
    cases.push_back ({ "only white space", blobAround ("   ") });
    cases.push_back (
        { "unclosed root element", blobAround ("<PARAMETERS><PARAM id=\"topValue\" value=\"-9.5\"/>") });
    cases.push_back (
        { "root of another name", blobAround (replaceAll (otherStateXml, "PARAMETERS", "STATE")) });
    cases.push_back (
        { "root named like a child", blobAround (replaceAll (otherStateXml, "PARAMETERS", "PARAM")) });
    cases.push_back (
        { "root name with a prefix", blobAround (replaceAll (otherStateXml, "PARAMETERS", "MYPARAMETERS")) });
    cases.push_back ({ "state wrapped in another element",
                       blobAround (std::string ("<WRAP>") + (otherStateXml + 38) + "</WRAP>") });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ProcessorWithKnownState known;
        const auto size = c.sizeOverride == -2 ? (int) c.bytes.size() : c.sizeOverride;
        known.processor.setStateInformation (c.bytes.empty() ? nullptr : c.bytes.data(), size);
        known.expectUnchanged();
    }
}

// Blobs that look odd but pass every test are restored.
TEST (State, BlobsThatPassEveryTestAreRestored)
{
    const auto good = blobAround (otherStateXml);

    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases;
    cases.emplace_back ("as written", good);
    cases.emplace_back ("root in lower case",
                        blobAround (replaceAll (otherStateXml, "PARAMETERS", "parameters")));
    cases.emplace_back ("root in mixed case",
                        blobAround (replaceAll (otherStateXml, "PARAMETERS", "Parameters")));
    cases.emplace_back ("without the XML declaration", blobAround (otherStateXml + 38));

    {
        // The text is cut to the bytes present, and what is present still parses.
        auto b = good;
        setLengthField (b, lengthField (b) + 1000);
        cases.emplace_back ("length larger than the data", b);
    }
    {
        // Bytes behind the stated length are not read.
        auto b = good;
        b.back() = '<';
        const std::string junk = "<<not xml at all & not a zero";
        b.insert (b.end(), junk.begin(), junk.end());
        cases.emplace_back ("junk behind the stated length", b);
    }

    for (const auto& [description, bytes] : cases)
    {
        SCOPED_TRACE (description);
        ProcessorWithKnownState known;
        restoreState (known.processor, bytes);

        const auto raw = rawValues (known.processor);

        for (size_t i = 0; i < raw.size(); ++i)
            EXPECT_NEAR (raw[i], otherStateValues[i], 1e-4f) << ParameterIDs::inHostOrder[i];

        EXPECT_EQ (workingSettings (known.processor), expectedWorkingSettings (raw));
    }
}

// The framework's XML reader is given only text of the kind a save writes: one well-formed
// element tree in a plain subset of XML. Odd text inside the subset is restored; anything
// outside it is ignored like any other blob that is not ours.
TEST (State, OnlyWellFormedTextInThePlainSubsetIsRead)
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const std::string body = otherStateXml + declaration.size();

    auto edited = [&] (const std::string& from, const std::string& to)
    { return replaceAll (otherStateXml, from, to); };

    struct Case
    {
        const char* description;
        std::string text;
        bool restored;
    };

    const std::vector<Case> cases {
        { "white space and comments around and between elements",
          declaration + "\n<!-- saved -->\n" + replaceAll (body, "/><", "/>\r\n  <!-- - -->\t<")
              + "\n<!---->\n",
          true },
        { "single quotes and white space around '='", edited (R"(id="topValue")", "id = 'topValue'"), true },
        { "character references in a value", edited (R"("-9.5")", R"("&#45;9&#x2E;5")"), true },
        { "named references and the largest characters in another attribute",
          edited (R"(id="gain")", R"(id="gain" note="&amp;&lt;&gt;&quot;&apos;&#x10FFFF;&#000000000065;")"),
          true },
        { "text in an element, and white space in its end tag",
          edited (R"(value="-3.25"/>)", R"(value="-3.25">some text</PARAM >)"),
          true },

        { "an end tag of another name", edited (R"(value="-3.25"/>)", R"(value="-3.25"></PARAMS>)"), false },
        { "an element left open", edited (R"(value="-3.25"/>)", R"(value="-3.25">)"), false },
        { "text after the root element", std::string (otherStateXml) + "x", false },
        { "a second root element", std::string (otherStateXml) + "<PARAMETERS/>", false },
        { "text before the root element", declaration + "x" + body, false },
        { "a declaration after white space", " " + std::string (otherStateXml), false },
        { "an unknown named reference", edited ("-9.5", "&minus;9.5"), false },
        { "a named reference in capitals", edited (R"(id="gain")", R"(id="gain" note="&AMP;")"), false },
        { "a bare ampersand", edited (R"(id="gain")", R"(id="gain" note="a & b")"), false },
        { "a reference to U+0000", edited (R"(id="gain")", R"(id="gain" note="&#0;")"), false },
        { "a reference to a surrogate", edited (R"(id="gain")", R"(id="gain" note="&#xD800;")"), false },
        { "a reference above U+10FFFF", edited (R"(id="gain")", R"(id="gain" note="&#x110000;")"), false },
        { "a reference of 13 decimal digits",
          edited (R"(id="gain")", R"(id="gain" note="&#0000000000065;")"),
          false },
        { "a reference of 9 hexadecimal digits",
          edited (R"(id="gain")", R"(id="gain" note="&#x000000041;")"),
          false },
        { "a reference with an upper-case X", edited (R"(id="gain")", R"(id="gain" note="&#X41;")"), false },
        { "a reference without digits", edited (R"(id="gain")", R"(id="gain" note="&#x;")"), false },
        { "a reference without its semicolon", edited (R"(id="gain")", R"(id="gain" note="&#65 ")"), false },
        { "'<' in an attribute value", edited (R"(id="gain")", R"(id="gain" note="a<b")"), false },
        { "an unquoted attribute value", edited (R"(id="gain")", R"(id=gain)"), false },
        { "an attribute without a value", edited (R"(id="gain")", R"(id="gain" note)"), false },
        { "attributes without white space between them",
          edited (R"(" value="-3.25")", R"("value="-3.25")"),
          false },
        { "an attribute repeated in an element", edited (R"(id="gain")", R"(id="gain" id="gain")"), false },
        { "a CDATA section", edited ("</PARAMETERS>", "<![CDATA[x]]></PARAMETERS>"), false },
        { "a comment left open", edited ("</PARAMETERS>", "<!-- </PARAMETERS>"), false },
        { "a name with a letter outside ASCII",
          edited ("</PARAMETERS>", "<\xc3\x89 a=\"1\"/></PARAMETERS>"),
          false },
        { "a name starting with a digit", edited ("</PARAMETERS>", "<1a/></PARAMETERS>"), false },
        { "white space after '<'", edited ("<PARAM id=\"gain\"", "< PARAM id=\"gain\""), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ProcessorWithKnownState known;
        restoreState (known.processor, blobAround (c.text));

        if (!c.restored)
        {
            known.expectUnchanged();
            continue;
        }

        const auto raw = rawValues (known.processor);

        for (size_t i = 0; i < raw.size(); ++i)
            EXPECT_NEAR (raw[i], otherStateValues[i], 1e-4f) << ParameterIDs::inHostOrder[i];
    }
}

//==============================================================================
// A well-formed tree may still carry anything: values out of range, not numbers at all,
// duplicated or missing entries. Afterwards every parameter and every working setting is
// finite and in range, and nothing crashes.
namespace
{
std::string paramElement (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string treeText (const std::vector<std::string>& children)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS>";

    for (const auto& child : children)
        text += child;

    return text + "</PARAMETERS>";
}

// The other state's six children, with the one of index `replaced` swapped for `value`.
std::vector<std::string> otherStateWith (size_t replaced, const std::string& value)
{
    const char* values[] = { "-9.5", "-15.0", "1.5", "-3.25", "0.0", "1.0" };
    std::vector<std::string> children;

    for (size_t i = 0; i < 6; ++i)
        children.push_back (paramElement (ParameterIDs::inHostOrder[i], i == replaced ? value : values[i]));

    return children;
}

void restoreAndCheck (const std::string& xml)
{
    ProcessorWithKnownState known (ProcessorWithKnownState::Working::playing);
    restoreState (known.processor, blobAround (xml));
    expectAllFiniteAndInRange (known.processor);

    // Whatever the restore left, it saves and restores again unchanged.
    const auto blob = saveState (known.processor);
    CompressorAudioProcessor second;
    restoreState (second, blob);
    EXPECT_EQ (rawValues (second), rawValues (known.processor));
    expectAllFiniteAndInRange (second);
}
} // namespace

TEST (State, ValuesNoParameterCanHoldLeaveEveryParameterFiniteAndInRange)
{
    const std::vector<std::string> badValues {
        "nan",  "NaN",   "-nan",   "inf",   "-inf", "INF", "Infinity", "-Infinity", "1e39",  "-1e39",
        "1e30", "-1e30", "1e308",  "1e400", "abc",  "",    " ",        "0x10",      "12abc", "--5",
        "1e",   "99999", "-99999", "2.5",   "-0.5", "3",   "6",        "-1",        "1,5",   "&amp;#9;",
    };

    for (size_t index = 0; index < 6; ++index)
    {
        for (const auto& value : badValues)
        {
            SCOPED_TRACE (std::string (ParameterIDs::inHostOrder[index]) + " = \"" + value + "\"");
            restoreAndCheck (treeText (otherStateWith (index, value)));

            // A bad value touches no other parameter: the rest take their restored values.
            ProcessorWithKnownState known;
            restoreState (known.processor, blobAround (treeText (otherStateWith (index, value))));

            for (size_t i = 0; i < 6; ++i)
            {
                if (i != index)
                {
                    EXPECT_NEAR (rawValue (known.processor, i), otherStateValues[i], 1e-4f)
                        << ParameterIDs::inHostOrder[i];
                }
            }
        }
    }

    // Every parameter just outside its range at both ends lands on that end.
    for (size_t index = 0; index < 6; ++index)
    {
        const auto below = std::to_string (ranges[index].minimum - 1.0f);
        const auto above = std::to_string (ranges[index].maximum + 1.0f);

        for (const auto& [text, expected] :
             { std::pair { below, ranges[index].minimum }, std::pair { above, ranges[index].maximum } })
        {
            SCOPED_TRACE (std::string (ParameterIDs::inHostOrder[index]) + " = " + text);
            ProcessorWithKnownState known (ProcessorWithKnownState::Working::playing);
            restoreState (known.processor, blobAround (treeText (otherStateWith (index, text))));
            EXPECT_EQ (rawValue (known.processor, index), expected);
            expectAllFiniteAndInRange (known.processor);
        }
    }
}

TEST (State, DuplicatedMissingAndStrayEntriesLeaveEveryParameterFiniteAndInRange)
{
    const auto all = otherStateWith (99, "");

    auto withExtra = [&all] (const std::vector<std::string>& extra)
    {
        auto children = all;
        children.insert (children.end(), extra.begin(), extra.end());
        return children;
    };

    const std::vector<std::pair<const char*, std::vector<std::string>>> cases {
        { "no children at all", {} },
        { "only the ceiling", { paramElement ("topValue", "-9.5") } },
        { "only the two choices", { paramElement ("curveMode", "2"), paramElement ("backColor", "5") } },
        { "a duplicate with a good value", withExtra ({ paramElement ("topValue", "-30") }) },
        { "a duplicate with nan", withExtra ({ paramElement ("midValue", "nan") }) },
        { "a duplicate with inf before the good one",
          { paramElement ("gain", "inf"), paramElement ("gain", "3"), paramElement ("curveMode", "1") } },
        { "a duplicate out of range",
          withExtra ({ paramElement ("lowValue", "1e9"), paramElement ("backColor", "-7") }) },
        { "every entry twice", withExtra (all) },
        { "a PARAM without a value", withExtra ({ "<PARAM id=\"gain\"/>" }) },
        { "a PARAM without an id", withExtra ({ "<PARAM value=\"nan\"/>" }) },
        { "an unknown id", withExtra ({ paramElement ("bypass", "1"), paramElement ("", "nan") }) },
        { "ids in another letter case", { paramElement ("TOPVALUE", "nan"), paramElement ("Gain", "inf") } },
        { "children of another type", withExtra ({ "<OTHER id=\"topValue\" value=\"nan\"/>", "<PARAM2/>" }) },
        { "a PARAM with children and extra attributes",
          { "<PARAM id=\"midValue\" value=\"-20\" extra=\"nan\"><PARAM id=\"gain\" "
            "value=\"inf\"/></PARAM>" } },
    };

    for (const auto& [description, children] : cases)
    {
        SCOPED_TRACE (description);
        restoreAndCheck (treeText (children));
    }

    // Entries that are present are taken even when others are missing.
    ProcessorWithKnownState known (ProcessorWithKnownState::Working::playing);
    restoreState (known.processor, blobAround (treeText ({ paramElement ("topValue", "-9.5") })));
    EXPECT_EQ (rawValue (known.processor, 0), -9.5f);
    EXPECT_EQ (known.processor.ceilingDb.load(), -9.5f);
    expectAllFiniteAndInRange (known.processor);
}

//==============================================================================
// The framework reads a number's exponent into a 32-bit integer, which overflows past
// 2147483647 (undefined behaviour): a blob with a parameter value whose reading gets there is
// ignored. Where the reading stops before an exponent, or reads one that fits, the value is
// taken as the framework reads it. (The gain's range is -12 to 12 dB; a value read as
// infinity or NaN leaves the parameter as it was.)
TEST (State, AValueIsRefusedOnlyWhereTheFrameworksReadingOverflowsItsExponent)
{
    // The framework's MinGW build, which makes the Windows plug-in, reads numbers with a
    // digit loop of its own.
#if JUCE_MINGW
    constexpr bool readsLikeMinGW = true;
#else
    constexpr bool readsLikeMinGW = false;
#endif

    enum class Outcome
    {
        ignored,    // the whole blob
        readAs,     // the gain set from the value as read (and brought into range)
        leftAsItWas // read as infinity or NaN
    };

    struct Case
    {
        const char* value;
        Outcome outcome;
        float gain = 0.0f;
    };

    const Case cases[] = {
        // The exponent read and overflowing.
        { "1e2147483648", Outcome::ignored },
        { "1E+2147483648", Outcome::ignored },
        { "1e-2147483648", Outcome::ignored }, // its digits overflow before the sign is applied
        { "1e99999999999999999999", Outcome::ignored },
        { "-7.5e0000002147483648", Outcome::ignored },
        { " \t\r\n\v\f+.5e2147483648", Outcome::ignored },
        { "0e2147483648", Outcome::ignored },
        { "000000000000000000000000e2147483648", Outcome::ignored },
        { "5.e3000000000", Outcome::ignored },
        { "1e2147483648 and some text", Outcome::ignored },
        // Mantissa digits beyond the 18th before the point add one each to the exponent.
        { "1234567890123456789e2147483647", Outcome::ignored },
        { "12345678901234567890123e2147483643", Outcome::ignored },

        // The exponent read and fitting.
        { "1e2147483647", Outcome::leftAsItWas },
        { "1e-2147483647", Outcome::readAs, 0.0f },
        { "1234567890123456789e2147483646", Outcome::leftAsItWas },
        { "123456789012345678.9e2147483647", Outcome::leftAsItWas }, // digits after the point add none
        { "1234567890123456789e-2147483647", Outcome::readAs, 0.0f },
        { "1e000000000000000000000002", Outcome::readAs, 12.0f },

        // No mantissa, or the reading stops before the 'e'.
        { "abcde1234567890", Outcome::readAs, 0.0f },
        { "abcde12345678901", Outcome::readAs, 0.0f },
        { "e12345678901", Outcome::readAs, 0.0f },
        { ".e12345678901", Outcome::readAs, 0.0f },
        { "-.e12345678901", Outcome::readAs, 0.0f },
        { "+-1e12345678901", Outcome::readAs, 0.0f },
        { "-7 e1234567890", Outcome::readAs, -7.0f },
        { "-7 e12345678901", Outcome::readAs, -7.0f },
        { "7,5e12345678901", Outcome::readAs, 7.0f },
        { "1.5.5e12345678901", Outcome::readAs, 1.5f },
        { "0x1e12345678901", Outcome::readAs, 0.0f },
        { "none12345678901", Outcome::readAs, 0.0f },
        { "ie12345678901", Outcome::readAs, 0.0f },
        { "nane12345678901", Outcome::leftAsItWas },
        { "-INFe12345678901", Outcome::leftAsItWas },
        { "inf e12345678901", Outcome::leftAsItWas },
        // An 'e' without exponent digits: the number before it.
        { "2e+-2147483648", Outcome::readAs, 2.0f },
        { "2e 2147483648", Outcome::readAs, 2.0f },

        // The Windows build's reading scales the fraction by the exponent less the digits
        // after the point, and negates that: it overflows below the smallest int, and at it
        // unless the fraction is zero. Elsewhere these are tiny numbers.
        { "0.05e-2147483647", readsLikeMinGW ? Outcome::ignored : Outcome::readAs, 0.0f },
        { "0.5e-2147483647", readsLikeMinGW ? Outcome::ignored : Outcome::readAs, 0.0f },
        // The digit after the 18 significant ones rounds the fraction up from zero, or not.
        { "-3.000000000000000009e-2147483631", readsLikeMinGW ? Outcome::ignored : Outcome::readAs, 0.0f },
        { "3.000000000000000004e-2147483631", Outcome::readAs, 0.0f },
        { "0.0e-2147483647", Outcome::readAs, 0.0f },
        { "5.5e-2147483646", Outcome::readAs, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("gain = \"") + c.value + "\"");
        ProcessorWithKnownState known;
        restoreState (known.processor, blobAround (treeText (otherStateWith (3, c.value))));

        if (c.outcome == Outcome::ignored)
        {
            known.expectUnchanged();
            continue;
        }

        auto expected = otherStateValues;
        expected[3] = c.outcome == Outcome::readAs ? c.gain : known.values[3];
        EXPECT_EQ (rawValues (known.processor), expected);
    }
}

// Only the value of a child of the root whose id names a parameter is read as a number (by
// the parameter state, whatever the child's type); an overflowing exponent anywhere else is
// text like any other.
TEST (State, OnlyTheValuesOfTheParametersChildrenAreCheckedForAnOverflowingExponent)
{
    const std::string overflowing = "1e2147483648";

    auto withExtra = [] (const std::string& extra)
    {
        auto children = otherStateWith (99, "");
        children.push_back (extra);
        return treeText (children);
    };

    const std::pair<const char*, std::string> read[] {
        { "a child of another type with a parameter's id",
          withExtra ("<OTHER id=\"gain\" value=\"" + overflowing + "\"/>") },
        { "a second child of a parameter, after the first",
          withExtra (paramElement ("backColor", overflowing)) },
        { "a second child of a parameter, before the first",
          treeText ({ paramElement ("curveMode", overflowing), paramElement ("curveMode", "1") }) },
    };

    for (const auto& [description, text] : read)
    {
        SCOPED_TRACE (description);
        ProcessorWithKnownState known;
        restoreState (known.processor, blobAround (text));
        known.expectUnchanged();
    }

    const std::pair<const char*, std::string> notRead[] {
        { "a child whose id names no parameter", withExtra (paramElement ("bypass", overflowing)) },
        { "a child whose id is a parameter's in another letter case",
          withExtra (paramElement ("Gain", overflowing)) },
        { "a child without an id", withExtra ("<PARAM value=\"" + overflowing + "\"/>") },
        { "a parameter's child one level deeper",
          withExtra ("<EXTRA><PARAM id=\"gain\" value=\"" + overflowing + "\"/></EXTRA>") },
        { "another attribute of a parameter's child",
          replaceAll (otherStateXml, "value=\"-3.25\"", "value=\"-3.25\" note=\"" + overflowing + "\"") },
        { "an attribute of the root",
          replaceAll (otherStateXml, "<PARAMETERS>", "<PARAMETERS value=\"" + overflowing + "\">") },
        { "text in a parameter's child",
          replaceAll (otherStateXml, "value=\"-3.25\"/>", "value=\"-3.25\">" + overflowing + "</PARAM>") },
    };

    for (const auto& [description, text] : notRead)
    {
        SCOPED_TRACE (description);
        ProcessorWithKnownState known;
        restoreState (known.processor, blobAround (text));
        EXPECT_EQ (rawValues (known.processor), otherStateValues);
    }
}

//==============================================================================
// Limits on what a restored text may hold: the framework's reader and save take more than
// linear time over many attributes or references, and recurse once per nesting level. A
// state saves far less; whatever a restore takes, its save is taken again.
namespace
{
struct RestoreOutcome
{
    bool taken = false;
    bool saveTaken = false; // and giving the same parameters
};

// Restores the text into a processor in the known state, then what that processor saves into
// a second one. A restore that ignores a blob leaves the processor its tree.
RestoreOutcome restoreThenRestoreItsSave (const std::string& text)
{
    RestoreOutcome outcome;
    ProcessorWithKnownState first;
    const auto firstTree = first.processor.valueTreeState.state;
    restoreState (first.processor, blobAround (text));
    outcome.taken = first.processor.valueTreeState.state != firstTree;

    if (!outcome.taken)
    {
        first.expectUnchanged();
        return outcome;
    }

    ProcessorWithKnownState second;
    const auto secondTree = second.processor.valueTreeState.state;
    restoreState (second.processor, saveState (first.processor));
    outcome.saveTaken = second.processor.valueTreeState.state != secondTree
                        && rawValues (second.processor) == rawValues (first.processor);
    return outcome;
}

// `count` attributes named a<first>, a<first + 1>, ... with empty values, each after a blank.
std::string numberedAttributes (int count, int first = 0)
{
    std::string text;

    for (int i = first; i < first + count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text;
}

std::string repeated (const std::string& piece, int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += piece;

    return text;
}

// The other state with the attributes added to its root element.
std::string otherStateWithRootAttributes (const std::string& attributes)
{
    return replaceAll (otherStateXml, "<PARAMETERS>", "<PARAMETERS" + attributes + ">");
}

void expectTakenWithItsSave (const std::string& text)
{
    const auto outcome = restoreThenRestoreItsSave (text);
    EXPECT_TRUE (outcome.taken);
    EXPECT_TRUE (outcome.saveTaken);
}

void expectIgnored (const std::string& text)
{
    EXPECT_FALSE (restoreThenRestoreItsSave (text).taken);
}
} // namespace

TEST (State, AttributesBeyondTheLimitAreIgnoredNotCountingIdsAndValues)
{
    constexpr int most = StateText::mostAttributes;

    expectTakenWithItsSave (otherStateWithRootAttributes (numberedAttributes (most)));
    expectIgnored (otherStateWithRootAttributes (numberedAttributes (most + 1)));

    // Counted over the whole text, not per element.
    const auto spread = [] (int onRoot, int onChild)
    {
        return replaceAll (otherStateWithRootAttributes (numberedAttributes (onRoot)),
                           "</PARAMETERS>",
                           "<EXTRA" + numberedAttributes (onChild, onRoot) + "/></PARAMETERS>");
    };

    expectTakenWithItsSave (spread (most / 2, most / 2));
    expectIgnored (spread (most / 2, most / 2 + 1));
    expectIgnored (spread (1, most));

    // A save adds an id and a value for every parameter missing, so those are not counted: the
    // limit reached with the six parameters' own, and further children's, and only one
    // parameter present.
    std::vector<std::string> children { paramElement ("gain", "-3.25") };

    for (int i = 0; i < 200; ++i)
        children.push_back (paramElement ("other" + std::to_string (i), "1"));

    expectTakenWithItsSave (
        replaceAll (treeText (children), "<PARAMETERS>", "<PARAMETERS" + numberedAttributes (most) + ">"));
}

TEST (State, AValueWithMoreReferencesThanTheLimitIsIgnored)
{
    constexpr int most = StateText::mostReferencesPerValue;

    // Characters the framework's writer writes as references count whether they are
    // references or not, so that a save of a value taken is taken again.
    struct Case
    {
        const char* description;
        std::string character;
    };

    const Case counted[] {
        { "a reference to a character outside ASCII", "&#233;" },
        { "a reference to a letter", "&#65;" },
        { "a named reference", "&amp;" },
        { "a character outside ASCII, two bytes", "\xc3\xa9" },
        { "a character outside ASCII, four bytes", "\xf0\x9f\x8e\xb5" },
        { "a tab", "\t" },
        { "a line feed", "\n" },
        { "a '>'", ">" },
        { "a '\"' between single quotes", "\"" },
        { "a '^'", "^" },
        { "a '`'", "`" },
    };

    for (const auto& c : counted)
    {
        SCOPED_TRACE (c.description);
        const auto value = [&c] (int count) { return " note='x" + repeated (c.character, count) + "x'"; };
        expectTakenWithItsSave (otherStateWithRootAttributes (value (most)));
        expectIgnored (otherStateWithRootAttributes (value (most + 1)));
    }

    // Counted together, per value.
    const auto mixed = repeated ("&#233;\xc3\xa9>", most / 3);
    expectTakenWithItsSave (otherStateWithRootAttributes (" note=\"" + mixed + "\" other=\"" + mixed + "\""));
    expectIgnored (otherStateWithRootAttributes (" note=\"" + mixed + "&lt;&gt;\""));

    // The writer's plain characters are not counted, nor are references in text.
    const std::string plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-()_+=?!$#@[]/|*%~{}'\\";
    expectTakenWithItsSave (otherStateWithRootAttributes (" note=\"" + repeated (plain, 200) + "\""));
    expectTakenWithItsSave (
        replaceAll (otherStateXml, "</PARAMETERS>", repeated ("&#233;", 10000) + "</PARAMETERS>"));
}

// A restored state is saved with an element for every parameter, so a tree that lacks some
// counts them against the element limit: its save must be taken again. (The fuzz input
// regressions/state/elements-at-the-limit-without-parameters: 255 stray children were
// restored and saved with the six parameters added, and that save was refused.)
TEST (State, ParametersASaveAddsCountAgainstTheElementLimit)
{
    const auto strayChildren = [] (int count, std::vector<std::string> children)
    {
        for (int i = 0; i < count; ++i)
            children.push_back ("<EXTRA/>");

        return treeText (children);
    };

    constexpr int most = StateText::mostElements;

    // The root and its children, and the six parameters' elements a save adds.
    expectTakenWithItsSave (strayChildren (most - 1 - 6, {}));
    expectIgnored (strayChildren (most - 1 - 5, {}));

    // One parameter present: five are added.
    expectTakenWithItsSave (strayChildren (most - 2 - 5, { paramElement ("gain", "-3.25") }));
    expectIgnored (strayChildren (most - 2 - 4, { paramElement ("gain", "-3.25") }));

    // A parameter's child of another type counts as present; one in another letter case does not.
    expectTakenWithItsSave (strayChildren (most - 2 - 5, { "<OTHER id=\"gain\" value=\"1\"/>" }));
    expectIgnored (strayChildren (most - 2 - 5, { "<PARAM id=\"GAIN\" value=\"1\"/>" }));
}
