/*
 * Copies TCP bytes between a client and a local backend while recording what the client sends, and
 * also provides a peer that answers with fixed bytes. The relay's accept thread opens one backend
 * connection per client and starts a pump thread for the pair. The pump files client bytes under
 * the local port of the backend connection, the key that sent() looks up. The loops poll for 50 ms
 * at a time so that they soon notice the stop flag. A mutex guards the recorded data and the list
 * of pumps.
 */
#include "testsupport/fundservice/recordingrelay.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testsupport/fundservice/sockets.h"

namespace testsupport {

RecordingRelay::RecordingRelay(int backendPort) : m_backendPort(backendPort) {}

RecordingRelay::~RecordingRelay()
{
    stop();
}

bool RecordingRelay::start()
{
    m_listen = sockets::listenLocal(&m_port);
    if (m_listen < 0)
        return false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void RecordingRelay::stop()
{
    // Only the accept thread adds pumps, so it is joined before the list is taken; no pump can
    // appear after that.
    m_stopping = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The threads are moved out of the list and joined without the mutex, because a pump takes it
    // to record bytes and could otherwise never finish.
    std::vector<std::thread> pumps;
    {
        std::lock_guard lock(m_mutex);
        pumps.swap(m_pumps);
    }
    for (std::thread &t : pumps)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

std::string RecordingRelay::sent(int relayedPort) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sent.find(relayedPort);
    return it == m_sent.end() ? std::string() : it->second;
}

void RecordingRelay::acceptLoop()
{
    while (!m_stopping) {
        const int client = sockets::acceptWithin(m_listen, 50);
        if (client < 0)
            continue;
        const int backend = sockets::connectLocal(m_backendPort);
        if (backend < 0) {
            sockets::closeSocket(client);
            continue;
        }
        const int relayedPort = sockets::localPort(backend);
        std::lock_guard lock(m_mutex);
        m_sent[relayedPort];
        m_pumps.emplace_back([this, client, backend, relayedPort] { pump(client, backend, relayedPort); });
    }
}

void RecordingRelay::pump(int client, int backend, int relayedPort)
{
    char buffer[65536];
    bool clientOpen = true;
    bool backendOpen = true;
    while (!m_stopping && backendOpen) {
        // After the client's end of stream its event mask is 0; with POLLIN still set, poll()
        // would return at once on every pass.
        pollfd fds[2] = {{client, short(clientOpen ? POLLIN : 0), 0}, {backend, POLLIN, 0}};
        const int n = ::poll(fds, 2, 50);
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        // Hang-ups and errors also lead to recv(), which reports them as 0 or -1.
        if (clientOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                // Only the sending half towards the backend is shut, so the backend sees the end
                // of the request and can still send its answer.
                clientOpen = false;
                ::shutdown(backend, SHUT_WR);
            } else {
                {
                    // Bytes are recorded before they are forwarded: once the backend has a
                    // request, sent() already holds it.
                    std::lock_guard lock(m_mutex);
                    m_sent[relayedPort].append(buffer, std::size_t(got));
                }
                if (!sockets::sendAll(backend, std::string(buffer, std::size_t(got))))
                    break;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Counted before the bytes leave the backend's socket and until they are in the
            // client's, so holdsBytes() has no gap in which bytes are on their way but not
            // counted.
            ++m_inHand;
            const ssize_t got = ::recv(backend, buffer, sizeof buffer, 0);
            const bool handed = got > 0 && sockets::sendAll(client, std::string(buffer, std::size_t(got)));
            --m_inHand;
            if (got <= 0)
                backendOpen = false;
            else if (!handed)
                break;
        }
    }
    sockets::closeSocket(client);
    sockets::closeSocket(backend);
}

RawHttpPeer::RawHttpPeer() = default;

RawHttpPeer::~RawHttpPeer()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool RawHttpPeer::start()
{
    m_listen = sockets::listenLocal(&m_port);
    if (m_listen < 0)
        return false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void RawHttpPeer::setAnswer(const std::string &raw)
{
    std::lock_guard lock(m_mutex);
    m_answer = raw;
}

std::vector<std::string> RawHttpPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawHttpPeer::serve()
{
    // Clients are served one after another on this thread, so a silent one delays the next until
    // readRequest() gives up.
    while (!m_stopping) {
        const int client = sockets::acceptWithin(m_listen, 50);
        if (client < 0)
            continue;
        std::string raw;
        if (sockets::readRequest(client, &raw, 5000)) {
            std::string answer;
            {
                // The request is stored before the answer goes out, so a test that has the answer
                // finds it in requests(). The answer is copied so that sending needs no lock.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(raw);
                answer = m_answer;
            }
            sockets::sendAll(client, answer);
        }
        sockets::closeSocket(client);
    }
}

} // namespace testsupport
