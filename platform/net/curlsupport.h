#pragma once

// What every libcurl handle of the program shares: one global initialisation, and the TLS
// policy. Peers are verified against the system's certificate authorities; the environment
// variable PELK_CA_FILE names a PEM file of authorities to trust as well (an agency with its own
// authority, or a test's own). Verification itself can never be turned off.

#include <string>

#include <curl/curl.h>

namespace net {

// A host name or address with nothing in it that could change where a URL leads (no port, path,
// user part or blanks).
bool isPlainHostName(const std::string &name);

// A line of a peer's conversation without its line end (CR, LF or both), as the logs show it.
std::string trimLineEnd(std::string line);

// libcurl's global set-up, once per process copy of this library; safe from any thread.
void ensureCurlInitialised();

// Peer and host verification on, TLS 1.2 or later, HTTP and HTTPS only, no redirects followed.
void applyTransferPolicy(CURL *curl);

} // namespace net
