/*
 * Drives scanners through SANE and turns the raw bytes they deliver into QImages that carry the
 * right dots per inch. A session opens a device and holds a counted use of the SANE library until
 * the device is closed; each option call looks the option up again in the scanner's current list.
 * A scan first applies the settings (source, then colour mode and depth, then resolution), reads
 * back the resolution in force, and then loops over pages, frames and buffers. The frames of a
 * page are put together into one image, which is kept or dropped as blank. The count of SANE users
 * is shared by the whole process and guarded by a mutex, while a session has no lock of its own.
 */
#include "platform/scan/scanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <pthread.h>

#include <sane/sane.h>
#include <sane/saneopts.h>

// SANE's reader threads (the test backend's and those of many scanner drivers) switch themselves to
// asynchronous cancellation, and the driver cancels its reader when a page ends. A thread cancelled
// that way can be stopped inside the dynamic loader or the allocator while it holds their lock, and
// the next thread the program starts then waits on that lock for ever: the program freezes between
// two pages. Every program that scans exports this definition (see CMakeLists.txt), so the drivers
// it loads get it in place of the C library's, and their threads stay cancellable only at their
// next blocking call, which is where a reader spends its life (writing to its pipe).
extern "C" int pthread_setcanceltype(int, int *oldtype) noexcept
{
    using SetCancelType = int (*)(int, int *);
    // RTLD_NEXT skips this definition and finds the following one in the search order; a plain
    // call by name would come back here and recurse. The static keeps the lookup to the first
    // call.
    static const auto library = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    // The requested type is ignored and deferred is passed on, so a thread that asks for
    // asynchronous cancellation is told it succeeded and carries on unaware.
    return library ? library(PTHREAD_CANCEL_DEFERRED, oldtype) : 0;
}

