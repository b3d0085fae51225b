#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The editor's question to the maker's server: which version is the latest one?
//
// Every opening of the window sends one POST with an empty body for the plain-text version
// file and, when the text names a higher version than ours, the version line turns into a
// notice. The transfer never runs on the message thread: a host would freeze for as long as
// the network takes (seconds when name resolution hangs, minutes when a connection does).
// An UpdateCheck object starts the request on a background thread of a small pool that the
// framework deletes at shutdown, before the library can be unloaded, and hands the answer
// back on the message thread. Destroying the object drops the answer and cancels the
// request; it never waits for the network.
class UpdateCheck
{
public:
    using AnswerCallback = std::function<void (const juce::String& latestVersion)>;

    // Starts the check at once and returns. onAnswer runs later on the message thread with
    // the text of the version file, or "1.0.0" when the check failed, unless this object
    // has been destroyed by then. Message thread only.
    explicit UpdateCheck (AnswerCallback onAnswer);

    // Drops the answer and cancels the transfer without waiting for it. Message thread only.
    ~UpdateCheck();

    //==============================================================================
    // The plug-in's own version, the one its identity records carry.
    static constexpr const char* ownVersion = JucePlugin_VersionString;

    // What every failed check answers; its number, 100, is never newer than ours.
    static constexpr const char* failedCheckVersion = "1.0.0";

    // The reply is read into a buffer of this many bytes, and never more than that.
    static constexpr int replyBufferBytes = 32768;

    // Connecting, and every stall of the transfer, gives up after this long (ms): an offline
    // studio machine must not keep a request (and a pool thread) alive for minutes.
    static constexpr int connectionTimeoutMs = 5000;

    // "https://" + the web-site host: what the web-site button opens.
    static juce::String webSiteAddress();

    // "https://" + the web-site host + the version file's path.
    static juce::String updateAddress();

    // One POST with an empty body to address; the reply's text exactly as received, or
    // "1.0.0" when the connection fails, the status is not 2xx, the stream reports an
    // error or the reply is shorter than it announced. Blocks for the whole transfer, so
    // never call it on the message thread of a host.
    static juce::String fetchVersionText (const juce::String& address);

    // A version text read as one integer: every "." removed, then the C library's atoi
    // (leading white space skipped, an optional sign, digits up to the first other
    // character, 0 when there is no digit). "2.5.1" -> 251, "2.10.0" -> 2100, "3.0" -> 30.
    static int versionNumber (const juce::String& versionText);

    // True when latestVersion's number is higher than that of ownVersion (250).
    static bool isNewerThanOwn (const juce::String& latestVersion);

    // The notice that replaces the version line: the server's text exactly as received.
    static juce::String newVersionNotice (const juce::String& latestVersion);

    //==============================================================================
    // Test seams, called only by the test suite's own code; nothing outside the program
    // (no environment variable, no file) can move the shipped address.
    //
    // Replaces scheme, host and port of the update address (for example
    // "http://127.0.0.1:40123"), keeping the version file's path; empty restores the
    // shipped address. Message thread only.
    static void setServerForTesting (const juce::String& origin);

    // Checks started whose answer has not yet been handed over (or dropped) on the message
    // thread.
    static int getNumPendingAnswers();

private:
    class Request;
    class Job;

    juce::ReferenceCountedObjectPtr<Request> request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};

// The web-site button's click: opens webSiteAddress() in the default browser. Whether a
// browser could be started is not reported.
void openWebSite();
