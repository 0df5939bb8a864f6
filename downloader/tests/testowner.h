#pragma once

// A request owner for tests of single requests: plain properties, a cancel flag other threads
// may set, and the errors and progress notices it was given, in order.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "downloader/requestowner.h"
#include "testsupport/fundservice/fundservice.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/support/tempdir.h"

namespace vykhttpdl::testing {

struct PostedError
{
    int code;
    QString text;
};

class TestOwner : public RequestOwner
{
public:
    QString hostText, targetText = testsupport::FundService::kTarget, clientText = "C100", folder;
    QString sessionText, userText, passwordText;
    bool https = false, proxy = false, asynchronous = false;
    std::atomic<bool> cancel{false};
    // How often the request looked at the cancel flag (it does after taking in each read).
    mutable std::atomic<int> cancelChecks{0};

    QString host() const override { return hostText; }
    QString target() const override { return targetText; }
    QString client() const override { return clientText; }
    QString localDirectory() const override { return folder; }
    bool useHttps() const override { return https; }
    bool useProxy() const override { return proxy; }
    QString requestHeader() const override { return "X-File-Requester: VYKHTTPDL (2.0)"; }
    QString session() const override { return locked(sessionText); }
    QString userId() const override { return locked(userText); }
    QString password() const override { return locked(passwordText); }

    void sessionOpened(const QString &s) override
    {
        std::lock_guard lock(m_mutex);
        sessionText = s;
        userText.clear();
        passwordText.clear();
    }
    void clearCredentials() override
    {
        std::lock_guard lock(m_mutex);
        userText.clear();
        passwordText.clear();
    }
    void clearSession() override
    {
        std::lock_guard lock(m_mutex);
        sessionText.clear();
    }
    bool cancelRequested() const override
    {
        ++cancelChecks;
        return cancel;
    }
    bool isAsynchronous() const override { return asynchronous; }
    void PostRequestError(const QString &text, int code) override
    {
        std::lock_guard lock(m_mutex);
        errors.push_back({code, text});
    }
    void postProgress(const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        progress.push_back(text);
    }

    std::vector<int> errorCodes() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> codes;
        for (const PostedError &e : errors)
            codes.push_back(e.code);
        return codes;
    }

    std::vector<PostedError> errors;
    std::vector<QString> progress;

private:
    QString locked(const QString &s) const
    {
        std::lock_guard lock(m_mutex);
        return s;
    }
    mutable std::mutex m_mutex;
};

// The test authority, made once per test program and trusted by every client in it.
inline const testsupport::TestCertificates &testAuthority()
{
    static testsupport::TempDir folder;
    static testsupport::TestCertificates certificates(folder.path());
    static const bool trusted = [] {
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)trusted;
    return certificates;
}

// Bytes that differ from position to position, so that a misplaced piece shows.
inline QByteArray patternBytes(qsizetype size, int seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

} // namespace vykhttpdl::testing
