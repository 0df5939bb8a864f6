/*
 * Walks through the editor's text and stops at each word the checker rejects, letting the user
 * skip, replace or learn it. findNext() does the searching and keeps three values in step: m_word,
 * m_wordStart and m_position, the place where the next search begins. The button slots act on the
 * current word and then call finish(), which moves to the next one or closes the dialog. start()
 * has to run before the slots mean anything, as it finds the first word.
 */
#include "platform/wp/spelldialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/wp/editor.h"
#include "platform/wp/spelling.h"

namespace wp {

namespace {

// Auto-default is switched off because a QDialog would otherwise let Enter in the text field press
// one of these buttons.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SpellDialog::SpellDialog(Editor *editor, SpellChecker *checker, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_checker(checker)
{
    setWindowTitle(tr("Spelling"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Not in dictionary:"), this), 0, 0);
    m_notFound = new QLabel(this);
    m_notFound->setObjectName(QStringLiteral("notFound"));
    QFont bold = m_notFound->font();
    bold.setBold(true);
    m_notFound->setFont(bold);
    grid->addWidget(m_notFound, 0, 1);
    grid->addWidget(new QLabel(tr("Change &to:"), this), 1, 0);
    m_changeTo = new QLineEdit(this);
    m_changeTo->setObjectName(QStringLiteral("changeTo"));
    grid->addWidget(m_changeTo, 1, 1);
    grid->addWidget(new QLabel(tr("Suggestions:"), this), 2, 0, Qt::AlignTop);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    grid->addWidget(m_suggestions, 2, 1);
    connect(m_suggestions, &QListWidget::currentTextChanged, m_changeTo, &QLineEdit::setText);
    // change() reads only the text field. That works for a double click because its first click
    // has already selected the row and so filled the field.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &SpellDialog::change);

    auto *buttons = new QVBoxLayout;
    QPushButton *ignoreButton = button(tr("&Ignore"), "ignore", this);
    QPushButton *ignoreAllButton = button(tr("I&gnore All"), "ignoreAll", this);
    QPushButton *changeButton = button(tr("&Change"), "change", this);
    QPushButton *changeAllButton = button(tr("Change A&ll"), "changeAll", this);
    QPushButton *addButton = button(tr("&Add"), "add", this);
    QPushButton *cancelButton = button(tr("Cancel"), "cancel", this);
    for (QPushButton *b : {ignoreButton, ignoreAllButton, changeButton, changeAllButton, addButton, cancelButton})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    connect(ignoreButton, &QPushButton::clicked, this, &SpellDialog::ignore);
    connect(ignoreAllButton, &QPushButton::clicked, this, &SpellDialog::ignoreAll);
    connect(changeButton, &QPushButton::clicked, this, &SpellDialog::change);
    connect(changeAllButton, &QPushButton::clicked, this, &SpellDialog::changeAll);
    connect(addButton, &QPushButton::clicked, this, &SpellDialog::addWord);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList SpellDialog::currentSuggestions() const
{
    QStringList out;
    for (int i = 0; i < m_suggestions->count(); ++i)
        out << m_suggestions->item(i)->text();
    return out;
}

bool SpellDialog::start()
{
    // The check begins at the top of the text, wherever the caret is.
    m_position = 0;
    if (findNext())
        return true;
    // The dialog is not on screen yet, so the message belongs to its parent; finish() uses the
    // dialog itself.
    ui::showInformation(tr("The spelling check is complete."), parentWidget());
    return false;
}

void SpellDialog::run()
{
    if (start())
        exec();
}

// Selects the next rejected word in the editor and fills the dialog with it. On success m_position
// lies just past the word, so another call carries on from there. At the end of the text m_word is
// empty and m_wordStart is -1, which addWord() and replacement() test for.
bool SpellDialog::findNext()
{
    static const QRegularExpression word(QStringLiteral("\\p{L}[\\p{L}\\p{M}'’]*"), QRegularExpression::UseUnicodePropertiesOption);
    QTextDocument *doc = m_editor->document();
    for (QTextBlock block = doc->findBlock(m_position); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // Above 0 only in the paragraph where the search resumes; later paragraphs are read from
        // their start.
        int from = std::max(0, m_position - block.position());
        auto it = word.globalMatch(text, from);
        while (it.hasNext()) {
            const auto m = it.next();
            QString w = m.captured();
            // The pattern also takes in a closing quote or a plural possessive, so "dogs'" is
            // checked and selected as "dogs". The loop ends at the latest at the first character,
            // which is a letter.
            while (w.endsWith(u'\'') || w.endsWith(QChar(0x2019)))
                w.chop(1);
            const qsizetype end = m.capturedStart() + m.capturedLength();
            // Words joined to digits ("2nd", "A4") are not words of a dictionary.
            if (end < text.size() && text[end].isDigit())
                continue;
            if (m.capturedStart() > 0 && text[m.capturedStart() - 1].isDigit())
                continue;
            if (m_checker->isCorrect(w))
                continue;
            m_wordStart = block.position() + int(m.capturedStart());
            m_word = w;
            m_position = m_wordStart + int(w.size());
            QTextCursor c(doc);
            c.setPosition(m_wordStart);
            c.setPosition(m_wordStart + int(w.size()), QTextCursor::KeepAnchor);
            m_editor->setTextCursor(c);
            m_notFound->setText(w);
            m_suggestions->clear();
            // Selecting the first row fills the text field through currentTextChanged. With no
            // suggestions there is no row to select, so the word itself is put in the field.
            const QStringList suggestions = m_checker->suggestions(w, 10);
            m_suggestions->addItems(suggestions);
            // The best suggestion is offered at once.
            if (!suggestions.isEmpty())
                m_suggestions->setCurrentRow(0);
            else
                m_changeTo->setText(w);
            return true;
        }
        // length() counts the paragraph separator, so this is the start of the next paragraph.
        m_position = block.position() + block.length();
    }
    m_word.clear();
    m_wordStart = -1;
    return false;
}

void SpellDialog::finish()
{
    if (findNext())
        return;
    ui::showInformation(tr("The spelling check is complete."), this);
    accept();
}

void SpellDialog::ignore()
{
    // findNext() has already put m_position behind the word, so skipping it takes no more than
    // going on.
    finish();
}

void SpellDialog::ignoreAll()
{
    // The checker compares the exact text: ignoring "Teh" still leaves "teh" to be reported.
    m_checker->ignoreAlways(m_word);
    finish();
}

std::optional<QString> SpellDialog::replacement()
{
    const QString with = m_changeTo->text();
    // An unchanged word counts as ignored. This comes before beginChange(), so passing over words
    // does not depend on the text being changeable.
    if (m_wordStart < 0 || with == m_word) {
        finish();
        return std::nullopt;
    }
    // A text that may not change (a locked note) ends the check.
    if (!m_editor->beginChange()) {
        reject();
        return std::nullopt;
    }
    return with;
}

void SpellDialog::change()
{
    const std::optional<QString> replacing = replacement();
    if (!replacing)
        return;
    const QString &with = *replacing;
    QTextCursor c(m_editor->document());
    c.setPosition(m_wordStart);
    c.setPosition(m_wordStart + int(m_word.size()), QTextCursor::KeepAnchor);
    c.insertText(with);
    // The search resumes behind the new text, which is therefore not checked itself: "alot" at 10
    // replaced by "a lot" continues at 15.
    m_position = m_wordStart + int(with.size());
    finish();
}

void SpellDialog::changeAll()
{
    const std::optional<QString> replacing = replacement();
    if (!replacing)
        return;
    const QString &with = *replacing;
    QTextDocument *doc = m_editor->document();
    QTextCursor edit(doc);
    // Groups the replacements into a single undo step, although they are made through another
    // cursor.
    edit.beginEditBlock();
    QTextCursor c(doc);
    int shift = 0;
    const int wordStart = m_wordStart;
    while (true) {
        // The search starts at the top of the text, so places passed over earlier with Ignore are
        // changed too. Each round continues behind the text just inserted, so a replacement that
        // contains the word itself cannot make the loop run for ever.
        c = doc->find(m_word, c, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
        if (c.isNull())
            break;
        if (c.selectionStart() < wordStart)
            shift += int(with.size() - m_word.size());
        c.insertText(with);
    }
    edit.endEditBlock();
    m_position = wordStart + shift + int(with.size());
    finish();
}

void SpellDialog::addWord()
{
    if (m_word.isEmpty())
        return;
    // After a No, or a failure below, the dialog stays on the same word.
    if (!ui::askYesNo(tr("Add \"%1\" to the user dictionary?").arg(m_word), this))
        return;
    QString error;
    if (!m_checker->addWord(m_word, &error)) {
        ui::showError(tr("The word could not be added to the user dictionary.\r%1").arg(error), this);
        return;
    }
    finish();
}

} // namespace wp
