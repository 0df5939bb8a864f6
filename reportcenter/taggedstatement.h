#pragma once

// The holdings statements that report on every person, clients and dependents alike, and pick
// the persons they print by tags: an "Include Tag:" and an "Exclude Tag:" edit, each a comma list
// matched against the person's LCLIENT.Tag.
//
//   PrintRec("A,B", "", "c,b,a")   -> true   (every include tag is there, in any case and order)
//   PrintRec("A,B", "", "A")       -> false
//   PrintRec("", "X,Y", "X")       -> true   (only all exclude tags together drop a person)
//   PrintRec("", "X,Y", "y,x")     -> false
//
// The windows share their frame too: the grid of every person with "Client Name", "Client ID"
// and "Dep. ID", "&Deselect All", the status text, and the statements' header and broker block.

#include <QString>

#include "reportcenter/statementwindow.h"

class QLineEdit;

namespace reportcenter {

// Whether a person tagged `personTags` is printed. Tags are split at commas, empty ones left out
// and blanks kept (" B" is a tag of its own); letters compare in any case. With include tags the
// person needs every one of them; with exclude tags the person is dropped only when it has every
// one of them. A list without a tag (empty, or nothing but commas) filters nothing.
bool PrintRec(const QString &include, const QString &exclude, const QString &personTags);

struct TagFilterSetup
{
    bool onTop = true;                     // the tag edits in a panel above the grid, else right of it
    QString excludeCaption = QStringLiteral("Exclude Tag:");
};

class TaggedStatementWindow : public StatementWindow
{
    Q_OBJECT
public:
    TaggedStatementWindow(AppContext &ctx, QWidget *owner, StatementSetup setup, const TagFilterSetup &tags);

    QLineEdit *txtInclude = nullptr;
    QLineEdit *txtExclude = nullptr;

protected:
    // One statement for each chosen person whose tags pass the filter.
    QList<QList<PersonKey>> statements(const QList<PersonKey> &chosen) const override;

    // The header and broker block of the holdings statements, centred on `centre` with the
    // agent's column ending at `rightEdge`.
    static StatementLayout holdingsLayout(const QString &title, double centre, double rightEdge);

    // At the foot of a page: the disclaimer and a new page when fewer than `lines` lines are left.
    bool breakPageBelow(report::Report &r, int lines);
    // The lines the disclaimer takes at the foot of a page, with the lines kept free under it.
    int disclaimerRoom() const;
};

} // namespace reportcenter