namespace scan {

namespace {

// SANE is initialised while anything of ours uses it and left when the last user is done, so
// that a changed configuration (another SANE_CONFIG_DIR, a scanner plugged in) is read anew.
std::mutex saneLock;
// Guarded by saneLock. Counts the live SaneUse objects whose start succeeded; a failed start puts
// it back to 0.
int saneUsers = 0;

// Holds SANE open for its own lifetime. Uses may nest: open() holds one while listDevices() makes
// another, so the count goes 1, 2, 1 and SANE is not shut down in between.
class SaneUse
{
public:
    SaneUse()
    {
        // The lock is held across sane_init itself, so a second thread cannot go on to use SANE
        // while the first is still starting it.
        std::lock_guard<std::mutex> hold(saneLock);
        if (saneUsers++ == 0) {
            SANE_Int version = 0;
            m_status = sane_init(&version, nullptr);
            // With the count back at 0 the next user tries sane_init again instead of taking SANE
            // to be running.
            if (m_status != SANE_STATUS_GOOD)
                saneUsers = 0;
        }
    }
    ~SaneUse()
    {
        std::lock_guard<std::mutex> hold(saneLock);
        // A use whose start failed was never counted, so it must not lower the count. The status
        // is tested first for that reason.
        if (m_status == SANE_STATUS_GOOD && --saneUsers == 0)
            sane_exit();
    }
    bool ok() const { return m_status == SANE_STATUS_GOOD; }
    QString message() const { return QString::fromUtf8(sane_strstatus(m_status)); }

private:
    // Stays good when SANE was already running, since the constructor then has no call to make.
    SANE_Status m_status = SANE_STATUS_GOOD;
};

// Device fields and option texts arrive as C strings; a null one becomes an empty QString.
QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

// Matches parts of words and ignores case, so "adf" is found in "ADF Front". Source and mode names
// differ between drivers, which is why callers pass several spellings.
bool containsAny(const QString &choice, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (choice.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isFeederChoice(const QString &choice)
{
    return containsAny(choice, {"adf", "feeder", "automatic", "document"});
}

// Samples of 16 bits come in the host's byte order; the high byte is what a page image keeps.
inline uchar sample(const uchar *line, int index, int depth)
{
    // `index` counts samples, not bytes, so the offset doubles at 16 bits. memcpy is used because
    // the address need not be aligned for a quint16. A sample of 0x1234 gives 0x12.
    if (depth == 16) {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2);
        return uchar(v >> 8);
    }
    return line[index];
}

// One pass of the scanner over the page: a whole grey or RGB page, or a single colour of a
// three-pass scan.
struct Frame
{
    SANE_Parameters params{};
    QByteArray data;
};

// Builds one page from its frames and returns a null image when they hold no full line or have a
// format not handled here; acquire() reports that as an error. The size and depth come from the
// first frame.
QImage toImage(const std::vector<Frame> &frames, int resolution)
{
    if (frames.empty())
        return {};
    const SANE_Parameters &p = frames.front().params;
    // A line may be padded, so rows are found by this length and never by the width times the
    // bytes of a pixel.
    const int bpl = p.bytes_per_line;
    if (bpl <= 0 || p.pixels_per_line <= 0)
        return {};
    const int width = p.pixels_per_line;
    // Counted from the bytes that arrived, as a scanner need not know the height beforehand. An
    // incomplete last line is dropped: 1050 bytes at 100 a line give 10 rows.
    const int height = int(frames.front().data.size() / bpl);
    if (height <= 0)
        return {};
    QImage image;
    if (p.format == SANE_FRAME_GRAY) {
        image = QImage(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const auto *in = reinterpret_cast<const uchar *>(frames.front().data.constData()) + qsizetype(y) * bpl;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Eight pixels share a byte, leftmost in the highest bit: x = 10 reads byte 1 with
                // the mask 0x20.
                if (p.depth == 1)
                    out[x] = (in[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;  // a set bit is black
                else
                    out[x] = sample(in, x, p.depth);
            }
        }
    } else if (p.format == SANE_FRAME_RGB) {
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const auto *in = reinterpret_cast<const uchar *>(frames.front().data.constData()) + qsizetype(y) * bpl;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sample(in, 3 * x, p.depth), sample(in, 3 * x + 1, p.depth), sample(in, 3 * x + 2, p.depth));
        }
    } else {
        // One frame per colour (three-pass scanners).
        const Frame *red = nullptr, *green = nullptr, *blue = nullptr;
        // The passes are told apart by their format, so they may come in whatever order the
        // scanner uses.
        for (const Frame &f : frames) {
            if (f.params.format == SANE_FRAME_RED)
                red = &f;
            else if (f.params.format == SANE_FRAME_GREEN)
                green = &f;
            else if (f.params.format == SANE_FRAME_BLUE)
                blue = &f;
        }
        if (!red || !green || !blue)
            return {};
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto row = [&](const Frame *f) {
                return reinterpret_cast<const uchar *>(f->data.constData()) + qsizetype(y) * f->params.bytes_per_line;
            };
            if (qsizetype(y + 1) * bpl > green->data.size() || qsizetype(y + 1) * bpl > blue->data.size())
                break;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sample(row(red), x, p.depth), sample(row(green), x, p.depth), sample(row(blue), x, p.depth));
        }
    }
    // QImage keeps dots per metre, and an inch is 0.0254 m: 200 dpi becomes 7874.
    const int dpm = qRound(resolution / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// A page larger than this is a fault of the scanner's or its driver's, not paper.
constexpr qsizetype MaxPageBytes = qsizetype(1) << 30;

} // namespace

QString DeviceInfo::label() const
{
    // Trimming removes the joining space when vendor or model is missing. With both missing the
    // SANE name stands in, so a list entry is not left without a name.
    QString s = (vendor + QLatin1Char(' ') + model).trimmed();
    if (s.isEmpty())
        s = name;
    if (!type.isEmpty())
        s += QStringLiteral(" (") + type + QLatin1Char(')');
    return s;
}

// An empty list with `error` untouched means that SANE looked and found nothing; open() relies on
// this to supply its own message.
QList<DeviceInfo> listDevices(QString *error)
{
    QList<DeviceInfo> devices;
    SaneUse use;
    if (!use.ok()) {
        if (error)
            *error = use.message();
        return devices;
    }
    const SANE_Device **list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(status);
        return devices;
    }
    // The array ends with a null pointer and belongs to SANE. Its strings are copied here, before
    // `use` goes out of scope and may shut SANE down.
    for (int i = 0; list && list[i]; ++i)
        devices.append({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
    return devices;
}

bool isBlankPage(const QImage &page, double threshold)
{
    if (page.isNull())
        return true;
    // A coarse copy judges as well as the whole page and costs a fraction.
    QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // A 1700 by 2200 page becomes 850 by 1100. The fast transformation picks pixels without
    // blending them, so thin black lines are not smeared into a grey that would count as light.
    if (gray.width() > 850)
        gray = gray.scaledToWidth(850, Qt::FastTransformation);
    // On that 850 by 1100 copy the margins are 42 and 55 pixels, which leaves 766 by 990, or
    // 758340 pixels to judge.
    const int mx = gray.width() / 20, my = gray.height() / 20;
    qint64 dark = 0, all = 0;
    for (int y = my; y < gray.height() - my; ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = mx; x < gray.width() - mx; ++x) {
            ++all;
            if (line[x] < 128)
                ++dark;
        }
    }
    // With a threshold of 0.04, those 758340 pixels are blank up to 30333 dark ones. The
    // comparison is strict, so a threshold of 0 keeps even a wholly white page.
    return all == 0 || double(dark) / double(all) < threshold;
}

std::unique_ptr<Session> Session::open(const QString &deviceName, QString *error)
{
    // Taken before the device list is read, so SANE stays up from there to sane_open. Each early
    // return below releases it again.
    auto use = std::make_unique<SaneUse>();
    if (!use->ok()) {
        if (error)
            *error = use->message();
        return nullptr;
    }
    QString name = deviceName;
    if (name.isEmpty()) {
        const QList<DeviceInfo> devices = listDevices(error);
        if (devices.isEmpty()) {
            if (error && error->isEmpty())
                *error = QStringLiteral("No scanner was found.");
            return nullptr;
        }
        name = devices.front().name;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, statusText(status));
        return nullptr;
    }
    std::unique_ptr<Session> session(new Session);
    session->m_name = name;
    session->m_handle = handle;
    // The session keeps SANE in use until it has closed its scanner.
    session->m_use = std::shared_ptr<void>(use.release(), [](void *p) { delete static_cast<SaneUse *>(p); });
    return session;
}

