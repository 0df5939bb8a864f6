#pragma once

// Error numbers of the download component. Numbers from 100 to 599 are the service's HTTP
// status; the service's own numbers arrive in its "X-Error" header.

namespace vykhttpdl {

enum ErrorCode : int {
    NoError = 0,
    ErrMissingParameters = 601,
    ErrNoConnection = 602,
    ErrLocalFile = 603,
    // 604 stood for a failure to create the XML parser object; the parser here is a library
    // linked in, which cannot fail that way, so the number is never raised.
    ErrHttpRequest = 605,
    ErrCanceled = 606,
    ErrDownloadListEmpty = 607,
    ErrUploadListEmpty = 608,
    ErrUploadFailed = 609,
    // Credentials are never sent in the clear.
    ErrCredentialsNeedHttps = 610,
    // Credentials that do not fit the header are refused rather than sent empty.
    ErrCredentialsTooLong = 611,
};

inline constexpr char kNoErrorText[] = "No Error";

} // namespace vykhttpdl
