/*
 * A loopback HTTP test server runs on its own thread. run accepts one connection at a time and
 * hands it to serve. serve reads the request head and any body through readRequest, records the
 * request, then either writes the scripted pieces or, with neverAnswer, waits for the client to
 * hang up. The test thread reads requests and departedClients under the same lock and sleeps on
 * changed between checks. Each wait re-checks every pollMs, so a missed signal delays it by at
 * most one poll.
 */
#include "LocalHttpServer.h"

namespace
{
constexpr int pollMs = 10; // how often the server thread looks at its sockets

// One write call may send fewer bytes than asked, so this loops until all are out; the first n <=
// 0, such as a closed client, ends it with false.
bool writeAll (juce::StreamingSocket& socket, const std::string& bytes)
{
    size_t written = 0;

    while (written < bytes.size())
    {
        const auto n = socket.write (bytes.data() + written, (int) (bytes.size() - written));

        if (n <= 0)
            return false;

        written += (size_t) n;
    }

    return true;
}
} // namespace

LocalHttpServer::LocalHttpServer (Reply replyToSend)
    : juce::Thread ("Local HTTP server")
    , reply (std::move (replyToSend))
{
    // Loopback only: nothing outside this machine can reach the server, and the check
    // under test reaches nothing else.
    if (listener.createListener (0, "127.0.0.1"))
    {
        // Port 0 let the system pick a free port; getBoundPort reads back which one. On failure
        // port stays 0 and the thread is never started.
        port = listener.getBoundPort();
        startThread();
    }
}

LocalHttpServer::~LocalHttpServer()
{
    // Raising the flag first lets every loop that polls threadShouldExit leave within about
    // pollMs, well before stopThread's 5000 ms limit.
    signalThreadShouldExit();
    stopThread (5000);
    listener.close();
}

juce::String LocalHttpServer::getOrigin() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            if (requests.size() >= count)
                return true;
        }

        // The count is checked before the deadline, so requests that arrived by the last moment
        // still return true.
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        changed.wait (pollMs);
    }
}

bool LocalHttpServer::waitForDepartedClients (size_t count, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);

            if (departedClients >= count)
                return true;
        }

        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        changed.wait (pollMs);
    }
}

int LocalHttpServer::findClosedPort()
{
    juce::StreamingSocket probe;

    if (!probe.createListener (0, "127.0.0.1"))
        return 0;

    const auto freePort = probe.getBoundPort();
    // Closing the probe releases the port, so nothing listens on it once this returns.
    probe.close();
    return freePort;
}

std::string
    LocalHttpServer::makeReply (const std::string& statusLine, const std::string& body, bool announceLength)
{
    // Connection: close matches the server closing after each reply; without Content-Length the
    // client can only find the body's end when the connection closes.
    std::string text = "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";

    if (announceLength)
        text += "Content-Length: " + std::to_string (body.size()) + "\r\n";

    return text + "\r\n" + body;
}

void LocalHttpServer::run()
{
    while (!threadShouldExit())
    {
        const auto ready = listener.waitUntilReady (true, pollMs);

        // A negative result is an error; sleeping keeps the loop from spinning, and 0 (time-out)
        // just loops back to the exit check.
        if (ready < 0)
            juce::Thread::sleep (pollMs);

        if (ready != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client != nullptr)
            serve (*client);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& client)
{
    Request request;

    if (!readRequest (client, request))
        return;

    record (request);

    if (reply.neverAnswer)
    {
        holdUntilClientLeaves (client);
        return;
    }

    for (size_t i = 0; i < reply.pieces.size() && !threadShouldExit(); ++i)
    {
        // The pause goes only between pieces: four pieces with pauseMs 30 give three pauses, 90 ms
        // in all.
        if (i > 0 && reply.pauseMs > 0)
            juce::Thread::sleep (reply.pauseMs);

        if (!writeAll (client, reply.pieces[i]))
            break;
    }

    // The connection is closed before the count rises, so a waiter on departedClients sees a
    // connection that has really ended.
    client.close();

    const juce::ScopedLock sl (lock);
    ++departedClients;
    changed.signal();
}

bool LocalHttpServer::readRequest (juce::StreamingSocket& client, Request& request)
{
    std::string received;
    size_t headEnd = std::string::npos;
    char chunk[4096];

    auto readSome = [&]
    {
        // readSome gives 0 on time-out, -1 when the client closed or failed, else the bytes
        // appended.
        if (client.waitUntilReady (true, pollMs) != 1)
            return 0;

        const auto n = client.read (chunk, (int) sizeof (chunk), false);

        if (n <= 0)
            return -1;

        received.append (chunk, (size_t) n);
        return n;
    };

    while (headEnd == std::string::npos)
    {
        // A head that grows past 64 KiB without a blank line is dropped.
        if (threadShouldExit() || received.size() > 65536 || readSome() < 0)
            return false;

        headEnd = received.find ("\r\n\r\n");
    }

    const juce::String head (received.substr (0, headEnd));
    const auto lines = juce::StringArray::fromLines (head);
    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});

    request.method = requestLine[0].toStdString();
    request.path = requestLine[1].toStdString();

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Content-Length"))
            request.announcedBodyBytes =
                lines[i].fromFirstOccurrenceOf (":", false, false).trim().getIntValue();

    // The body is whatever follows the header: all of the announced bytes, and anything
    // that came along with the header even when nothing was announced.
    const auto bodyStart = headEnd + 4;

    // With no Content-Length, announcedBodyBytes is -1, so this loop never runs.
    while ((int) (received.size() - bodyStart) < request.announcedBodyBytes && !threadShouldExit())
        if (readSome() < 0)
            break;

    request.bodyBytes = (int) (received.size() - bodyStart);
    return true;
}

void LocalHttpServer::holdUntilClientLeaves (juce::StreamingSocket& client)
{
    char chunk[256];

    while (!threadShouldExit())
    {
        const auto ready = client.waitUntilReady (true, pollMs);

        if (ready < 0 || (ready == 1 && client.read (chunk, (int) sizeof (chunk), false) <= 0))
        {
            const juce::ScopedLock sl (lock);
            // back() exists because serve recorded this request before calling here; ready 1 with
            // a read of zero or less means the client hung up.
            requests.back().clientLeftWithoutReply = true;
            ++departedClients;
            changed.signal();
            return;
        }
    }
}

void LocalHttpServer::record (const Request& request)
{
    const juce::ScopedLock sl (lock);
    requests.push_back (request);
    changed.signal();
}
