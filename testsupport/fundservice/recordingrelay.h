#pragma once

// A plain TCP relay in front of a local server that keeps every byte a client sends, so that
// tests can read a request exactly as it went over the wire (header order, body bytes), which
// the HTTP server itself does not keep.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RecordingRelay
{
public:
    explicit RecordingRelay(int backendPort);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay &) = delete;
    RecordingRelay &operator=(const RecordingRelay &) = delete;

    bool start();
    void stop();
    int port() const { return m_port; }

    // Bytes the client sent so far on the connection whose relayed side uses local port
    // `relayedPort` (the server sees it as the client's port).
    std::string sent(int relayedPort) const;
    // Bytes taken from one side and not yet handed to the other, on any connection.
    bool holdsBytes() const { return m_inHand > 0; }

private:
    void acceptLoop();
    void pump(int client, int backend, int relayedPort);

    int m_backendPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_inHand{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
    std::map<int, std::string> m_sent;
};

// A peer that answers every request with the same raw bytes, then closes the connection: for
// answers no proper HTTP server gives (status lines out of range or unreadable, interim answers).
class RawHttpPeer
{
public:
    RawHttpPeer();
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer &) = delete;
    RawHttpPeer &operator=(const RawHttpPeer &) = delete;

    bool start();
    int port() const { return m_port; }
    void setAnswer(const std::string &raw);
    std::vector<std::string> requests() const;

private:
    void serve();

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_answer;
    std::vector<std::string> m_requests;
};

} // namespace testsupport
