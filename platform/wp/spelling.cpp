/*
 * Wraps a Hunspell object that judges and suggests words, converting between QString and the
 * dictionary's encoding through encode() and decode(). The constructor loads the main dictionary
 * and then the user's words into it; addWord() later extends both the user's file and the loaded
 * dictionary. Without a main dictionary the checker still works as an object but finds no
 * mistakes.
 */
#include "platform/wp/spelling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <hunspell/hunspell.hxx>

namespace wp {

namespace {

// Longer words are never in a dictionary, and hunspell handles them badly.
constexpr int MaxWordLength = 100;

} // namespace

SpellChecker::SpellChecker(const QString &affix, const QString &dictionary, const QString &userDictionary)
    : m_userDictionary(userDictionary)
{
    // With either file lacking no Hunspell is made: isValid() is false, isCorrect() accepts every
    // word and suggestions() returns none.
    if (QFileInfo::exists(affix) && QFileInfo::exists(dictionary)) {
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affix).constData(), QFile::encodeName(dictionary).constData());
        m_utf8 = QString::fromStdString(m_hunspell->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    }
    QFile file(userDictionary);
    if (m_hunspell && file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            // trimmed() also takes off the line end that readLine() keeps.
            const QString word = QString::fromUtf8(file.readLine()).trimmed();
            if (!word.isEmpty() && word.size() <= MaxWordLength)
                m_hunspell->add(encode(word));
        }
    }
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the whole type to
// delete it.
SpellChecker::~SpellChecker() = default;

std::pair<QString, QString> SpellChecker::findDictionary(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // On file systems that tell case apart, "en_US" is also looked for as "en_us" and "EN_US".
    // Both files must exist under the same spelling.
    for (const QString &base : {name, name.toLower(), name.toUpper()}) {
        const QString aff = dir.filePath(base + QStringLiteral(".aff"));
        const QString dic = dir.filePath(base + QStringLiteral(".dic"));
        if (QFileInfo::exists(aff) && QFileInfo::exists(dic))
            return {aff, dic};
    }
    for (const QString &system : {QStringLiteral("/usr/share/hunspell/en_US"), QStringLiteral("/usr/share/myspell/en_US")}) {
        if (QFileInfo::exists(system + QStringLiteral(".aff")) && QFileInfo::exists(system + QStringLiteral(".dic")))
            return {system + QStringLiteral(".aff"), system + QStringLiteral(".dic")};
    }
    return {};
}

std::string SpellChecker::encode(const QString &s) const
{
    // A dictionary that does not report UTF-8 is spoken to in Latin-1, here and in decode().
    return m_utf8 ? s.toStdString() : s.toLatin1().toStdString();
}

QString SpellChecker::decode(const std::string &s) const
{
    return m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool SpellChecker::isCorrect(const QString &word) const
{
    if (!m_hunspell || word.isEmpty() || word.size() > MaxWordLength || m_ignored.contains(word))
        return true;
    QString w = word;
    // The typographic apostrophe becomes a plain one, so both forms of "don't" get the same
    // answer. The ignore list above is compared with the word as typed.
    w.replace(QChar(0x2019), u'\'');
    return m_hunspell->spell(encode(w));
}

QStringList SpellChecker::suggestions(const QString &word, int max) const
{
    QStringList out;
    if (!m_hunspell || word.isEmpty() || word.size() > MaxWordLength)
        return out;
    for (const std::string &s : m_hunspell->suggest(encode(word))) {
        if (out.size() >= max)
            break;
        out.append(decode(s));
    }
    return out;
}

bool SpellChecker::addWord(const QString &word, QString *error)
{
    const QString w = word.trimmed();
    // The file holds one word a line, so a line break inside a word would turn it into two
    // entries.
    if (w.isEmpty() || w.size() > MaxWordLength || w.contains(u'\n'))
        return false;
    QFile file(m_userDictionary);
    // Opened before hunspell learns the word, so a file that cannot be opened leaves the running
    // checker as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(w.toUtf8() + '\n');
    file.close();
    if (m_hunspell)
        m_hunspell->add(encode(w));
    return true;
}

} // namespace wp
