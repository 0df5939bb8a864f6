/*
 * Opens, accepts, reads and writes blocking IPv4 sockets on the loopback address, and reports
 * failure as -1 or false. A descriptor that is returned belongs to the caller, who must close it.
 * Accepting and request reading both go through waitReadable() first, so that a silent peer cannot
 * block them for good.
 */
#include "testsupport/fundservice/sockets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport::sockets {

int listenLocal(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; localPort() reads it back once the socket is
    // bound.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    *port = localPort(fd);
    return fd;
}

int connectLocal(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int acceptWithin(int listening, int timeoutMs)
{
    if (!waitReadable(listening, timeoutMs))
        return -1;
    return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
}

int localPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        // A wait broken off by a signal starts again with the full time.
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // A hang-up or an error also counts as readable; the recv() or accept that follows reports it.
    return n > 0;
}

bool sendAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error return instead of a SIGPIPE, which would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool readRequest(int fd, std::string *raw, int timeoutMs)
{
    raw->clear();
    // npos means not yet known: headEnd until the blank line is found, wanted until the total
    // length can be worked out.
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = std::string::npos;
    char buffer[16384];
    while (wanted == std::string::npos || raw->size() < wanted) {
        // The time limit applies to each wait, not to the whole request. Running out of time gives
        // false even when the head is complete.
        if (!waitReadable(fd, timeoutMs))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A peer that closes after the head still gives true, with whatever part of the body
        // arrived.
        if (n <= 0)
            return headEnd != std::string::npos;
        raw->append(buffer, std::size_t(n));
        if (headEnd == std::string::npos) {
            headEnd = raw->find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t length = 0;
                std::size_t pos = 0;
                const std::string head = raw->substr(0, headEnd);
                // The search starts at the end of the request line, so each hit leads to the start
                // of a header line.
                while ((pos = head.find("\r\n", pos)) != std::string::npos) {
                    pos += 2;
                    // 15 is the length of the name with its colon; strtoull() skips the blank
                    // before the digits. Without this header the length stays 0 and the request
                    // ends with its head.
                    if (strncasecmp(head.c_str() + pos, "Content-Length:", 15) == 0)
                        length = std::strtoull(head.c_str() + pos + 15, nullptr, 10);
                }
                // The 4 covers the blank line's "\r\n\r\n": with headEnd at 100 and a length of
                // 20, reading goes on until raw holds 124 bytes.
                wanted = headEnd + 4 + length;
            }
        }
    }
    return true;
}

void closeSocket(int fd)
{
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

} // namespace testsupport::sockets
