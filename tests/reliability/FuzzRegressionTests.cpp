// The fuzz targets' inputs replayed through the very checks the targets apply, in every
// test run: the seed inputs they start from (fuzz/corpus/<target>) and every input that once
// made a target fail (fuzz/regressions/<target>), which stays there as a regression case.

#include "ProcessInputCheck.h"
#include "StateInputCheck.h"
#include "common/AllocationCounter.h"
#include "processor/ProcessorTestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const juce::File fuzzDir (VELMORA_FUZZ_DIR);

// The target's seed and regression inputs, in name order.
std::vector<juce::File> inputsOf (const char* target)
{
    std::vector<juce::File> inputs;

    for (const char* kind : { "corpus", "regressions" })
        for (const auto& entry :
             juce::RangedDirectoryIterator (fuzzDir.getChildFile (kind).getChildFile (target), false, "*"))
            if (!entry.isDirectory() && !entry.isHidden())
                inputs.push_back (entry.getFile());

    std::sort (inputs.begin(), inputs.end());
    return inputs;
}

std::vector<std::uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

std::uint64_t allocationsOnThisThread()
{
    return AllocationCounter::allocationsOnThisThread();
}

std::string nameOf (const juce::File& file)
{
    return file.getRelativePathFrom (fuzzDir).toStdString();
}
} // namespace

TEST (FuzzInputs, EveryStateInputPassesTheStateChecks)
{
    const auto inputs = inputsOf ("state");
    ASSERT_FALSE (inputs.empty()) << "no inputs under " << fuzzDir.getFullPathName();

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (nameOf (file));
        const auto bytes = bytesOf (file);
        EXPECT_EQ (FuzzInputs::checkStateInput (bytes.data(), bytes.size()), "");
    }
}

TEST (FuzzInputs, EveryProcessInputPassesTheProcessChecks)
{
    const auto inputs = inputsOf ("process");
    ASSERT_FALSE (inputs.empty()) << "no inputs under " << fuzzDir.getFullPathName();

    for (const auto& file : inputs)
    {
        SCOPED_TRACE (nameOf (file));
        const auto bytes = bytesOf (file);
        EXPECT_EQ (FuzzInputs::checkProcessInput (bytes.data(), bytes.size(), allocationsOnThisThread), "");
    }
}

//==============================================================================
// Findings of the state target, each pinned down in a blob that would otherwise be restored.
namespace
{
// A valid state with one attribute added to its first element; its values differ from
// those of ProcessorTestSupport's sentinel-free processor below.
std::string stateWith (const std::string& extraAttribute)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS>"
           "<PARAM id=\"topValue\" value=\"-9.5\" "
           + extraAttribute
           + "/><PARAM id=\"midValue\" value=\"-15.0\"/><PARAM id=\"lowValue\" value=\"1.5\"/>"
             "<PARAM id=\"gain\" value=\"-3.25\"/><PARAM id=\"curveMode\" value=\"0.0\"/>"
             "<PARAM id=\"backColor\" value=\"1.0\"/></PARAMETERS>";
}

const ProcessorTestSupport::ParameterValues restoredValues { -9.5f, -15.0f, 1.5f, -3.25f, 0.0f, 1.0f };
const ProcessorTestSupport::ParameterValues startValues { -25.5f, -30.25f, 4.5f, 7.75f, 2.0f, 3.0f };

// Restores the blob into a processor holding startValues; returns the values it holds then.
ProcessorTestSupport::ParameterValues restoredFrom (const std::vector<std::uint8_t>& blob)
{
    CompressorAudioProcessor processor;
    processor.stopTimer();
    ProcessorTestSupport::setParameters (processor, startValues);
    ProcessorTestSupport::restoreState (processor, blob);
    return ProcessorTestSupport::rawValues (processor);
}
} // namespace

