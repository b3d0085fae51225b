#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"
#include "common/Wine.h"

using namespace UpdateTestSupport;

namespace
{
// Points the plug-in's browser hand-off at the recording launcher that the build made
// (tests/update/CMakeLists.txt): first on PATH on Linux; under Wine, the program that
// Wine's browser setting names. The setting it replaces comes back afterwards.
class RecordingBrowserLauncher
{
public:
    RecordingBrowserLauncher()
    {
        record.deleteFile();

#if defined(_WIN32)
        hadBrowsers = juce::WindowsRegistry::valueExists (wineBrowsers);
        previousBrowsers = juce::WindowsRegistry::getValue (wineBrowsers);
        juce::WindowsRegistry::setValue (wineBrowsers, VELMORA_BROWSER_LAUNCHER_UNIX_PATH);
#else
        previousPath = Environment::get ("PATH");
        Environment::set ("PATH",
                          std::string (VELMORA_BROWSER_LAUNCHER_DIR) + Environment::pathSeparator
                              + previousPath);
#endif
    }

    ~RecordingBrowserLauncher()
    {
#if defined(_WIN32)
        if (hadBrowsers)
            juce::WindowsRegistry::setValue (wineBrowsers, previousBrowsers);
        else
            juce::WindowsRegistry::deleteValue (wineBrowsers);
#else
        Environment::set ("PATH", previousPath);
#endif
        record.deleteFile();
    }

    bool wasLaunched() const
    {
        return record.existsAsFile();
    }

    juce::StringArray recordedLines() const
    {
        juce::StringArray lines;
        record.readLines (lines);
        lines.removeEmptyStrings (false);
        return lines;
    }

private:
    const juce::File record { juce::File (VELMORA_BROWSER_LAUNCHER_DIR).getChildFile ("launch.txt") };

#if defined(_WIN32)
    static constexpr const char* wineBrowsers = "HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser\\Browsers";
    bool hadBrowsers = false;
    juce::String previousBrowsers;
#else
    std::string previousPath;
#endif
};

class WebSiteButton : public WindowFixture
{
};
} // namespace

TEST_F (WebSiteButton, HandsExactlyTheWebSiteAddressToTheBrowser)
{
#if defined(_WIN32)
    // On Windows itself the address would open the user's real browser.
    if (!Wine::isRunning())
        GTEST_SKIP() << "the browser hand-off is recorded through Wine's browser setting";
#endif

    RecordingBrowserLauncher launcher;
    auto& window = openWindow ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()));

    window.webLinkButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return launcher.wasLaunched(); }));

    const auto lines = launcher.recordedLines();
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "1");
#if defined(_WIN32)
    // Wine's URL handler passes the address on in its canonical form, with the root path.
    EXPECT_EQ (lines[1], juce::String ("https://" VELMORA_WEBSITE_HOST "/"));
#else
    EXPECT_EQ (lines[1], juce::String ("https://" VELMORA_WEBSITE_HOST));
#endif
}
