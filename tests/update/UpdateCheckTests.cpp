#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"
#include "common/Wine.h"

#include <iostream>

#if defined(_WIN32)
#include <tlhelp32.h>
#endif

using namespace UpdateTestSupport;

namespace
{
using Reply = LocalHttpServer::Reply;

// Windows gives up a blocked transfer when its handles are closed, and after the receive
// time-out; Wine's WinINet does neither, so there a silent server holds the check until
// the server itself hangs up.
constexpr const char* wineCannotCancelTransfers =
    "Wine's WinINet neither aborts a transfer whose handles are closed nor applies its receive time-out";

const std::string ok = "200 OK";

Reply plain (const std::string& status, const std::string& body, bool announceLength = true)
{
    return { { LocalHttpServer::makeReply (status, body, announceLength) } };
}

// The head first, then the body in three pieces with a pause before each one.
Reply inPieces (bool announceLength)
{
    auto head = LocalHttpServer::makeReply (ok, "2.7.3-beta", announceLength);
    head.resize (head.size() - 10);
    return { { head, "2.7", ".3", "-beta" }, 30 };
}

const std::string longerThanBuffer = "2.6.0" + std::string (40000 - 5, ' ');
const std::string bufferSized = "2.6.0" + std::string ((size_t) UpdateCheck::replyBufferBytes - 5, '.');

struct ServerCase
{
    const char* behaviour;
    Reply reply;
    bool notice;            // true: the version line becomes a notice
    std::string latestText; // with a notice: the text it must end with, exactly as sent
};

const ServerCase serverCases[] = {
    { "newer patch version", plain (ok, "2.5.1"), true, "2.5.1" },
    { "newer version and a line break", plain (ok, "2.6.0\n"), true, "2.6.0\n" },
    { "newer version after a tab", plain (ok, "\t2.6.0"), true, "\t2.6.0" },
    { "the same version", plain (ok, "2.5.0"), false, {} },
    { "3.0, whose number 30 is lower", plain (ok, "3.0"), false, {} },
    { "an older version", plain (ok, "1.9.9"), false, {} },
    { "2.10.0, whose number 2100 is higher", plain (ok, "2.10.0"), true, "2.10.0" },
    { "a text that does not begin with a number", plain (ok, "v2.6.0"), false, {} },
    { "an empty body", plain (ok, ""), false, {} },
    { "a 404 page beginning with 404", plain ("404 Not Found", "404 Not Found"), false, {} },
    { "a 500 page beginning with 500",
      plain ("500 Internal Server Error", "500 Internal Server Error"),
      false,
      {} },
    { "a 404 page without a length", plain ("404 Not Found", "404 Not Found", false), false, {} },
    { "pieces with a length", inPieces (true), true, "2.7.3-beta" },
    { "pieces without a length", inPieces (false), true, "2.7.3-beta" },
    { "a length longer than the body",
      { { "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 40\r\n\r\n2.6.0" } },
      false,
      {} },
    { "exactly a buffer full, with its length", plain (ok, bufferSized), true, bufferSized },
    { "longer than the buffer, with its length", plain (ok, longerThanBuffer), false, {} },
    { "longer than the buffer, without a length",
      plain (ok, longerThanBuffer, false),
      true,
      longerThanBuffer.substr (0, (size_t) UpdateCheck::replyBufferBytes) },
};

class UpdateCheckWindow : public WindowFixture
{
};

// What a request of the check must look like at the server.
void expectOneEmptyPost (const LocalHttpServer& server)
{
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, VELMORA_UPDATE_PATH);
    EXPECT_EQ (requests[0].bodyBytes, 0);
    EXPECT_LE (requests[0].announcedBodyBytes, 0);
}
} // namespace

TEST (UpdateAddress, ShipsAsTheHttpsVersionFileOfTheWebSiteHost)
{
    EXPECT_EQ (UpdateCheck::webSiteAddress(), juce::String ("https://" VELMORA_WEBSITE_HOST));
    EXPECT_EQ (UpdateCheck::updateAddress(),
               juce::String ("https://" VELMORA_WEBSITE_HOST "/velmoracompressor/version.txt"));
}