// The framework's XML reader reads past the end of text that stops inside a multi-byte
// character, and turns malformed characters into different text on every save and restore.
// Text that is not strictly valid UTF-8 is ignored; valid text of any script is restored.
TEST (StateFindings, TextThatIsNotStrictlyValidUtf8IsIgnored)
{
    using ProcessorTestSupport::blobAround;

    const std::pair<const char*, std::string> invalid[] {
        { "a lead byte without its continuation", "note=\"\xe2\x82\"" },
        { "a continuation byte without a lead", "note=\"\x80\"" },
        { "a byte that never occurs in UTF-8", "note=\"\xff\"" },
        { "an overlong form of an ASCII letter", "note=\"\xc1\xad\"" },
        { "an overlong form of a three-byte character", "note=\"\xe0\x80\xaf\"" },
        { "a surrogate", "note=\"\xed\xa0\x80\"" },
        { "a code point above U+10FFFF", "note=\"\xf4\x90\x80\x80\"" },
    };

    for (const auto& [description, attribute] : invalid)
    {
        SCOPED_TRACE (description);
        EXPECT_EQ (restoredFrom (blobAround (stateWith (attribute))), startValues);
    }

    // The text cut inside a character by the length field.
    {
        const auto text = stateWith ("note=\"\xe2\x82\xac\"");
        auto blob = blobAround (text);
        const auto cut = text.find ("\xe2") + 1;
        ProcessorTestSupport::setLengthField (blob, (std::uint32_t) cut);
        EXPECT_EQ (restoredFrom (blob), startValues);

        // ... and by the end of the data (the length field promises more).
        blob.resize (8 + cut);
        ProcessorTestSupport::setLengthField (blob, (std::uint32_t) cut + 100);
        EXPECT_EQ (restoredFrom (blob), startValues);
    }

    // Two-, three- and four-byte characters, the largest code point among them.
    EXPECT_EQ (restoredFrom (blobAround (
                   stateWith ("note=\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 \xf4\x8f\xbf\xbf\""))),
               restoredValues);
}

// The framework's reader keeps a repeated attribute twice; the restore would use the first
// and a save write the last, so the state would not survive a save and restore. XML allows
// an attribute once per element: such text is ignored.
TEST (StateFindings, AnAttributeRepeatedInAnElementIsIgnored)
{
    using ProcessorTestSupport::blobAround;

    // A "base64:" attribute becomes the property of the name behind the prefix when it holds
    // the framework's encoding of a block of bytes.
    const auto encoded = juce::MemoryBlock ("xyz", 3).toBase64Encoding().toStdString();

    for (const auto& attribute : { std::string ("value=\"-20.0\""),
                                   std::string ("id=\"gain\""),
                                   "base64:value=\"" + encoded + "\"",
                                   std::string ("note=\"a\" note=\"b\"") })
    {
        SCOPED_TRACE (attribute);
        EXPECT_EQ (restoredFrom (blobAround (stateWith (attribute))), startValues);
    }

    // Repeated in an element that no parameter reads, too.
    auto text = stateWith ("");
    text.insert (text.find ("</PARAMETERS>"), "<EXTRA a=\"1\" a=\"2\"/>");
    EXPECT_EQ (restoredFrom (blobAround (text)), startValues);

    // The same names in different elements are no repetition.
    EXPECT_EQ (restoredFrom (blobAround (stateWith ("note=\"a\""))), restoredValues);
}

