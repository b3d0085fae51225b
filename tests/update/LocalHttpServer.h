#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// A scripted HTTP server on the loopback interface (127.0.0.1, a free port), run on its
// own thread for the lifetime of the object. It serves one connection after another,
// records what each request looked like and answers every one with the same script.
class LocalHttpServer : private juce::Thread
{
public:
    struct Reply
    {
        // Raw bytes (status line, headers, body) written in this order, with pauseMs
        // between two pieces, then the connection is closed.
        std::vector<std::string> pieces;
        int pauseMs = 0;

        // Reads the request and then sends nothing at all, until the client goes away or
        // the server is destroyed.
        bool neverAnswer = false;
    };

    struct Request
    {
        std::string method;
        std::string path;
        int announcedBodyBytes = -1; // the Content-Length header, -1 without one
        int bodyBytes = 0;           // bytes that actually followed the header
        bool clientLeftWithoutReply = false;
    };

    explicit LocalHttpServer (Reply replyToSend);
    ~LocalHttpServer() override;

    // False when no port on 127.0.0.1 could be bound.
    bool isListening() const { return port > 0; }

    // "http://127.0.0.1:<port>": scheme, host and port for the update check.
    juce::String getOrigin() const;

    std::vector<Request> getRequests() const;

    // Wait until at least count requests have been read, or count connections have ended,
    // for at most timeoutMs: a safety net against a hang, not a timing test.
    bool waitForRequests (size_t count, int timeoutMs) const;
    bool waitForDepartedClients (size_t count, int timeoutMs) const;

    // A port on 127.0.0.1 that nothing listens on (bound once, then released).
    static int findClosedPort();

    // An HTTP/1.1 reply with the given status line and body, with or without a
    // Content-Length header.
    static std::string
        makeReply (const std::string& statusLine, const std::string& body, bool announceLength);

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    bool readRequest (juce::StreamingSocket& client, Request& request);
    void holdUntilClientLeaves (juce::StreamingSocket& client);
    void record (const Request& request);

    const Reply reply;
    juce::StreamingSocket listener;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::vector<Request> requests;         // guarded by lock
    size_t departedClients = 0;            // guarded by lock
    juce::WaitableEvent changed { false }; // signalled at every change of the two above

    JUCE_DECLARE_NON_COPYABLE (LocalHttpServer)
};