TEST_F (UpdateCheckWindow, VersionLineFollowsTheServersReply)
{
    for (const auto& serverCase : serverCases)
    {
        SCOPED_TRACE (serverCase.behaviour);

        LocalHttpServer server (serverCase.reply);
        ASSERT_TRUE (server.isListening());

        auto& window = openWindow (server.getOrigin());
        const auto composedLine = window.versionText;
        EXPECT_TRUE (composedLine.startsWith ("Version 2.5.0 ")) << composedLine;

        // A host shows the window; an invisible component would not ask for repaints.
        window.setVisible (true);
        auto* probe = new RepaintProbe(); // owned by the window from here on
        window.setCachedComponentImage (probe);
        const auto repaintsBefore = probe->wholeRepaints;

        ASSERT_TRUE (waitForAnswers());

        if (serverCase.notice)
        {
            EXPECT_EQ (window.versionText.toStdString(), "New version available " + serverCase.latestText);
            EXPECT_GT (probe->wholeRepaints, repaintsBefore)
                << "the notice must be shown without waiting for audio";
        }
        else
        {
            EXPECT_EQ (window.versionText, composedLine);
        }

        expectOneEmptyPost (server);

        closeWindow();
    }
}

TEST_F (UpdateCheckWindow, EveryOpeningAsksOnce)
{
    LocalHttpServer server (plain (ok, "2.5.1"));
    ASSERT_TRUE (server.isListening());

    for (int opening = 1; opening <= 3; ++opening)
    {
        auto& window = openWindow (server.getOrigin());
        ASSERT_TRUE (waitForAnswers());
        EXPECT_EQ (window.versionText, juce::String ("New version available 2.5.1"));
        closeWindow();

        // Nothing more arrives while the window stays closed.
        EXPECT_TRUE (server.waitForDepartedClients ((size_t) opening, safetyNetMs));
        EXPECT_EQ (server.getRequests().size(), (size_t) opening);
    }

    for (const auto& request : server.getRequests())
    {
        EXPECT_EQ (request.method, "POST");
        EXPECT_EQ (request.bodyBytes, 0);
    }
}

TEST_F (UpdateCheckWindow, NothingListeningKeepsTheComposedLine)
{
    const auto port = LocalHttpServer::findClosedPort();
    ASSERT_GT (port, 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto& window = openWindow ("http://127.0.0.1:" + juce::String (port));
    const auto composedLine = window.versionText;

    ASSERT_TRUE (waitForAnswers());
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ (window.versionText, composedLine);
    EXPECT_TRUE (composedLine.startsWith ("Version 2.5.0 ")) << composedLine;

    std::cout << "refused connection: answer handled after " << elapsedMs << " ms" << std::endl;
    RecordProperty ("refusedAnswerMs", juce::String (elapsedMs, 1).toStdString());
}

// The constructor must not wait for the network, and closing the window before the
// answer must neither wait nor leave anything behind that touches the editor.
TEST_F (UpdateCheckWindow, SilentServerBlocksNeitherOpeningNorClosing)
{
    LocalHttpServer server ({ {}, 0, true });
    ASSERT_TRUE (server.isListening());

    const auto beforeOpening = juce::Time::getMillisecondCounterHiRes();
    auto& window = openWindow (server.getOrigin());
    const auto openingMs = juce::Time::getMillisecondCounterHiRes() - beforeOpening;

    EXPECT_TRUE (window.versionText.startsWith ("Version 2.5.0 ")) << window.versionText;

    // The request reaches the server after the constructor has returned, and stays
    // unanswered: the window is open while the check is still out.
    ASSERT_TRUE (server.waitForRequests (1, safetyNetMs));
    EXPECT_EQ (UpdateCheck::getNumPendingAnswers(), 1);
    expectOneEmptyPost (server);

    const auto beforeClosing = juce::Time::getMillisecondCounterHiRes();
    closeWindow();
    const auto closingMs = juce::Time::getMillisecondCounterHiRes() - beforeClosing;

    if (Wine::isRunning())
    {
        // Ending the test closes the server's side, which ends the transfer at last.
        std::cout << "silent server: constructor " << openingMs << " ms, destructor " << closingMs << " ms"
                  << std::endl;
        GTEST_SKIP() << wineCannotCancelTransfers;
    }

    // The request is given up (the client hangs up without a reply) and its answer is
    // dropped on the message thread, with no editor left to receive it.
    ASSERT_TRUE (server.waitForDepartedClients (1, safetyNetMs));
    const auto hangUpMs = juce::Time::getMillisecondCounterHiRes() - beforeClosing;
    EXPECT_TRUE (server.getRequests()[0].clientLeftWithoutReply);
    ASSERT_TRUE (waitForAnswers());

    std::cout << "silent server: constructor " << openingMs << " ms, destructor " << closingMs
              << " ms, request given up " << hangUpMs << " ms after closing (time-out "
              << UpdateCheck::connectionTimeoutMs << " ms)" << std::endl;
    RecordProperty ("constructorMs", juce::String (openingMs, 2).toStdString());
    RecordProperty ("destructorMs", juce::String (closingMs, 2).toStdString());
    RecordProperty ("hangUpAfterCloseMs", juce::String (hangUpMs, 1).toStdString());
}

// The answer is already on its way to the message thread when the window closes: it must
// be dropped, not handed to an object that no longer exists.
TEST_F (UpdateCheckWindow, AnswerArrivingAfterClosingIsDropped)
{
    LocalHttpServer server (plain (ok, "2.6.0"));
    ASSERT_TRUE (server.isListening());
    UpdateCheck::setServerForTesting (server.getOrigin());

    bool answered = false;
    auto check = std::make_unique<UpdateCheck> ([&answered] (const juce::String&) { answered = true; });

    // The reply is complete; give the worker time to post the answer, which stays queued
    // because no message runs here. (Were it still reading, closing would cancel it, which
    // must equally end without an answer.)
    ASSERT_TRUE (server.waitForDepartedClients (1, safetyNetMs));
    juce::Thread::sleep (200);

    check.reset();
    ASSERT_TRUE (waitForAnswers());
    EXPECT_FALSE (answered);
}

namespace
{
#if defined(_WIN32)
// Threads of this process. Windows keeps no names for the framework's threads, so the
// check's threads show only in the count.
int countThreads()
{
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);

    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;

    int count = 0;
    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);

    for (auto more = Thread32First (snapshot, &entry); more; more = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;

    CloseHandle (snapshot);
    return count;
}
#else
// Threads of this process whose name is name (/proc/self/task/<id>/comm).
int countThreadsNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}
#endif

