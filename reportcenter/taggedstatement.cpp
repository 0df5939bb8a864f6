/*
 * Puts a tag filter on the statement window and supplies the page-foot helpers for the reports
 * built on it. The grid settings are fixed before the base class is constructed; the constructor
 * body then places the two tag edits above or beside the grid. When the chosen persons are turned
 * into statements, their stored tags are read and put to PrintRec, and those who pass get a
 * statement of their own. Callers add disclaimerRoom to the lines they need themselves and give
 * the sum to breakPageBelow.
 */
#include "reportcenter/taggedstatement.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "reportcenter/clientlist.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

// Overwrites these fields whatever the derived window put into them; its title, storage section
// and status text pass through as given.
StatementSetup withTaggedDefaults(StatementSetup setup, const TagFilterSetup &tags)
{
    setup.gridTitles = {QStringLiteral("Client Name"), QStringLiteral("Client ID"), QStringLiteral("Dep. ID")};
    setup.listsDependents = true;
    setup.includesDependents = true;
    setup.columnShares = {65, 15, 12};
    setup.hasDeselectAll = true;
    setup.onlySelectedRows = true;
    setup.controlsOnRight = !tags.onTop;
    return setup;
}

} // namespace

bool PrintRec(const QString &include, const QString &exclude, const QString &personTags)
{
    // The client list picks its persons by the same rule.
    return clientPassesTags(include, exclude, personTags);
}

TaggedStatementWindow::TaggedStatementWindow(AppContext &ctx, QWidget *owner, StatementSetup setup,
                                             const TagFilterSetup &tags)
    : StatementWindow(ctx, owner, withTaggedDefaults(std::move(setup), tags))
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    txtInclude = new QLineEdit(panel);
    txtInclude->setObjectName(QStringLiteral("txtInclude"));
    txtExclude = new QLineEdit(panel);
    txtExclude->setObjectName(QStringLiteral("txtExclude"));
    auto *includeLabel = new QLabel(QStringLiteral("Include Tag:"), panel);
    auto *excludeLabel = new QLabel(tags.excludeCaption, panel);
    includeLabel->setBuddy(txtInclude);
    excludeLabel->setBuddy(txtExclude);
    if (tags.onTop) {
        grid->addWidget(includeLabel, 0, 0);
        grid->addWidget(txtInclude, 0, 1);
        grid->addWidget(excludeLabel, 0, 2);
        grid->addWidget(txtExclude, 0, 3);
        addTopPanel(panel);
    } else {
        grid->addWidget(includeLabel, 0, 0);
        grid->addWidget(txtInclude, 1, 0);
        grid->addWidget(excludeLabel, 2, 0);
        grid->addWidget(txtExclude, 3, 0);
        addSideControl(panel);
        // The controls beside the grid take their width from it: the grid keeps room for its
        // three titles.
        resize(width() * 2, height());
    }
}

QList<QList<PersonKey>> TaggedStatementWindow::statements(const QList<PersonKey> &chosen) const
{
    const QString include = txtInclude->text();
    const QString exclude = txtExclude->text();
    db::Query tags(context().dbPELK, QStringLiteral("SELECT Tag FROM LCLIENT WHERE ClientID = :C AND DependentID = :D"));
    QList<QList<PersonKey>> result;
    for (const PersonKey &key : chosen) {
        // One query serves all persons, so it is closed before the next key is set and then opened
        // again.
        tags.close();
        tags.setParam(QStringLiteral("C"), key.ClientID);
        tags.setParam(QStringLiteral("D"), key.DependentID);
        tags.open();
        // A person without an LCLIENT row counts as untagged: an include tag drops them, exclude
        // tags alone keep them.
        const QString personTags = tags.isEmpty() ? QString() : tags.field(LCLIENT::Tag).asString();
        if (PrintRec(include, exclude, personTags))
            result << QList<PersonKey>{key};
    }
    return result;
}

StatementLayout TaggedStatementWindow::holdingsLayout(const QString &title, double centre, double rightEdge)
{
    StatementLayout l;
    l.title = title;
    l.centre = centre;
    l.rightEdge = rightEdge;
    l.ruleUnderTitle = false;
    l.plainCityLines = true;
    l.linesBeforeAgent = 2;
    return l;
}

int TaggedStatementWindow::disclaimerRoom() const
{
    // Two disclaimer lines with a foot room of 1 give 2 + 1 + 1 = 4.
    return int(DisclaimerLines.size()) + 1 + layout().disclaimerFootRoom;
}

bool TaggedStatementWindow::breakPageBelow(report::Report &r, int lines)
{
    // Exactly `lines` lines left still suffice; only fewer cause a break.
    if (r.linesLeft() >= lines)
        return false;
    // The disclaimer belongs to the page being left, so it has to come before newPage.
    PrintDisclaimer(r, true);
    r.newPage();
    return true;
}

} // namespace reportcenter
