#pragma once

// Reads the lines of a fund-data text file from any device, one at a time, so that a file of
// any size is read in a little fixed memory. Lines end with CR LF, LF or a lone CR. Each line
// keeps at most its first 160 characters; the rest is skipped without being held.
//
// The bytes are Windows-1252 unless the file starts with a UTF-8 byte-order mark. Control
// characters (NUL, tabs, a DOS end-of-file mark, ...) would shift or cut the fixed positions
// downstream, so each is replaced by a blank and the line is flagged.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace funddata {

class FundDataLineReader
{
public:
    // `device` is not owned and must be open for reading.
    explicit FundDataLineReader(QIODevice *device, int maxChars = 160);

    // The next line without its line break; false at the end of the file.
    bool next(QString &line);

    // About the line last returned.
    qint64 lineNumber() const { return m_lineNumber; } // from 1
    bool lastLineCut() const { return m_cut; }
    bool lastLineHadControlCharacters() const { return m_controls; }

    bool utf8() const { return m_utf8; }
    // Bytes consumed so far (for a progress gauge against the file size).
    qint64 bytesRead() const { return m_consumed; }

private:
    bool fill();
    QString decode(const QByteArray &bytes);

    QIODevice *m_device;
    int m_maxChars;
    int m_maxBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_started = false;
    bool m_utf8 = false;
    bool m_skipLf = false;
    qint64 m_lineNumber = 0;
    qint64 m_consumed = 0;
    bool m_cut = false;
    bool m_controls = false;
};

} // namespace funddata