// The check's threads while a check is out, and after the framework has shut down.
// Linux: the pool's threads, by name; Windows: all of the process's threads, against the
// count before the first window opened.
class CheckThreads
{
public:
    int running() const
    {
#if defined(_WIN32)
        return countThreads() - before;
#else
        return countThreadsNamed ("Pool");
#endif
    }

    bool gone() const
    {
        return running() <= 0;
    }

private:
#if defined(_WIN32)
    const int before = countThreads();
#endif
};
} // namespace

// What a host does before it unloads the plug-in library: the window closes, the last
// instance goes, and the framework shuts down. No thread of the check may survive that
// (it would run code that is about to be unmapped), even when its server never answered.
TEST (UpdateCheckShutdown, NoThreadOutlivesTheFramework)
{
    reachLoopbackDirectly();

    LocalHttpServer server ({ {}, 0, true });
    ASSERT_TRUE (server.isListening());

    // From a freshly started framework, so that no earlier check's threads are counted.
    juce::shutdownJuce_GUI();
    juce::initialiseJuce_GUI();
    const CheckThreads threads;

    {
        CompressorAudioProcessor processor;
        UpdateCheck::setServerForTesting (server.getOrigin());
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

        ASSERT_TRUE (server.waitForRequests (1, safetyNetMs));
        EXPECT_GT (threads.running(), 0) << "the check runs on the pool's threads";
    }

    UpdateCheck::setServerForTesting ({});

    juce::shutdownJuce_GUI();
    // No message loop exists until the framework is initialised again: poll. A thread that
    // has just been joined can stay listed for a moment.
    bool threadsGone = false;

    for (int i = 0; i < safetyNetMs && !threadsGone; ++i)
    {
        threadsGone = threads.gone();

        if (!threadsGone)
            juce::Thread::sleep (1);
    }

    juce::initialiseJuce_GUI();

    EXPECT_TRUE (threadsGone);

    // Under Wine the transfer could not be cancelled: the framework ended its thread
    // instead, and the request it held is never answered.
    if (Wine::isRunning())
        GTEST_SKIP() << wineCannotCancelTransfers;

    EXPECT_EQ (UpdateCheck::getNumPendingAnswers(), 0);
    EXPECT_TRUE (server.waitForDepartedClients (1, safetyNetMs));
    EXPECT_TRUE (server.getRequests()[0].clientLeftWithoutReply);
}
