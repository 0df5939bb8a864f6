/*
 * Builds a list of e-mail addresses from the client table and from what the user types.
 * loadPersons fills the model once, with names in column 0 and addresses in column 1; typing in
 * the search field selects a matching row, and AddClick appends the addresses of the selected rows
 * to the text box. That text box is the only store of the result: it starts with the caller's
 * lines, can be edited freely, and Recipients reads it back.
 */
#include "correspondence/fmselectemail.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

TfmSelectEmail::TfmSelectEmail(AppContext &ctx, const QString &boxName, const QStringList &lines, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectEmail"));
    setWindowTitle(QStringLiteral("Select Recipients - ") + boxName);
    resize(640, 420);

    auto *left = new QVBoxLayout;
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    left->addWidget(SearchEdit);
    Model = new QStandardItemModel(0, 2, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("EMail")});
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setToolTip(QStringLiteral("Control + Click To Select"));
    // With this policy Qt builds the context menu from the widget's own actions, so adding them to
    // the grid is all the menu needs.
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    SelectAll1 = new QAction(QStringLiteral("Select &All"), Grid);
    DeselectAll1 = new QAction(QStringLiteral("&Deselect All"), Grid);
    Grid->addActions({SelectAll1, DeselectAll1});
    connect(SelectAll1, &QAction::triggered, Grid, &QTableView::selectAll);
    connect(DeselectAll1, &QAction::triggered, Grid, &QTableView::clearSelection);
    left->addWidget(Grid, 1);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    AddBtn = new QPushButton(QStringLiteral("&Add -> "), this);
    middle->addWidget(AddBtn);
    middle->addStretch();

    auto *right = new QVBoxLayout;
    RecipientLabel = new QLabel(boxName + QStringLiteral(" Recipients"), this);
    right->addWidget(RecipientLabel);
    RecipientList = new QPlainTextEdit(this);
    RecipientList->setObjectName(QStringLiteral("RecipientList"));
    RecipientList->setLineWrapMode(QPlainTextEdit::NoWrap);
    RecipientList->setPlainText(lines.join(QLatin1Char('\n')));
    RecipientLabel->setBuddy(RecipientList);
    RecipientList->setContextMenuPolicy(Qt::ActionsContextMenu);
    ClearRecipientList1 = new QAction(QStringLiteral("Clear Recipient List"), RecipientList);
    RecipientList->addAction(ClearRecipientList1);
    connect(ClearRecipientList1, &QAction::triggered, RecipientList, &QPlainTextEdit::clear);
    right->addWidget(RecipientList, 1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(middle);
    columns->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // Enter in the search field adds the rows found, as the search is how the list is built.
    OKBtn->setAutoDefault(false);
    OKBtn->setDefault(false);

    connect(AddBtn, &QPushButton::clicked, this, &TfmSelectEmail::AddClick);
    // textEdited reports typing only, so the clear() in AddClick does not start a search.
    connect(SearchEdit, &QLineEdit::textEdited, this, &TfmSelectEmail::SearchChanged);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TfmSelectEmail::AddClick);
    connect(Grid, &QTableView::doubleClicked, this, &TfmSelectEmail::AddClick);

    loadPersons(ctx);
    if (auto *placement = ui::attachPlacement(this, QStringLiteral("ClientEmailSelectWindow")))
        placement->activate();
    SearchEdit->setFocus();
}

// Runs once, from the constructor. On a database error the message is shown and the dialog still
// opens with the rows read so far, so addresses can be typed by hand.
void TfmSelectEmail::loadPersons(AppContext &ctx)
{
    try {
        // Rows without an address are left out, as there would be nothing to add. The order by
        // name also decides which of several matches the search finds first.
        db::Query q(ctx.dbPELK, QStringLiteral("SELECT SearchName, Email FROM LCLIENT "
                                               "WHERE Email IS NOT NULL AND Email <> '' ORDER BY SearchName"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            auto *name = new QStandardItem(q.field(LCLIENT::SearchName).asString());
            auto *address = new QStandardItem(q.field(LCLIENT::Email).asString().trimmed());
            Model->appendRow({name, address});
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Grid->resizeColumnToContents(0);
}

// Selects the first row whose name begins with the text, in matching case: with Bailey, Baker and
// Barnes in the grid, "Ba" stops at Bailey and "Bak" at Baker. When no name matches, the selection
// stays as it is.
void TfmSelectEmail::SearchChanged(const QString &text)
{
    // Every name starts with an empty string, so without this test emptying the field would jump
    // to the first row.
    if (text.isEmpty())
        return;
    for (int row = 0; row < Model->rowCount(); ++row) {
        if (Model->item(row, 0)->text().startsWith(text, Qt::CaseSensitive)) {
            Grid->selectRow(row);
            Grid->scrollTo(Model->index(row, 0));
            return;
        }
    }
}

// Adds to the end of the text box and keeps what is there, including lines typed by hand.
void TfmSelectEmail::AddClick()
{
    QStringList lines = RecipientList->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty line, which would put a blank line above the first
    // address. Blank lines at the end go for the same reason; those in the middle stay.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QList<int> rows;
    for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows() promises no order. Sorted, rows clicked as 7, 2, 5 are added as 2, 5, 7, the
    // order in which the grid shows them.
    std::sort(rows.begin(), rows.end());
    for (const int row : rows)
        lines << Model->item(row, 1)->text();
    RecipientList->setPlainText(lines.join(QLatin1Char('\n')));
    SearchEdit->clear();
    SearchEdit->setFocus();
}

// Gives one entry per line that is not blank, without outer spaces. The lines are not checked to
// be addresses, and repeated ones are kept: "a@b", a blank line and "a@b" again give two entries.
QStringList TfmSelectEmail::Recipients() const
{
    QStringList out;
    for (const QString &line : RecipientList->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}
