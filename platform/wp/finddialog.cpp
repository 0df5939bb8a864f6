/*
 * Builds the dialog in code and turns its fields into calls on the editor it was given. Each
 * search reads the texts and options at the moment of the click, so nothing is cached between
 * clicks. The one state kept is m_fromStart: it is set when the search text changes, and
 * findNext() reads and clears it. The editor does the searching and replacing; the dialog reports
 * the outcome.
 */
#include "platform/wp/finddialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/wp/editor.h"

namespace wp {

FindDialog::FindDialog(Editor *editor, bool replaceMode, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setWindowTitle(replaceMode ? tr("Replace") : tr("Find"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("findText"));
    form->addRow(tr("Fi&nd what:"), m_find);
    // Created in both modes because replace() and replaceAll() read it; in find mode it is in no
    // layout, so it must be hidden or it would show over the other widgets.
    m_replaceWith = new QLineEdit(this);
    m_replaceWith->setObjectName(QStringLiteral("replaceText"));
    if (replaceMode)
        form->addRow(tr("Re&place with:"), m_replaceWith);
    else
        m_replaceWith->hide();
    left->addLayout(form);
    m_case = new QCheckBox(tr("Match &case"), this);
    m_case->setObjectName(QStringLiteral("matchCase"));
    m_whole = new QCheckBox(tr("Match &whole word only"), this);
    m_whole->setObjectName(QStringLiteral("wholeWord"));
    left->addWidget(m_case);
    left->addWidget(m_whole);
    auto *direction = new QGroupBox(tr("Direction"), this);
    auto *dirLayout = new QHBoxLayout(direction);
    m_up = new QRadioButton(tr("&Up"), direction);
    m_up->setObjectName(QStringLiteral("up"));
    // No member is needed: the two buttons share a parent and exclude each other, so an unchecked
    // Up means forward.
    auto *down = new QRadioButton(tr("&Down"), direction);
    down->setChecked(true);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(down);
    left->addWidget(direction);
    layout->addLayout(left);

    auto *buttons = new QVBoxLayout;
    auto *next = new QPushButton(tr("&Find Next"), this);
    next->setObjectName(QStringLiteral("findNext"));
    next->setDefault(true);
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    if (replaceMode) {
        auto *one = new QPushButton(tr("&Replace"), this);
        one->setObjectName(QStringLiteral("replace"));
        auto *all = new QPushButton(tr("Replace &All"), this);
        all->setObjectName(QStringLiteral("replaceAll"));
        buttons->addWidget(one);
        buttons->addWidget(all);
        connect(one, &QPushButton::clicked, this, &FindDialog::replace);
        connect(all, &QPushButton::clicked, this, &FindDialog::replaceAll);
    }
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    buttons->addWidget(close);
    buttons->addStretch();
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(buttons);
    // QLineEdit sends textChanged only when the text really differs, so setting the same text
    // again doesn't restart the search.
    connect(m_find, &QLineEdit::textChanged, this, [this] { m_fromStart = true; });
}

void FindDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

// With Match case and Up checked this gives FindCaseSensitively | FindBackward; with nothing
// checked the flags are empty, which searches forward, ignores case and matches parts of words.
static QTextDocument::FindFlags flagsOf(QCheckBox *matchCase, QCheckBox *whole, QRadioButton *up)
{
    QTextDocument::FindFlags flags;
    if (matchCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (whole->isChecked())
        flags |= QTextDocument::FindWholeWords;
    if (up->isChecked())
        flags |= QTextDocument::FindBackward;
    return flags;
}

bool FindDialog::findNext()
{
    // A selection wins over the flag, so the search then isn't asked to begin at the start.
    const bool fromStart = m_fromStart && !m_editor->textCursor().hasSelection();
    // Cleared before the search, so even after a miss the next click doesn't ask for the start
    // again.
    m_fromStart = false;
    if (m_editor->findText(m_find->text(), flagsOf(m_case, m_whole, m_up), fromStart))
        return true;
    ui::showInformation(tr("Search text not found."), this);
    return false;
}

bool FindDialog::replace()
{
    if (m_editor->replaceNext(m_find->text(), m_replaceWith->text(), flagsOf(m_case, m_whole, m_up)))
        return true;
    ui::showInformation(tr("Search text not found."), this);
    return false;
}

int FindDialog::replaceAll()
{
    const int count = m_editor->replaceAll(m_find->text(), m_replaceWith->text(), flagsOf(m_case, m_whole, m_up));
    // The count also fills %n: 3 gives "3 replacement(s) made." when no translation is loaded.
    if (count == 0)
        ui::showInformation(tr("Search text not found."), this);
    else
        ui::showInformation(tr("%n replacement(s) made.", nullptr, count), this);
    return count;
}

} // namespace wp
