#pragma once

// The spelling dialog: goes through the editor's text from its start, word by word, offering up to
// ten suggestions for each word the dictionary does not know.

#include <optional>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace wp {

class Editor;
class SpellChecker;

class SpellDialog : public QDialog
{
    Q_OBJECT

public:
    SpellDialog(Editor *editor, SpellChecker *checker, QWidget *parent = nullptr);

    // Finds the first unknown word; false (after saying so) when there is none.
    bool start();
    // start() and, when there is a word, the dialog shown modally.
    void run();

    QString currentWord() const { return m_word; }
    QStringList currentSuggestions() const;

    void ignore();
    void ignoreAll();
    void change();
    void changeAll();
    void addWord();

private:
    bool findNext();
    void finish();
    // The text to put in the word's place; nullopt when there is nothing to change.
    std::optional<QString> replacement();

    Editor *m_editor;
    SpellChecker *m_checker;
    int m_position = 0;
    int m_wordStart = -1;
    QString m_word;
    QLabel *m_notFound;
    QLineEdit *m_changeTo;
    QListWidget *m_suggestions;
};

} // namespace wp
