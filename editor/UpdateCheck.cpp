#include "editor/UpdateCheck.h"

#include "editor/PluginEditor.h"

#include <cstdlib>

namespace
{
// Checks started whose answer has not yet been handed over or dropped.
std::atomic<int> pendingAnswers { 0 };

// Scheme, host and port that replace the shipped ones; only the test suite sets it, on
// the message thread, before it opens a window.
juce::String& serverOverride()
{
    static juce::String origin;
    return origin;
}

//==============================================================================
// Where a running transfer can be reached from another thread to cancel it. The
// worker attaches its stream for the duration of the transfer; cancel() may come from
// the message thread (window closed) or from the pool's shutdown at any moment.
class StreamSlot
{
public:
    void cancel()
    {
        const juce::ScopedLock sl (lock);
        cancelled = true;

        // Does no network I/O: it closes the handles, and the blocked connect or read
        // returns with an error within one poll interval.
        if (stream != nullptr)
            stream->cancel();
    }

    class Attachment
    {
    public:
        Attachment (StreamSlot* slotToUse, juce::WebInputStream& streamToAttach)
            : slot (slotToUse)
        {
            if (slot == nullptr)
                return;

            const juce::ScopedLock sl (slot->lock);
            live = !slot->cancelled;

            if (live)
                slot->stream = &streamToAttach;
        }

        ~Attachment()
        {
            if (slot != nullptr)
            {
                const juce::ScopedLock sl (slot->lock);
                slot->stream = nullptr;
            }
        }

        // False when the check was cancelled before the transfer could begin.
        bool isLive() const { return live; }

    private:
        StreamSlot* slot;
        bool live = true;

        JUCE_DECLARE_NON_COPYABLE (Attachment)
    };

private:
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr; // guarded by lock
    bool cancelled = false;                 // guarded by lock
};

juce::String fetchReply (const juce::String& address, StreamSlot* slot)
{
    const juce::String failed (UpdateCheck::failedCheckVersion);

    // With the request-body flag set the request is a POST; the URL carries no
    // parameters, so its body is empty.
    juce::WebInputStream stream (juce::URL (address), true);
    stream.withConnectionTimeout (UpdateCheck::connectionTimeoutMs);

    // Declared after the stream, so it is detached before the stream goes.
    const StreamSlot::Attachment attachment (slot, stream);

    if (!attachment.isLive() || !stream.connect (nullptr))
        return failed;

    // An error page is no version file, whatever number its text begins with.
    const auto status = stream.getStatusCode();

    if (status < 200 || status > 299)
        return failed;

    const auto announced = stream.getTotalLength(); // bytes, -1 when the reply announces none
    const auto limit =
        (int) juce::jmin ((juce::int64) UpdateCheck::replyBufferBytes,
                          announced >= 0 ? announced : (juce::int64) UpdateCheck::replyBufferBytes);

    juce::HeapBlock<char> buffer ((size_t) UpdateCheck::replyBufferBytes);
    int bytesRead = 0;

    // A reply may arrive in several pieces; each one lands after the previous one.
    while (!stream.isError() && bytesRead < limit)
    {
        const auto got = stream.read (buffer + bytesRead, limit - bytesRead);

        if (got <= 0)
            break;

        bytesRead += got;
    }

    if (stream.isError())
        return failed;

    // Shorter than announced, or longer than the buffer with its length announced.
    if (announced > 0 && bytesRead < announced)
        return failed;

    return juce::String::fromUTF8 (buffer, bytesRead);
}

//==============================================================================
// The version checks' threads. Two let two windows ask at the same time; further checks
// queue. The framework deletes the pool when its last user shuts it down, which is before
// the plug-in library can be unloaded; the pool's destructor interrupts the running jobs,
// whose transfers are then cancelled, and waits for them.
class VersionCheckThreads
    : public juce::ThreadPool
    , private juce::DeletedAtShutdown
{
public:
    VersionCheckThreads()
        : juce::ThreadPool (2, 0, juce::Thread::Priority::low)
    {
    }

    ~VersionCheckThreads() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (VersionCheckThreads, false)
};

JUCE_IMPLEMENT_SINGLETON (VersionCheckThreads)
} // namespace

//==============================================================================
// Shared by the UpdateCheck object (message thread), the pool job (worker thread) and the
// message that carries the answer back; it lives until the last of them lets it go.
class UpdateCheck::Request : public juce::ReferenceCountedObject
{
public:
    Request (juce::String addressToAsk, AnswerCallback callback)
        : address (std::move (addressToAsk))
        , onAnswer (std::move (callback))
    {
        ++pendingAnswers;
    }

