#pragma once

// SANE for tests: its configuration folder is one of the test program's own, whose dll.conf names
// SANE's "test" backend alone, so that no real scanner is ever asked. SANE reads the folder's
// name once per process, so every test of a program shares it; a test that wants other test
// pictures writes test.conf there for its own time.
//
//   testsupport::SaneTestBackend sane;                       // in the fixture
//   sane.setTestConf("test-picture \"Solid white\"\n");     // removed with `sane`

#include <QByteArray>
#include <QString>

namespace testsupport {

class SaneTestBackend
{
public:
    SaneTestBackend();
    ~SaneTestBackend();
    SaneTestBackend(const SaneTestBackend &) = delete;
    SaneTestBackend &operator=(const SaneTestBackend &) = delete;

    // The test backend's own settings (test.conf) until this object goes.
    void setTestConf(const QByteArray &text);
    static QString folder();
};

} // namespace testsupport
