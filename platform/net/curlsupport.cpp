/*
 * Sets up libcurl once per process and gives a handle the shared TLS and protocol settings, with
 * small string helpers beside them. The settings register addExtraAuthorities, which libcurl calls
 * later, while it prepares a TLS connection. A caller may replace single options afterwards, since
 * the last value set on a handle counts.
 */
#include "platform/net/curlsupport.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace net {

namespace {

// Runs once the handle's TLS context holds the system's authorities: those of PELK_CA_FILE join
// them. A file that cannot be read fails the connection rather than quietly trusting less.
CURLcode addExtraAuthorities(CURL *, void *sslContext, void *)
{
    const char *caFile = std::getenv("PELK_CA_FILE");
    if (!caFile || !*caFile)
        return CURLE_OK;
    // The store stays owned by the TLS context, so it is not freed here.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    return store && X509_STORE_load_locations(store, caFile, nullptr) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

// A colon is refused, which keeps out ports and also IPv6 literals.
bool isPlainHostName(const std::string &name)
{
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-')
        return false;
    for (const unsigned char c : name)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}

std::string trimLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applyTransferPolicy(CURL *curl)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addExtraAuthorities);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

} // namespace net