// The order matters: cancel a scan that may still be running, then close the handle. m_use is
// destroyed after this body, so sane_exit cannot run before the scanner is closed.
Session::~Session()
{
    if (m_handle) {
        sane_cancel(m_handle);
        sane_close(m_handle);
    }
}

// Returns -1 when no active option has this name. Setting one option can switch others on or off
// or change their limits, so callers look the index up anew and do not store it.
int Session::optionIndex(const QString &option) const
{
    const QByteArray wanted = option.toUtf8();
    // Starts at 1 because option 0 holds the number of options. A null descriptor marks the end of
    // the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
        if (!d)
            return -1;
        if (d->name && wanted == d->name && SANE_OPTION_IS_ACTIVE(d->cap))
            return i;
    }
}

QStringList Session::choices(const QString &option) const
{
    QStringList out;
    const int i = optionIndex(option);
    if (i < 0)
        return out;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
    if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (int k = 0; d->constraint.string_list[k]; ++k)
            out << text(d->constraint.string_list[k]);
    // Element 0 of a word list is its length and the values follow from 1. Whole numbers come out
    // without a decimal point ("8"), the form applySettings() compares the bit depth with.
    if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
        for (int k = 1; k <= d->constraint.word_list[0]; ++k)
            out << QString::number(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.word_list[k])
                                                              : double(d->constraint.word_list[k]));
    return out;
}