    // Also the end of an answer that never reached the message thread: a message
    // discarded at shutdown, or a job the pool removed before it ran.
    ~Request() override
    {
        if (!handedOver)
            --pendingAnswers;
    }

    // Message thread: gives the answer to the waiting editor, if there still is one.
    void handOver (const juce::String& latestVersion)
    {
        handedOver = true;
        --pendingAnswers;

        if (auto callback = std::exchange (onAnswer, nullptr))
            callback (latestVersion);
    }

    // Message thread: nobody waits for the answer any more.
    void drop() { onAnswer = nullptr; }

    const juce::String address;
    StreamSlot slot;

private:
    AnswerCallback onAnswer; // message thread only
    bool handedOver = false; // message thread, then read by the last owner

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Request)
};

class UpdateCheck::Job
    : public juce::ThreadPoolJob
    , private juce::Thread::Listener
{
public:
    explicit Job (juce::ReferenceCountedObjectPtr<Request> requestToRun)
        : juce::ThreadPoolJob ("Version check")
        , request (std::move (requestToRun))
    {
        addListener (this);
    }

    ~Job() override { removeListener (this); }

    JobStatus runJob() override
    {
        const auto latestVersion = fetchReply (request->address, &request->slot);

        // Posted even when nobody waits any more, so the pending count comes back down;
        // the message keeps the request alive until it is delivered or discarded.
        juce::MessageManager::callAsync ([r = request, latestVersion] { r->handOver (latestVersion); });
        return jobHasFinished;
    }

private:
    // The pool is being deleted: end the transfer now instead of at its time-out.
    void exitSignalSent() override { request->slot.cancel(); }

    juce::ReferenceCountedObjectPtr<Request> request;

    JUCE_DECLARE_NON_COPYABLE (Job)
};

//==============================================================================
UpdateCheck::UpdateCheck (AnswerCallback onAnswer)
    : request (new Request (updateAddress(), std::move (onAnswer)))
{
    JUCE_ASSERT_MESSAGE_THREAD

    VersionCheckThreads::getInstance()->addJob (new Job (request), true);
}

UpdateCheck::~UpdateCheck()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The job finishes on its own, quickly once cancelled, and touches nothing but the
    // request; the answer it posts finds no callback.
    request->drop();
    request->slot.cancel();
}

juce::String UpdateCheck::webSiteAddress()
{
    return juce::String ("https://") + VELMORA_WEBSITE_HOST;
}

juce::String UpdateCheck::updateAddress()
{
    const auto& origin = serverOverride();
    return (origin.isNotEmpty() ? origin : webSiteAddress()) + VELMORA_UPDATE_PATH;
}

juce::String UpdateCheck::fetchVersionText (const juce::String& address)
{
    return fetchReply (address, nullptr);
}

int UpdateCheck::versionNumber (const juce::String& versionText)
{
    return std::atoi (versionText.removeCharacters (".").toRawUTF8());
}

bool UpdateCheck::isNewerThanOwn (const juce::String& latestVersion)
{
    return versionNumber (ownVersion) < versionNumber (latestVersion);
}

juce::String UpdateCheck::newVersionNotice (const juce::String& latestVersion)
{
    return "New version available " + latestVersion;
}

void UpdateCheck::setServerForTesting (const juce::String& origin)
{
    JUCE_ASSERT_MESSAGE_THREAD
    serverOverride() = origin;
}

int UpdateCheck::getNumPendingAnswers()
{
    return pendingAnswers.load();
}

void openWebSite()
{
    juce::URL (UpdateCheck::webSiteAddress()).launchInDefaultBrowser();
}

//==============================================================================
juce::String CompressorAudioProcessorEditor::fetchLatestVersion()
{
    return UpdateCheck::fetchVersionText (UpdateCheck::updateAddress());
}

void CompressorAudioProcessorEditor::startUpdateCheck()
{
    // The callback captures the editor: updateCheck is its last member, so it is destroyed
    // first, and with it the callback, before anything the callback uses goes away.
    updateCheck = std::make_unique<UpdateCheck> (
        [this] (const juce::String& latestVersion)
        {
            if (UpdateCheck::isNewerThanOwn (latestVersion))
            {
                versionText = UpdateCheck::newVersionNotice (latestVersion);
                repaint();
            }
        });
}
