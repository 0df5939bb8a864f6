/*
 * Translates between the file lists of the control's callers and plain name lists. A caller's list
 * is recognised as XML by its opening characters and then read by the protocol code; any other
 * text is split at semicolons. In the other direction, names or an error message become a small
 * XML text, and caller text is escaped on its way in.
 */
#include "downloader/filelists.h"

#include "downloader/protocol.h"

namespace vykhttpdl::filelists {

namespace {

// A double quote needs escaping only where it could end an attribute value, so character data
// keeps it. A tab in an attribute becomes "&#9;".
QString escaped(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"':
            out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\"");
            break;
        case '\t':
        case '\n':
        case '\r':
            // Kept as references in attributes, where a parser would turn them into blanks.
            out += attribute ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool isXmlList(const QString &text)
{
    return text.startsWith(u"<FileList>") || text.startsWith(u"<?xml");
}

QStringList parseRequestedList(const QString &text)
{
    QStringList names;
    if (isXmlList(text))
        return protocol::fileElementNames(text, false);
    for (const QString &name : text.split(u';', Qt::SkipEmptyParts))
        names << name;
    return names;
}

QString buildFileListXml(const QStringList &names)
{
    if (names.isEmpty())
        return QStringLiteral("<FileList/>");
    QString out = QStringLiteral("<FileList>");
    // Both values go through one arg() call, which replaces the markers in a single pass, so a
    // file name that itself contains "%2" stays as it is.
    for (const QString &name : names)
        out += QStringLiteral("<File name=\"%1\" short-name=\"%2\"/>")
                   .arg(escaped(name, true), escaped(protocol::bareFileName(name), true));
    return out + QStringLiteral("</FileList>");
}

QString errorXml(const QString &message)
{
    return QStringLiteral("<Error>") + escaped(message, false) + QStringLiteral("</Error>");
}

} // namespace vykhttpdl::filelists