bool Session::hasFeeder() const
{
    const QStringList sources = choices(QString::fromLatin1(SANE_NAME_SCAN_SOURCE));
    return std::any_of(sources.begin(), sources.end(), isFeederChoice);
}

// Drivers offer duplex in two ways, as an option of its own or as one of the sources;
// applySettings() handles both.
bool Session::hasDuplex() const
{
    const QStringList sources = choices(QString::fromLatin1(SANE_NAME_SCAN_SOURCE));
    return optionIndex(QStringLiteral("duplex")) >= 0
           || std::any_of(sources.begin(), sources.end(), [](const QString &s) { return containsAny(s, {"duplex"}); });
}

// Keeps the order of `wanted`. A range of 75 to 600 turns 50, 200, 1200 into 200 alone. Without a
// resolution option, or without a range or list on it, nothing is filtered out.
QList<int> Session::resolutions(const QList<int> &wanted) const
{
    const int i = optionIndex(QString::fromLatin1(SANE_NAME_SCAN_RESOLUTION));
    if (i < 0)
        return wanted;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
    auto value = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    QList<int> out;
    for (int dpi : wanted) {
        bool offered = true;
        if (d->constraint_type == SANE_CONSTRAINT_RANGE)
            offered = dpi >= value(d->constraint.range->min) && dpi <= value(d->constraint.range->max);
        else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            offered = false;
            // The half-dot tolerance absorbs the rounding of fixed-point values, which rarely hold
            // a decimal fraction exactly.
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                offered = offered || std::abs(value(d->constraint.word_list[k]) - dpi) < 0.5;
        }
        if (offered)
            out << dpi;
    }
    return out;
}

// Converts the value to the type the option declares. An option of another kind, such as a button
// or a group, keeps the initial SANE_STATUS_INVAL and is reported as an error.
bool Session::setOption(const QString &option, const QVariant &value, QString *error)
{
    const int i = optionIndex(option);
    if (i < 0) {
        if (error)
            *error = QStringLiteral("The scanner has no option \"%1\".").arg(option);
        return false;
    }
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
    SANE_Status status = SANE_STATUS_INVAL;
    SANE_Int info = 0;
    if (d->type == SANE_TYPE_STRING) {
        QByteArray buffer = value.toString().toUtf8();
        // The driver may write the accepted text back, up to the option's declared size, so the
        // buffer must be at least that long. "Gray" for an option of 32 bytes gets 32,
        // zero-filled; a longer text still gets its terminator.
        buffer.resize(std::max<qsizetype>(d->size, buffer.size() + 1), '\0');
        status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    } else if (d->type == SANE_TYPE_BOOL) {
        SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
        status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &b, &info);
    } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
        // Options of several values (gamma tables) are not ours to set.
        if (d->size != sizeof(SANE_Word)) {
            if (error)
                *error = QStringLiteral("The scanner's option \"%1\" holds more than one value.").arg(option);
            return false;
        }
        double v = value.toDouble();
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list[0] > 0) {
            // The nearest value the scanner lists.
            auto unfix = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
            double best = unfix(d->constraint.word_list[1]);
            // With 75, 150 and 300 listed, 200 becomes 150. On a tie the earlier entry stays, as
            // the comparison is strict: 225 also becomes 150.
            for (int k = 2; k <= d->constraint.word_list[0]; ++k)
                if (std::abs(unfix(d->constraint.word_list[k]) - v) < std::abs(best - v))
                    best = unfix(d->constraint.word_list[k]);
            v = best;
        }
        SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
        status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, &info);
    }
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = QStringLiteral("\"%1\": %2").arg(option, statusText(status));
        return false;
    }
    return true;
}

