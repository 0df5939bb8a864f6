#include "platform/wp/rtfcommon.h"

#include <QStringDecoder>

#include "platform/os/text1252.h"

namespace wp::rtf {

namespace {

QByteArray decoderName(int codepage)
{
    switch (codepage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    default:
        if (codepage >= 1250 && codepage <= 1258)
            return "windows-" + QByteArray::number(codepage);
        return {};
    }
}

} // namespace

QString decode(const QByteArray &bytes, int codepage)
{
    if (codepage != 1252 && codepage != 0) {
        const QByteArray name = decoderName(codepage);
        if (!name.isEmpty()) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid()) {
                QString text = decoder.decode(bytes);
                if (!decoder.hasError())
                    return text;
            }
        }
    }
    return os::fromWindows1252(bytes);
}

int encode1252(QChar ch)
{
    bool lossless = false;
    const QByteArray b = os::toWindows1252(QString(ch), &lossless);
    return lossless ? int(uchar(b.at(0))) : -1;
}

int codepageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;      // Symbol: shown with its Latin-1 bytes
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

bool codepageSupported(int codepage)
{
    return codepage == 1252 || !decoderName(codepage).isEmpty();
}

QString cleanText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator) {
            out += QChar::LineSeparator;
        } else if (ch.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += ch;
                out += text[++i];
            } else {
                out += QChar::ReplacementCharacter;
            }
        } else if (ch.isLowSurrogate()) {
            out += QChar::ReplacementCharacter;
        } else if (ch == QChar::ObjectReplacementCharacter || ch.unicode() == 0xfffe || ch.unicode() == 0xffff) {
            // Objects are made by the reader, never taken from text.
        } else if (ch.unicode() < 0x20 && ch != u'\t') {
            out += u' ';
        } else {
            out += ch;
        }
    }
    return out;
}

FieldInstruction parseFieldInstruction(const QString &instruction)
{
    // Tokens: words, and quoted arguments with \" and \\ escaped.
    QStringList tokens;
    const QString s = instruction;
    qsizetype i = 0;
    while (i < s.size() && tokens.size() < 4) {
        while (i < s.size() && s[i].isSpace())
            ++i;
        if (i >= s.size())
            break;
        QString token;
        if (s[i] == u'"') {
            ++i;
            while (i < s.size() && s[i] != u'"') {
                if (s[i] == u'\\' && i + 1 < s.size() && (s[i + 1] == u'"' || s[i + 1] == u'\\'))
                    ++i;
                token += s[i++];
            }
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace()) {
                if (s[i] == u'\\' && i + 1 < s.size() && s[i + 1] == u'\\')
                    ++i;
                token += s[i++];
            }
        }
        tokens.append(token);
    }
    FieldInstruction out;
    if (tokens.isEmpty())
        return out;
    const QString kind = tokens[0].toUpper();
    if (kind == QLatin1String("MERGEFIELD") && tokens.size() >= 2) {
        out.kind = FieldInstruction::MergeField;
        out.argument = tokens[1];
    } else if (kind == QLatin1String("INCLUDEPICTURE") && tokens.size() >= 2) {
        out.kind = FieldInstruction::IncludePicture;
        out.argument = tokens[1];
    } else if (kind == QLatin1String("PAGE")) {
        out.kind = FieldInstruction::Page;
    }
    return out;
}

QString quoteFieldArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (QChar ch : argument) {
        if (ch == u'"' || ch == u'\\')
            out += u'\\';
        out += ch;
    }
    out += u'"';
    return out;
}

} // namespace wp::rtf
