/*
 * Cuts a device's byte stream into lines: next() scans the buffer for a break, calls fill() when
 * the buffer runs out, and hands the kept bytes to decode(). The buffer, the read position and the
 * end-of-input mark carry over between calls, so a line may span several chunks. The encoding is
 * settled once, on the first call, before any line is decoded.
 */
#include "funddata/funddatareader.h"

#include <QIODevice>

#include "platform/os/text1252.h"

namespace funddata {

namespace {

constexpr qsizetype kChunk = 64 * 1024;

} // namespace

FundDataLineReader::FundDataLineReader(QIODevice *device, int maxChars)
    : m_device(device), m_maxChars(maxChars), m_maxBytes(maxChars * 4)
{
}

bool FundDataLineReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    const qint64 n = m_device->read(m_buffer.data() + old, kChunk);
    // read() gives -1 on an error; the max keeps the size from falling below the bytes already
    // held, and the input then ends as at end of file.
    m_buffer.resize(old + std::max<qint64>(n, 0));
    if (n <= 0)
        m_eof = true;
    return n > 0;
}

QString FundDataLineReader::decode(const QByteArray &bytes)
{
    QString text = m_utf8 ? QString::fromUtf8(bytes) : os::fromWindows1252(bytes);
    if (text.size() > m_maxChars) {
        text.truncate(m_maxChars);
        m_cut = true;
    }
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = u' ';
            m_controls = true;
        }
    }
    return text;
}

bool FundDataLineReader::next(QString &line)
{
    if (!m_started) {
        m_started = true;
        // A device may deliver fewer than three bytes at a time, so reading goes on until the mark
        // can be checked or the input ends.
        while (m_buffer.size() < 3 && fill()) {
        }
        if (m_buffer.startsWith("\xEF\xBB\xBF")) {
            m_utf8 = true;
            m_pos = 3;
            m_consumed = 3;
        }
    }

    m_cut = false;
    m_controls = false;
    // The bytes of one line, held only up to what its first 160 characters can take.
    QByteArray kept;
    bool any = false;
    bool dropped = false;
    for (;;) {
        // A last line without a break is still returned, since `any` is set once bytes were
        // scanned.
        if (m_pos >= m_buffer.size() && !fill()) {
            if (!any)
                return false;
            break;
        }
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                ++m_consumed;
                continue;
            }
        }
        const char *start = m_buffer.constData() + m_pos;
        const qsizetype avail = m_buffer.size() - m_pos;
        qsizetype end = 0;
        while (end < avail && start[end] != '\n' && start[end] != '\r')
            ++end;
        const qsizetype room = m_maxBytes - kept.size();
        if (end > room)
            dropped = true;
        kept.append(start, std::min(end, room));
        any = true;
        m_pos += end;
        m_consumed += end;
        if (end < avail) {
            // The LF of a CR LF pair may lie in the next chunk, so the pass that follows swallows
            // it.
            m_skipLf = start[end] == '\r';
            ++m_pos;
            ++m_consumed;
            break;
        }
    }
    ++m_lineNumber;
    line = decode(kept);
    // Four bytes per character hold any 160 characters, so dropped bytes always lie past them.
    m_cut = m_cut || dropped;
    return true;
}

} // namespace funddata