// The source goes first because the other options, and the values they allow, can depend on it.
// Returns false as soon as a setting that matters is refused; duplex and depth are merely
// attempted.
bool Session::applySettings(const Settings &s, QString *error)
{
    const QString source = QString::fromLatin1(SANE_NAME_SCAN_SOURCE);
    const QStringList sources = choices(source);
    if (!sources.isEmpty()) {
        QString chosen;
        if (s.feeder) {
            // Looks first for a feeder source that agrees with the duplex wish: of "ADF Front" and
            // "ADF Duplex", one-sided takes the former. The second loop accepts any feeder source,
            // so a wish for duplex can end in a one-sided scan.
            for (const QString &c : sources)
                if (isFeederChoice(c) && containsAny(c, {"duplex"}) == s.duplex && chosen.isEmpty())
                    chosen = c;
            for (const QString &c : sources)
                if (isFeederChoice(c) && chosen.isEmpty())
                    chosen = c;
            if (chosen.isEmpty()) {
                if (error)
                    *error = QStringLiteral("The scanner has no document feeder.");
                return false;
            }
        } else {
            // Prefers a source that says flatbed, then the first that is no feeder, and at last
            // the first in the list.
            for (const QString &c : sources)
                if (containsAny(c, {"flatbed"}) && chosen.isEmpty())
                    chosen = c;
            for (const QString &c : sources)
                if (!isFeederChoice(c) && chosen.isEmpty())
                    chosen = c;
            if (chosen.isEmpty())
                chosen = sources.front();
        }
        if (!setOption(source, chosen, error))
            return false;
    }
    // No error pointer is passed and the result is dropped: a refusal here does not stop the scan.
    if (s.feeder && optionIndex(QStringLiteral("duplex")) >= 0)
        setOption(QStringLiteral("duplex"), s.duplex);

    const QString mode = QString::fromLatin1(SANE_NAME_SCAN_MODE);
    const QString depth = QString::fromLatin1(SANE_NAME_BIT_DEPTH);
    const QStringList modes = choices(mode);
    // The scanner's list decides the order, not the words: the first mode that contains one of
    // them wins.
    auto pick = [&modes](std::initializer_list<const char *> words) {
        for (const QString &m : modes)
            if (containsAny(m, words))
                return m;
        return QString();
    };
    QString chosenMode;
    int chosenDepth = 8;
    switch (s.pixelType) {
    case PixelType::BlackAndWhite:
        chosenMode = pick({"lineart", "binary", "black", "halftone"});
        if (chosenMode.isEmpty()) {
            // Scanners without a line-art mode often give black and white as grey of one bit.
            chosenMode = pick({"gray", "grey"});
            chosenDepth = 1;
        }
        break;
    case PixelType::Gray:
        chosenMode = pick({"gray", "grey"});
        break;
    case PixelType::Color:
        chosenMode = pick({"color", "colour", "rgb"});
        break;
    }
    // If no mode matched, the scanner keeps the one it has.
    if (!chosenMode.isEmpty() && !setOption(mode, chosenMode, error))
        return false;
    // Attempted when the depth is offered in a list. It comes after the mode, which may decide
    // whether a depth option is active at all.
    if (choices(depth).contains(QString::number(chosenDepth)))
        setOption(depth, chosenDepth);

    const QString resolution = QString::fromLatin1(SANE_NAME_SCAN_RESOLUTION);
    if (optionIndex(resolution) >= 0 && !setOption(resolution, s.resolution, error))
        return false;
    return true;
}

