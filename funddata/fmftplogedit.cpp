/*
 * Shows one database table in a grid with a navigator bar above it. The constructor lays out the
 * widgets first, then creates the table and its model, opens the table, and attaches grid and
 * navigator to that same table. A failed open is reported and the window still comes up, and the
 * destructor closes the table.
 */
#include "funddata/fmftplogedit.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "fieldnames/funddata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace funddata {

TfmFTPLogEdit::TfmFTPLogEdit(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("FTP Log Viewer"));
    resize(640, 400);
    auto *layout = new QVBoxLayout(this);
    DBNavigator1 = new ui::DBNavigator(this);
    const char *hints[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Save", "Cancel", "Refresh"};
    // Hints are matched to buttons by position, so the array needs one entry per button, in the
    // order of the Button values.
    for (int i = 0; i < ui::DBNavigator::ButtonCount; ++i)
        DBNavigator1->button(ui::DBNavigator::Button(i))->setToolTip(QLatin1String(hints[i]));
    layout->addWidget(DBNavigator1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(DBGrid1, 1);
    CloseBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Close")},
                                                 .alignment = ui::FootAlignment::Centre, .leading = {}})
                   .first();
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    ui::attachPlacement(this, QStringLiteral("FTPLogViewWindow"))->activate();

    m_table = new db::Table(ctx.dbVYK, QStringLiteral("FTPLOG"), this);
    m_model = new db::DataSetModel(m_table, this);
    // The grid's columns follow this list. The count is formatted without decimals or exponent, so
    // 3.0 reads "3", and a null shows as an empty cell.
    m_model->setColumns({
        {FTPLOG::FileName, QStringLiteral("File Name")},
        {FTPLOG::ReceiveDate, QStringLiteral("Date Received")},
        {FTPLOG::ReceiveTime, QStringLiteral("Time Received")},
        {FTPLOG::Unpacked, QStringLiteral("Unpacked")},
        {FTPLOG::Replaced, QStringLiteral("Replaced")},
        {FTPLOG::NumDownloads, QStringLiteral("Download Count"),
         [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0); }},
    });
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    try {
        m_table->open();
    } catch (const db::Error &e) {
        // Caught here because an exception leaving the constructor would mean no window at all.
        ui::showError(e.message(), this);
    }
    m_model->attachView(DBGrid1);
    DBNavigator1->setDataSet(m_table);
    // In this mode the header sets the widths from the contents, and the user cannot drag them.
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

TfmFTPLogEdit::~TfmFTPLogEdit()
{
    // The table is a child object, deleted only after this body has run, so the pointer is still
    // valid here.
    m_table->close();
}

} // namespace funddata
