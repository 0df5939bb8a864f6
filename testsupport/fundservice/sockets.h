#pragma once

// Small blocking socket helpers of the local test peers. Every peer listens on 127.0.0.1 only.

#include <string>

namespace testsupport::sockets {

// A listening socket on 127.0.0.1 with a port the system chose; -1 on failure.
int listenLocal(int *port);
int connectLocal(int port);
// A connection taken from `listening` within `timeoutMs`; -1 when none came.
int acceptWithin(int listening, int timeoutMs);
// Port of the local end of a connected socket.
int localPort(int fd);
// Waits up to `timeoutMs` for `fd` to be readable; false on time-out.
bool waitReadable(int fd, int timeoutMs);
bool sendAll(int fd, const std::string &bytes);
// Reads one HTTP request (head and a body of Content-Length bytes); false when the peer closed
// before a whole head arrived.
bool readRequest(int fd, std::string *raw, int timeoutMs);
void closeSocket(int fd);

} // namespace testsupport::sockets
