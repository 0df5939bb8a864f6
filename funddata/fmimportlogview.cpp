/*
 * Shows the import tracking table in an editable grid and lets the user purge old import data from
 * it. A table object feeds a model, the model feeds the grid, and the navigator bar works on the
 * same table. Deleting goes through an event filter on the grid that triggers the navigator's
 * hidden Delete button. For a purge the table is closed, the purge dialog runs on the same
 * database, and the table is reopened at the row shown before.
 */
#include "funddata/fmimportlogview.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include "fieldnames/funddata.h"
#include "funddata/fmpurgeimportdata.h"
#include "funddata/funddatafile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace funddata {

namespace {

// The file-type name is shown, not typed: the type itself is edited in its own (hidden) column.
class ShownOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A null editor makes the view leave the cell as it is, so a double click or typing on it
    // starts no edit.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

// A null count stays blank, while a stored 0 shows as "0", so "not counted" and "none" remain
// distinct.
QString countText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

} // namespace

TfmImportLogView::TfmImportLogView(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Import Log Viewer"));
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    DBNavigator1 = new ui::DBNavigator(this);
    // The hints are matched to the buttons by position, so this list must follow the order of the
    // navigator's Button values and have an entry for each of them.
    const char *hints[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Save", "Cancel", "Refresh"};
    for (int i = 0; i < ui::DBNavigator::ButtonCount; ++i)
        DBNavigator1->button(ui::DBNavigator::Button(i))->setToolTip(QLatin1String(hints[i]));
    // Rows go with Ctrl+Del in the grid, not from the bar, so that one is never removed by a stray click.
    DBNavigator1->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                     ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Edit,
                                     ui::DBNavigator::Post, ui::DBNavigator::Cancel, ui::DBNavigator::Refresh});
    layout->addWidget(DBNavigator1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DBGrid1->setToolTip(QStringLiteral(
        "A file name can hold several sub-files, one row each.\n"
        "Deleting a sub-file's row (Ctrl+Del) removes its check mark in the download manager's list;\n"
        "deleting all rows of a file name removes the mark of the whole file."));
    // Key presses meant for the grid pass through eventFilter first, which is how Ctrl+Del is
    // caught.
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    const auto foot = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Close"), QStringLiteral("&Purge")},
                                                        .alignment = ui::FootAlignment::Centre, .leading = {}});
    CloseBtn = foot[0];
    PurgeBtn = foot[1];
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(PurgeBtn, &QPushButton::clicked, this, &TfmImportLogView::PurgeBtnClick);
    ui::attachPlacement(this, QStringLiteral("ImportLogViewWindow"))->activate();

    // Table and model are children of the dialog and are freed with it.
    m_table = new db::Table(ctx.dbVYK, QStringLiteral("VYKTRAK"), this);
    m_model = new db::DataSetModel(m_table, this);
    // The order must match the Column enum in the header, because the delegate and the hidden
    // columns are addressed by those numbers. FileType appears twice: at position 2 as a name made
    // by HeaderNameOfType, and at position 7 as the raw value. A null type is shown blank, since
    // toInt would turn it into 0.
    m_model->setColumns({
        {VYKTRAK::FileName, QStringLiteral("File Name")},
        {VYKTRAK::ProcessDate, QStringLiteral("Process Date")},
        {VYKTRAK::FileType, QStringLiteral("Sub-file Type"),
         [](const QVariant &v) { return v.isNull() ? QString() : HeaderNameOfType(v.toInt()); }},
        {VYKTRAK::SysMgmtCode, QStringLiteral("System ID/Mgmt Code")},
        {VYKTRAK::ReqNo, QStringLiteral("Request #")},
        {VYKTRAK::DateLoaded, QStringLiteral("Date Imported")},
        {VYKTRAK::TimeLoaded, QStringLiteral("Time Imported")},
        {VYKTRAK::FileType, QStringLiteral("File Type")},
        {VYKTRAK::GoodRecords, QStringLiteral("Good Count"), countText},
        {VYKTRAK::BadRecords, QStringLiteral("Bad Count"), countText},
    });
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // A failed open is reported and the window still comes up.
    try {
        m_table->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The view needs its columns before any of them can be hidden, so the model is attached first.
    m_model->attachView(DBGrid1);
    DBGrid1->setItemDelegateForColumn(SubFileTypeColumn, new ShownOnlyDelegate(DBGrid1));
    for (int hidden : {FileTypeColumn, GoodCountColumn, BadCountColumn})
        DBGrid1->setColumnHidden(hidden, true);
    DBNavigator1->setDataSet(m_table);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

TfmImportLogView::~TfmImportLogView()
{
    // Runs while the table still exists: the dialog's children are only deleted later, in the base
    // class destructor.
    m_table->close();
}

bool TfmImportLogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers are compared as a whole, so Ctrl+Shift+Del or Del alone goes on to the
        // normal handling.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DBNavigator1->click(ui::DBNavigator::Delete);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmImportLogView::PurgeBtnClick()
{
    CloseBtn->setEnabled(false);
    PurgeBtn->setEnabled(false);
    // These three fields together identify the row to come back to.
    const QStringList keyFields = {VYKTRAK::FileName, VYKTRAK::FileType, VYKTRAK::ReqNo};
    QVariantList shown;
    // A row still being typed is kept before the table closes under it.
    if (m_table->isEditing()) {
        try {
            m_table->post();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
            CloseBtn->setEnabled(true);
            PurgeBtn->setEnabled(true);
            return;
        }
    }
    // Read after the post, so that a row just typed is remembered with its stored values. With a
    // closed or empty table the list stays empty, and the first row is shown afterwards.
    if (m_table->isActive() && !m_table->isEmpty())
        for (const QString &f : keyFields)
            shown << m_table->field(f).value();
    m_table->close();
    {
        TfmPurgeImportData purge(m_ctx.dbVYK, this);
        purge.exec();
    }
    try {
        m_table->open();
        // The remembered row may itself have been purged; locate then fails and the grid starts at
        // the first row. This also runs when the purge dialog was cancelled, since the table was
        // closed either way.
        if (shown.isEmpty() || !m_table->locate(keyFields, shown))
            m_table->first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    CloseBtn->setEnabled(true);
    PurgeBtn->setEnabled(true);
}

} // namespace funddata
