#pragma once

// The log file of one backup, restore or verify run. Lines are added at the end; InsertAt lets a
// run put its summary ahead of the lines it wrote before, so that a reader sees the outcome first:
//
//   TLogFile log(path);
//   log.CreateNew();                 // empty log
//   log.WriteLine("File a backed up successfully");
//   log.InsertAt(0);                 // next lines go to the top
//   log.WriteLine("Backup ended at ...");
//   // destruction: the earlier lines follow the summary
//
// Every file operation that fails throws EInOutError. Lines are UTF-8, ended by a line feed.

#include <memory>

#include <QByteArray>
#include <QString>

#include "backup/filelayer.h"

namespace backup {

class TLogFile
{
public:
    explicit TLogFile(const QString &fileName, FileLayer &files = realFileLayer());
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    enum State { Closed = 0, Writing = 1, Inserting = 3 };

    // Creates the log empty (replacing a file of that name) and opens it.
    void CreateNew();
    // The next lines go after the first n - 1 lines of the log (at the top for n <= 1); the rest
    // follows them when the log is closed.
    void InsertAt(int n);
    void WriteLine(const QString &text);
    // Writes everything out and closes the log (what destruction does, with errors reported).
    void Close();

    State state() const { return m_state; }
    QString fileName() const { return m_fileName; }

private:
    void flushBuffer();
    void appendRestOfCopy();
    void closeQuietly() noexcept;
    [[noreturn]] void fail(const QString &what, int error) const;

    QString m_fileName;
    FileLayer &m_files;
    State m_state = Closed;
    std::unique_ptr<FileHandle> m_log;
    std::unique_ptr<FileHandle> m_copy;
    QString m_copyPath;
    QByteArray m_pending;    // lines not yet written to the log
    QByteArray m_copyRest;   // read from the copy but not yet put back
};

} // namespace backup
