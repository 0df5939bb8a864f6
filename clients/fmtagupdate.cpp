/*
 * Offers three actions on a client tag: replace it, delete it, or list the clients that carry it.
 * The radio buttons decide which boxes are visible and which branch OK takes. Replacing and
 * deleting share modify, where an empty new value means deletion, and both ask for confirmation
 * first. Listing only reads and fills the grid. The dialog stays open after each action until it
 * is closed.
 */
#include "clients/fmtagupdate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/tagupdate.h"
#include "clients/windowsupport.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/core/fmprogress.h"

namespace {

// Longest tag that can be typed, in characters, for both boxes.
constexpr int TagWidth = 40;

} // namespace

TfmTagUpdate::TfmTagUpdate(db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Global Tag Update"));
    auto *layout = new QVBoxLayout(this);

    auto *type = new QGroupBox(QStringLiteral("Update Type"), this);
    auto *typeLayout = new QHBoxLayout(type);
    ModifyBtn = new QRadioButton(QStringLiteral(" &Modify"), type);
    DeleteBtn = new QRadioButton(QStringLiteral(" &Delete"), type);
    ListBtn = new QRadioButton(QStringLiteral(" &List"), type);
    ModifyBtn->setChecked(true);
    for (QRadioButton *b : {ModifyBtn, DeleteBtn, ListBtn})
        typeLayout->addWidget(b);
    layout->addWidget(type);

    auto *boxes = new QGridLayout;
    LabelFrom = new QLabel(QStringLiteral("Tag &From"), this);
    LabelTo = new QLabel(QStringLiteral("Tag &To"), this);
    EditFrom = new QLineEdit(this);
    EditTo = new QLineEdit(this);
    for (QLineEdit *e : {EditFrom, EditTo}) {
        e->setMaxLength(TagWidth);
        e->setToolTip(QStringLiteral("Enter only one tag value"));
        setUpperCase(e);
    }
    LabelFrom->setBuddy(EditFrom);
    LabelTo->setBuddy(EditTo);
    boxes->addWidget(LabelFrom, 0, 0);
    boxes->addWidget(EditFrom, 0, 1);
    boxes->addWidget(LabelTo, 1, 0);
    boxes->addWidget(EditTo, 1, 1);
    layout->addLayout(boxes);

    Grid = new QTableWidget(0, 5, this);
    Grid->setHorizontalHeaderLabels({"Tag", "PreferredPhone", "Name", "Company", "ClientID"});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    // Takes up no room until a list has been requested.
    Grid->setVisible(false);
    layout->addWidget(Grid, 1);

    std::tie(OKBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("Close"),
                                                   ui::FootAlignment::Fill);
    // Ties the dialog's size limits to those of its layout, so they follow when the second box or
    // the grid appears or disappears.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {ModifyBtn, DeleteBtn, ListBtn})
        group->addButton(b);
    // This signal comes from user clicks, not from setChecked, so the initial state is applied by
    // the direct call below.
    connect(group, &QButtonGroup::buttonClicked, this, [this] { UpdateTypeClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    UpdateTypeClick();
}

// Adapts the dialog to the chosen action. The second box is needed only for replacing, and a grid
// left from an earlier listing is hidden as soon as another action is chosen. The dialog is then
// resized to what is still visible.
void TfmTagUpdate::UpdateTypeClick()
{
    const bool modify = ModifyBtn->isChecked();
    LabelTo->setVisible(modify);
    EditTo->setVisible(modify);
    if (modify)
        LabelFrom->setText(QStringLiteral("Tag &From"));
    else if (DeleteBtn->isChecked())
        LabelFrom->setText(QStringLiteral("&Delete Tag"));
    else
        LabelFrom->setText(QStringLiteral("L&ist Tag"));
    if (!ListBtn->isChecked())
        Grid->setVisible(false);
    adjustSize();
}

void TfmTagUpdate::OKBtnClick()
{
    // Both buttons are off while the work runs, so a click during the progress window can neither
    // start a second run nor close the dialog.
    OKBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    const QString from = EditFrom->text();
    try {
        // An empty new value is turned down in this branch, because modify would take it as a
        // request to delete the tag.
        if (ModifyBtn->isChecked()) {
            if (from.isEmpty())
                ui::showInformation(QStringLiteral("A Tag From Value Must Be Entered"), this);
            else if (EditTo->text().isEmpty())
                ui::showInformation(QStringLiteral("A Tag To Value Must Be Entered"), this);
            else if (ui::askYesNo(QStringLiteral("Modify Selected, Are You Sure?"), this))
                modify(from, EditTo->text());
        } else if (DeleteBtn->isChecked()) {
            if (from.isEmpty())
                ui::showInformation(QStringLiteral("A Delete Tag Value Must Be Entered"), this);
            else if (ui::askYesNo(QStringLiteral("Delete Selected, Are You Sure?"), this))
                modify(from, QString());
        } else {
            list();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    OKBtn->setEnabled(true);
    CloseBtn->setEnabled(true);
}

// Replaces one tag by another, or removes it when the new value is empty. Callers must have
// checked the old value and asked the user beforehand.
void TfmTagUpdate::modify(const QString &from, const QString &to)
{
    TfmProgress progress(this);
    progress.start(windowTitle());
    // The callback reports progress and returns whether to go on; it gives false once the user has
    // asked to cancel.
    const TagUpdateResult result = GlobalTagUpdate(m_db, from, to, [&progress](qint64 done, qint64 total) {
        progress.setProgress(done, total);
        return !progress.CancelRequested();
    });
    progress.close();
    // Failures of single records are collected and shown together after the progress window is
    // closed. Client 12 with dependent 3 gives a line of the form "table 12-3: message".
    if (!result.failures.isEmpty()) {
        QStringList lines;
        for (const TagUpdateFailure &f : result.failures)
            lines << QStringLiteral("%1 %2-%3: %4").arg(f.table).arg(f.person.ClientID).arg(f.person.DependentID).arg(f.message);
        ui::showError(lines.join(QLatin1Char('\r')), this);
    }
}

void TfmTagUpdate::list()
{
    const QString tags = EditFrom->text();
    if (tags.isEmpty()) {
        ui::showInformation(QStringLiteral("A List Tag Value Must Be Entered"), this);
        return;
    }
    const QList<TaggedClient> rows = ListTaggedClients(m_db, tags);
    // Sets the exact number of rows, so a shorter result leaves no lines from the previous
    // listing. Without matches the grid appears with its headings only.
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TaggedClient &c = rows[r];
        const QStringList cells = {c.Tag, c.PreferredPhone, c.Name, c.Company, QString::number(c.ClientID)};
        for (int col = 0; col < cells.size(); ++col)
            Grid->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    Grid->setVisible(true);
    // Gives the grid a usable height when adjustSize fits the dialog around it. A hidden grid does
    // not count in the layout, so the other two actions stay compact.
    Grid->setMinimumHeight(240);
    adjustSize();
}
