/*
 * Turns RTF text bytes into Qt strings and reads or quotes the arguments of field instructions.
 * decode picks a decoder from the code page number and falls back to Windows-1252 when there is
 * none or the bytes do not fit it, so a wrong code page still gives some text. The lookups report
 * an unknown value in their result, an empty name or 0, and leave it to the caller to try
 * something else. Nothing is kept from one call to the next.
 */
#include "platform/wp/rtfcommon.h"

#include <optional>

#include <QStringDecoder>

#include "platform/os/text1252.h"

namespace wp::rtf {

namespace {

// An empty name means that no decoder is known, which both decode and codepageSupported test for.
// Code pages 1250 to 1258 are named by their number, so 1251 gives "windows-1251".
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
    case 10001: return "Shift_JIS";    // see decodeMacJapanese
    case 65001: return "UTF-8";
    default:
        if (codepage >= 1250 && codepage <= 1258)
            return "windows-" + QByteArray::number(codepage);
        return {};
    }
}

// Mac Japanese is Shift-JIS with five single bytes of its own, which Shift-JIS leaves undefined
// (the decoder has no table of it).
std::optional<QString> decodeMacJapanese(const QByteArray &bytes)
{
    QStringDecoder shiftJis("Shift_JIS");
    if (!shiftJis.isValid())
        return std::nullopt;
    QString out;
    QByteArray run;
    // Ordinary bytes gather in run and must be decoded before one of the five special characters
    // is added, or the text would come out in the wrong order.
    auto flush = [&] {
        out += shiftJis.decode(run);
        run.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // A lead byte takes the next byte with it whatever its value, so that 0x80 as the second
        // half of a character is not read as a backslash. A lead byte at the very end has no
        // partner and is handled as a single byte.
        if (((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) && i + 1 < bytes.size()) {
            run += bytes[i];
            run += bytes[++i];
            continue;
        }
        char16_t own = 0;
        switch (b) {
        case 0x80: own = u'\\'; break;
        case 0xa0: own = 0x00a0; break;
        case 0xfd: own = 0x00a9; break;
        case 0xfe: own = 0x2122; break;
        case 0xff: own = 0x2026; break;
        default: break;
        }
        if (own == 0) {
            run += bytes[i];
            continue;
        }
        flush();
        out += QChar(own);
    }
    flush();
    if (shiftJis.hasError())
        return std::nullopt;
    return out;
}

} // namespace

QString decode(const QByteArray &bytes, int codepage)
{
    if (codepage == 10001) {
        if (std::optional<QString> text = decodeMacJapanese(bytes))
            return *text;
    } else if (codepage != 1252 && codepage != 0) {
        const QByteArray name = decoderName(codepage);
        if (!name.isEmpty()) {
            QStringDecoder decoder(name.constData());
            if (decoder.isValid()) {
                QString text = decoder.decode(bytes);
                // One bad sequence gives the whole text over to Windows-1252; a partly decoded
                // string is not returned.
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

// Returns 0 for a character set with no known code page, so the caller can fall back on another
// source.
int codepageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;      // Symbol: shown with its Latin-1 bytes
    case 77: return 10000;
    case 78: return 10001;
    // Not a character set of the format, but some writers put the code page of UTF-8 there.
    case 65001: return 65001;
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
            // Both halves are taken in one step, so that the low half is not met alone on the next
            // turn and replaced.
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
    // Five tokens are enough for the longest form used below, HYPERLINK "address" \l "bookmark",
    // which takes four.
    while (i < s.size() && tokens.size() < 5) {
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
            // Steps over the closing quote. When the quote is never closed, i ends up past the
            // end, which the loop conditions allow for.
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace()) {
                // Outside quotes only a doubled backslash is reduced, so a switch such as \l keeps
                // the backslash it is known by.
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
    } else if (kind == QLatin1String("HYPERLINK") && tokens.size() >= 2) {
        // HYPERLINK "address" [\l "bookmark"], or HYPERLINK \l "bookmark" for a place in the text;
        // other switches (\o "tip", \t "frame") say nothing of where the link goes.
        auto isSwitch = [](const QString &t) { return t.size() == 2 && t[0] == u'\\' && t[1].isLetter(); };
        QString address = isSwitch(tokens[1]) ? QString() : tokens[1];
        // With HYPERLINK "notes" \l "top" the argument becomes notes#top; with HYPERLINK \l "top"
        // the address is empty and it becomes #top.
        const qsizetype bookmark = tokens.indexOf(QStringLiteral("\\l"));
        if (bookmark >= 1 && bookmark + 1 < tokens.size())
            address += u'#' + tokens[bookmark + 1];
        if (!address.isEmpty()) {
            out.kind = FieldInstruction::Hyperlink;
            out.argument = address;
        }
    } else if (kind == QLatin1String("PAGE")) {
        out.kind = FieldInstruction::Page;
    }
    return out;
}

// The inverse of the quoted branch of parseFieldInstruction: a\b is written as "a\\b" and read
// back as a\b.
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
