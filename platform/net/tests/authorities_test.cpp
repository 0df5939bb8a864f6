// Authorities named by PELK_CA_FILE are trusted beside the system's, never in their place.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/curlsupport.h"
#include "testsupport/fundservice/fundservice.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/support/tempdir.h"

namespace {

using testsupport::FundService;

// Claims the whole chunk, size * count bytes, as handled. Any other count would make libcurl end
// the transfer with a write error, and with no callback the body would go to standard output.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// A GET to `peer` under the program's policy, with `systemAuthorities` standing in for the
// system's bundle; the library's result.
CURLcode getFrom(const FundService &peer, const QString &systemAuthorities)
{
    net::ensureCurlInitialised();
    CURL *curl = curl_easy_init();
    net::applyTransferPolicy(curl);
    const std::string url = "https://" + peer.host().toStdString() + FundService::kTarget;
    const std::string bundle = systemAuthorities.toStdString();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Set after the policy because the last value given for an option wins. Together with the null
    // CAPATH it displaces libcurl's built-in bundle and directory, so the machine's own
    // authorities play no part through either.
    curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc;
}

struct EnvironmentValue
{
    // The old value is copied before setenv(), which may invalidate the pointer getenv() returned.
    // An empty optional means the variable was not set, so the destructor removes it instead of
    // leaving it empty.
    EnvironmentValue(const char *name, const QString &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        setenv(name, value.toLocal8Bit().constData(), 1);
    }
    ~EnvironmentValue()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // Not copied: the text must outlive the object, as the string literals passed here do.
    const char *m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(Authorities, ExtraFileIsTrustedBesideTheSystemsNotInsteadOfThem)
{
    testsupport::TempDir dir;
    const testsupport::TestCertificates systemCa(dir.file("system"), "Public test authority");
    const testsupport::TestCertificates agencyCa(dir.file("agency"), "Agency test authority");
    ASSERT_TRUE(systemCa.isValid() && agencyCa.isValid());
    FundService publicPeer(FundService::Transport::Https, &systemCa);
    FundService agencyPeer(FundService::Transport::Https, &agencyCa);
    FundService strangerPeer(FundService::Transport::Https, &agencyCa, FundService::Certificate::Untrusted);
    ASSERT_TRUE(publicPeer.start() && agencyPeer.start() && strangerPeer.start());

    {
        // All three peers are judged under one setting: the first two together show that the extra
        // file adds to the bundle, the third that it does not switch verification off.
        EnvironmentValue extra("PELK_CA_FILE", agencyCa.caFile());
        EXPECT_EQ(getFrom(publicPeer, systemCa.caFile()), CURLE_OK);
        EXPECT_EQ(getFrom(agencyPeer, systemCa.caFile()), CURLE_OK);
        EXPECT_NE(getFrom(strangerPeer, systemCa.caFile()), CURLE_OK) << "an authority no one named is trusted";
    }
    {
        // The public peer's authority is still in the bundle, so the failure can come only from
        // the named file, which was never written.
        EnvironmentValue unreadable("PELK_CA_FILE", dir.file("missing.pem"));
        EXPECT_NE(getFrom(publicPeer, systemCa.caFile()), CURLE_OK) << "a named file that cannot be read fails the connection";
    }
    unsetenv("PELK_CA_FILE");
    EXPECT_EQ(getFrom(publicPeer, systemCa.caFile()), CURLE_OK);
    EXPECT_NE(getFrom(agencyPeer, systemCa.caFile()), CURLE_OK) << "the agency's authority outlived the setting";
}
