// The text check's search for an attribute repeated in an element, on its own: the restore
// would also refuse the tree a repeated attribute makes, so only here does a repetition the
// check misses show.

#include "processor/StateText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
bool isWellFormed (const std::string& text)
{
    return StateText::isWellFormed (reinterpret_cast<const unsigned char*> (text.data()), (int) text.size());
}

// `count` attributes named n0, n1, ..., each after a blank.
std::string numberedAttributes (int count)
{
    std::string text;

    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string (i) + "=\"1\"";

    return text;
}
} // namespace

TEST (StateText, AnAttributeRepeatedInAnElementIsFoundWhereverItIs)
{
    // A thousand names, each once.
    const auto many = numberedAttributes (1000);

    const std::vector<std::pair<std::string, bool>> cases {
        { R"(<a x="1" x="2"/>)", false },
        { R"(<a x="1" x="2"></a>)", false },
        { R"(<a x="1" y="2" z="3" x="4"/>)", false },
        { R"(<a id="1" id="2"/>)", false }, // ids are not counted against the limit, but repeats are refused
        { R"(<a ab="1" a="2" ab="3"/>)", false },
        { R"(<a b="1" ab="2" a="3" b="4"/>)", false },
        { R"(<a x="1"><b y="1" y="2"/></a>)", false },
        { R"(<a><b/><c x="1"></c><d x="1" x="1"/></a>)", false },
        { "<a" + many + " n0=\"2\"/>", false },
        { "<a n999=\"0\"" + many + "/>", false },

        // Names that begin alike are different names; the same name in other elements is no repetition.
        { R"(<a a="1" ab="2" a-="3" a.b="4" b="5" ba="6"/>)", true },
        { R"(<a ab="1" a="2" abc="3"/>)", true },
        { R"(<a x="1"><b x="2"/></a>)", true },
        { R"(<a><b x="1"/><b x="1"/></a>)", true },
        { "<a" + many + "/>", true },
    };

    for (const auto& [text, wellFormed] : cases)
    {
        SCOPED_TRACE (text.substr (0, 80));
        EXPECT_EQ (isWellFormed (text), wellFormed);
    }
}
