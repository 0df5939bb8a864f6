#pragma once

// Scanning through SANE. A Session is one open scanner; acquire() scans one page from the flatbed
// or every page the feeder holds, as images, with the scanner's source, colour and resolution set
// from plain settings. Which scanners exist comes from SANE's own configuration (SANE_CONFIG_DIR
// chooses another one, as the tests do).
//
// SANE is driven on the calling thread: acquire() returns when the scanner has finished, and
// `beforePage` lets the caller keep its window alive and stop between pages.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace scan {

struct DeviceInfo
{
    QString name;  // what open() takes
    QString vendor, model, type;
    // "vendor model (type)", for lists.
    QString label() const;
};

// The scanners SANE finds; `error` gets SANE's message when it cannot look.
QList<DeviceInfo> listDevices(QString *error = nullptr);

enum class PixelType { BlackAndWhite = 0, Gray = 1, Color = 2 };

struct Settings
{
    bool feeder = false;   // every page of the document feeder, else one page of the flatbed
    bool duplex = false;   // both sides, where the feeder offers it
    int resolution = 200;  // dots per inch; the nearest the scanner offers is taken
    PixelType pixelType = PixelType::BlackAndWhite;
    int maxPages = -1;     // the most pages to take from the feeder; below 1, all it holds
    bool skipBlankPages = false;
    double blankThreshold = 0.04;  // see isBlankPage
};

struct ScanResult
{
    enum class Outcome { Scanned, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    std::vector<QImage> pages;  // the pages kept, in the order scanned
    int resolution = 0;         // the resolution the scanner used
    int blankPagesSkipped = 0;
    QString error;              // SANE's message when Failed
};

// A page is blank when the share of its dark pixels (the page's outer twentieth left aside,
// where scanners show their edges) is below `threshold`.
bool isBlankPage(const QImage &page, double threshold);

class Session
{
public:
    // An empty name opens the first scanner SANE finds. Null, with `error` set, when none opens.
    static std::unique_ptr<Session> open(const QString &deviceName, QString *error = nullptr);
    ~Session();

    QString deviceName() const { return m_name; }

    // The texts an option of the string-list kind offers (for instance "source"); empty when the
    // scanner has no such option.
    QStringList choices(const QString &option) const;
    bool hasFeeder() const;
    bool hasDuplex() const;
    // The resolutions worth offering among `wanted` (those inside the scanner's range or list).
    QList<int> resolutions(const QList<int> &wanted) const;

    // Sets an option by its SANE name: text, whole number, real number or yes/no.
    bool setOption(const QString &option, const QVariant &value, QString *error = nullptr);

    // `beforePage` (page number from 1) returns false to stop before that page.
    ScanResult acquire(const Settings &settings, const std::function<bool(int page)> &beforePage = {});

private:
    Session() = default;
    int optionIndex(const QString &option) const;
    bool applySettings(const Settings &settings, QString *error);
    QString m_name;
    void *m_handle = nullptr;
    std::shared_ptr<void> m_use;
};

} // namespace scan
