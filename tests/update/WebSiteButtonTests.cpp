#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"

using namespace UpdateTestSupport;

namespace
{
// Puts a stand-in for the desktop's browser launcher (xdg-open, which the framework runs
// first on Linux) at the front of PATH. The stand-in writes its argument count and its
// arguments, one a line, into a record file, renamed into place so it is never read half
// written, and succeeds, so no other browser is tried.
class RecordingBrowserLauncher
{
public:
    RecordingBrowserLauncher()
    {
        folder.createDirectory();

        const auto script = folder.getChildFile ("xdg-open");
        const auto partial = folder.getChildFile ("launch.partial").getFullPathName();
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\n' \"$#\" \"$@\" > '"
                                    + partial + "'\nmv '" + partial + "' '" + record.getFullPathName()
                                    + "'\n",
                                false,
                                false,
                                "\n");
        script.setExecutePermission (true);

        const auto* oldPath = getenv ("PATH");
        previousPath = oldPath != nullptr ? oldPath : "";
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~RecordingBrowserLauncher()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    bool wasLaunched() const { return record.existsAsFile(); }

    juce::StringArray recordedLines() const
    {
        juce::StringArray lines;
        record.readLines (lines);
        lines.removeEmptyStrings (false);
        return lines;
    }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velmora-browser", {}, false) };
    juce::File record { folder.getChildFile ("launch.txt") };
    juce::String previousPath;
};

class WebSiteButton : public WindowFixture
{
};
} // namespace

TEST_F (WebSiteButton, HandsExactlyTheWebSiteAddressToTheBrowser)
{
    RecordingBrowserLauncher launcher;
    auto& window = openWindow ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()));

    window.webLinkButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return launcher.wasLaunched(); }));

    const auto lines = launcher.recordedLines();
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], juce::String ("https://" VELMORA_WEBSITE_HOST));
}
