#pragma once

// What a request object needs of the control that made it: the connection properties, the
// cancel and asynchronous flags, and somewhere to report errors and progress. The control
// implements it; tests of single requests use a small one of their own.

#include <QString>

namespace vykhttpdl {

class RequestOwner
{
public:
    virtual ~RequestOwner() = default;

    virtual QString host() const = 0;
    virtual QString target() const = 0;
    virtual QString client() const = 0;
    virtual QString localDirectory() const = 0;
    virtual bool useHttps() const = 0;
    virtual bool useProxy() const = 0;
    virtual QString requestHeader() const = 0; // the requester header line
    // The three that answers may change during a transfer; the owner guards them.
    virtual QString session() const = 0;
    virtual QString userId() const = 0;
    virtual QString password() const = 0;

    // The service opened a session: work with it alone from now on (credentials cleared).
    virtual void sessionOpened(const QString &session) = 0;
    virtual void clearCredentials() = 0;
    virtual void clearSession() = 0;

    virtual bool cancelRequested() const = 0;
    virtual bool isAsynchronous() const = 0;

    // Handed over synchronously: handled before the request goes on.
    virtual void PostRequestError(const QString &text, int code) = 0;
    virtual void postProgress(const QString &text) = 0;
};

} // namespace vykhttpdl