// The outcome starts as Failed, so the early returns on an error need to fill in just the message.
// Cancelling or failing discards the pages already scanned; a caller gets the whole batch or no
// pages.
ScanResult Session::acquire(const Settings &settings, const std::function<bool(int page)> &beforePage)
{
    ScanResult result;
    if (!applySettings(settings, &result.error))
        return result;
    // The request is the fallback. The value read back below replaces it, since the scanner may
    // have settled on another: 200 asked and 150 taken must give 150, or the images would claim
    // the wrong paper size.
    result.resolution = settings.resolution;
    const int ri = optionIndex(QString::fromLatin1(SANE_NAME_SCAN_RESOLUTION));
    if (ri >= 0) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, ri);
        SANE_Word w = 0;
        if (d->size == sizeof(SANE_Word) && sane_control_option(m_handle, ri, SANE_ACTION_GET_VALUE, &w, nullptr) == SANE_STATUS_GOOD)
            result.resolution = int(std::lround(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w)));
    }
    if (result.resolution <= 0)
        result.resolution = settings.resolution;

    // Each round is one page side. Blank pages that are skipped still count towards maxPages. With
    // maxPages 3 the loop ends at page 4 before beforePage is asked.
    for (int page = 1;; ++page) {
        if (settings.feeder && settings.maxPages > 0 && page > settings.maxPages)
            break;
        // Asked before the feeder is known to hold another page: with three sides and no limit it
        // is also called with 4, and the scan then ends normally.
        if (beforePage && !beforePage(page)) {
            sane_cancel(m_handle);
            result.pages.clear();
            result.outcome = ScanResult::Outcome::Cancelled;
            return result;
        }
        std::vector<Frame> frames;
        bool feederEmpty = false;
        // One round per frame, until the driver marks a frame as the last of the page.
        for (;;) {
            SANE_Status status = sane_start(m_handle);
            // An empty feeder ends the batch and is no error, even at page 1, where the result is
            // Scanned with no pages. Running out between the frames of one page is a failure.
            if (status == SANE_STATUS_NO_DOCS && settings.feeder && frames.empty()) {
                feederEmpty = true;
                break;
            }
            if (status != SANE_STATUS_GOOD) {
                sane_cancel(m_handle);
                result.error = statusText(status);
                result.pages.clear();
                return result;
            }
            Frame frame;
            sane_get_parameters(m_handle, &frame.params);
            SANE_Byte buffer[65536];
            for (;;) {
                SANE_Int n = 0;
                status = sane_read(m_handle, buffer, sizeof buffer, &n);
                if (status == SANE_STATUS_EOF)
                    break;
                // The size is tested before the bytes are appended, so a driver that never reports
                // the end of a frame cannot fill the memory. A good status here means that the
                // limit was the cause.
                if (status != SANE_STATUS_GOOD || frame.data.size() + n > MaxPageBytes) {
                    sane_cancel(m_handle);
                    result.error = status == SANE_STATUS_GOOD ? QStringLiteral("The page is too large.") : statusText(status);
                    result.pages.clear();
                    return result;
                }
                frame.data.append(reinterpret_cast<const char *>(buffer), n);
            }
            // The parameters after the frame are exact; those before it may have guessed the height.
            sane_get_parameters(m_handle, &frame.params);
            // Read before the move on the next line, which hands the frame's contents to the list.
            const bool last = frame.params.last_frame;
            frames.push_back(std::move(frame));
            if (last)
                break;
        }
        if (feederEmpty)
            break;
        const QImage image = toImage(frames, result.resolution);
        if (image.isNull()) {
            sane_cancel(m_handle);
            result.error = QStringLiteral("The scanner sent a page in a form this program cannot read.");
            result.pages.clear();
            return result;
        }
        // Blank pages are counted so that the caller can account for sheets that went through
        // without giving an image.
        if (settings.skipBlankPages && isBlankPage(image, settings.blankThreshold))
            ++result.blankPagesSkipped;
        else
            result.pages.push_back(image);
        if (!settings.feeder)
            break;
    }
    // Also needed after success: SANE regards the batch as running until it is cancelled. It is
    // not called between pages, since that would end the feeder's run.
    sane_cancel(m_handle);
    result.outcome = ScanResult::Outcome::Scanned;
    return result;
}

} // namespace scan
