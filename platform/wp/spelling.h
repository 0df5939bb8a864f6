#pragma once

// Spelling through hunspell, with the user's own dictionary: a text file of added words, one a
// line, read when the checker is made and extended by "Add".

#include <memory>

#include <QSet>
#include <QString>
#include <QStringList>

class Hunspell;

namespace wp {

class SpellChecker
{
public:
    // `affix` and `dictionary` are hunspell's .aff and .dic files.
    SpellChecker(const QString &affix, const QString &dictionary, const QString &userDictionary);
    ~SpellChecker();

    // The dictionary named `name` in `folder` (name.aff and name.dic), else the system's US
    // English one; empty paths when neither is there.
    static std::pair<QString, QString> findDictionary(const QString &folder, const QString &name);

    bool isValid() const { return bool(m_hunspell); }
    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word, int max = 10) const;
    // Adds the word to the user dictionary file and to this checker; false with `error`.
    bool addWord(const QString &word, QString *error = nullptr);
    // For this checker's life only.
    void ignoreAlways(const QString &word) { m_ignored.insert(word); }

    QString userDictionary() const { return m_userDictionary; }

private:
    std::string encode(const QString &s) const;
    QString decode(const std::string &s) const;

    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    QString m_userDictionary;
    QSet<QString> m_ignored;
};

} // namespace wp