// With a document type declaration the framework's reader expands entities, recursively and
// without end when one refers to itself (the calling thread's stack runs out), and into
// markup of any size. No saved state has one: such text is ignored.
TEST (StateFindings, ADocumentTypeDeclarationIsIgnored)
{
    using ProcessorTestSupport::blobAround;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE PARAMETERS [";

    // An entity that refers to itself.
    auto selfReference = stateWith ("note=\"&a;\"");
    selfReference.replace (0, selfReference.find ("<PARAMETERS>"), declaration + "<!ENTITY a \"x&a;y\">]>");
    EXPECT_EQ (restoredFrom (blobAround (selfReference)), startValues);

    // An entity that expands into a parameter's element.
    auto markup = stateWith ("");
    markup.replace (0,
                    markup.find ("<PARAMETERS>"),
                    declaration + "<!ENTITY m \"<PARAM id='gain' value='5'/>\">]>");
    markup.insert (markup.find ("</PARAMETERS>"), "&m;");
    EXPECT_EQ (restoredFrom (blobAround (markup)), startValues);
}

// Every nesting level costs the reader, the tree conversion and each save a recursive call;
// some ten thousand levels exhaust even a main thread's stack. The start tags bound the
// nesting: up to 256 of them the state is restored, with more it is ignored. End tags and
// comments are not counted, so a restored state, saved again, passes again. (The fuzz input
// regressions/state/unclosed-elements-saved-with-closing-tags: the reader accepted elements
// left unclosed, a save closed them, and the closing tags counted against the limit, so a
// state the plug-in had restored and saved could not be restored again. Unclosed elements
// are now refused.)
TEST (StateFindings, MoreElementsThanAnyStateHasAreIgnored)
{
    using ProcessorTestSupport::blobAround;

    auto withNested = [] (int depth)
    {
        std::string nested;

        for (int i = 0; i < depth; ++i)
            nested += "<a>";

        for (int i = 0; i < depth; ++i)
            nested += "</a>";

        auto text = stateWith ("");
        text.insert (text.find ("</PARAMETERS>"), nested);
        return text;
    };

    // The state itself starts seven elements: the root and six parameters.
    EXPECT_EQ (restoredFrom (blobAround (withNested (100000))), startValues);
    EXPECT_EQ (restoredFrom (blobAround (withNested (249))), restoredValues);
    EXPECT_EQ (restoredFrom (blobAround (withNested (250))), startValues);

    // A comment is no element start.
    auto commented = withNested (249);
    commented.insert (commented.find ("<PARAM "), "<!-- a comment --><!-- another -->");
    EXPECT_EQ (restoredFrom (blobAround (commented)), restoredValues);
}

// A processing instruction followed by text inside an element sends the framework's reader
// round the same characters for ever: the restore never returns. Only the XML declaration
// at the start of the text is let through.
TEST (StateFindings, AProcessingInstructionAfterTheStartIsIgnored)
{
    using ProcessorTestSupport::blobAround;

    for (const char* inside : { "<?a?>x", "<?xml version=\"1.0\"?>", "<?a?>" })
    {
        SCOPED_TRACE (inside);
        auto text = stateWith ("");
        text.insert (text.find ("</PARAMETERS>"), inside);
        EXPECT_EQ (restoredFrom (blobAround (text)), startValues);
    }

    // With or without the declaration at the start, the state is restored.
    const auto text = stateWith ("");
    EXPECT_EQ (restoredFrom (blobAround (text)), restoredValues);
    EXPECT_EQ (restoredFrom (blobAround (text.substr (text.find ("<PARAMETERS>")))), restoredValues);
}

// A hexadecimal character reference that the text ends in makes the framework's reader step
// over the text's end and read whatever memory follows. Only complete references reach it.
TEST (StateFindings, TextEndingInACharacterReferenceIsIgnored)
{
    using ProcessorTestSupport::blobAround;

    for (const char* ending : { "&#x", "&#X4", "&#x12345678" })
    {
        SCOPED_TRACE (ending);
        EXPECT_EQ (restoredFrom (blobAround (stateWith ("") + ending)), startValues);

        // The same text cut there by the length field.
        auto blob = blobAround (stateWith ("") + ending + "9;");
        ProcessorTestSupport::setLengthField (blob,
                                              (std::uint32_t) (stateWith ("").size() + std::strlen (ending)));
        EXPECT_EQ (restoredFrom (blob), startValues);
    }

    EXPECT_EQ (restoredFrom (blobAround (stateWith ("note=\"&#x41;&#x4g\""))), startValues);
    EXPECT_EQ (restoredFrom (blobAround (stateWith ("note=\"&#x41;\""))), restoredValues);
}

// The framework reads a number's exponent digit by digit into a 32-bit integer, which
// overflows past 2147483647 (the fuzz input regressions/state/exponent-of-eleven-digits): a
// parameter value whose exponent gets there makes the tree no state of ours. Below that, or
// where the reading never reaches the exponent, the value is read as usual.
TEST (StateFindings, AParameterValueWhoseExponentOverflowsIsIgnored)
{
    using ProcessorTestSupport::blobAround;

    auto withGain = [] (const std::string& value)
    {
        auto text = stateWith ("");
        const auto at = text.find ("\"-3.25\"");
        return blobAround (text.replace (at, 7, "\"" + value + "\""));
    };

    for (const char* value : { "7e7700000040", "-1E+9999999999", "5e-00000000002147483648", "3e12345678901" })
    {
        SCOPED_TRACE (value);
        EXPECT_EQ (restoredFrom (withGain (value)), startValues);
    }

    // Leading zeros are no significant digits: these are 10 and -2.5.
    auto expected = restoredValues;
    expected[3] = 10.0f;
    EXPECT_EQ (restoredFrom (withGain ("1e000000000000001")), expected);
    expected[3] = -2.5f;
    EXPECT_EQ (restoredFrom (withGain ("-25e-000000000000001")), expected);

    // Ten digits that fit: infinity, which leaves the gain as it was; and 5 * 10^-1234567890, 0.
    // With a blank before the 'e' the exponent is never read: 3.
    for (const auto& [value, gain] : { std::pair { "1e1234567890", startValues[3] },
                                       std::pair { "5e-00000000001234567890", 0.0f },
                                       std::pair { "3 e12345678901", 3.0f } })
    {
        SCOPED_TRACE (value);
        expected[3] = gain;
        EXPECT_EQ (restoredFrom (withGain (value)), expected);
    }
}
