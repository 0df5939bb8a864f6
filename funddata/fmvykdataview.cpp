/*
 * Shows the staged records of the manager's current file as a list, with the four text lines of
 * the chosen record below it. The dialog has no query of its own: it has the manager fill the
 * staged-record query, then ties the grid and the line fields to that one query, so moving in the
 * grid changes the lines. The manager must therefore outlive the dialog and must not reload that
 * query while it is shown.
 */
#include "funddata/fmvykdataview.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include "funddata/fmvykmain.h"
#include "fieldnames/funddata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace funddata {

TfmVykDataView::TfmVykDataView(TfmVykMain &manager, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Detail Data View"));
    resize(900, 480);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    splitter->addWidget(DBGrid1);
    auto *lines = new QWidget(splitter);
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    // The records are fixed-width lines whose fields are found by position: a fixed-pitch font
    // keeps the columns of the four lines under one another.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The loop goes over the addresses of the members, so each pass creates one field and stores
    // it in its member.
    for (ui::DBEdit **edit : {&Rec1, &Rec2, &Rec3, &Rec4}) {
        *edit = new ui::DBEdit(lines);
        (*edit)->setFont(fixed);
        (*edit)->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(160, QLatin1Char('0'))) / 2);
        linesLayout->addWidget(*edit);
    }
    linesLayout->addStretch(1);
    splitter->addWidget(lines);
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    CloseBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Close")},
                                                 .alignment = ui::FootAlignment::Centre, .leading = {}})
                   .first();
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    ui::attachPlacement(this, QStringLiteral("DetailDataViewWindow"))->activate();

    db::Query &records = manager.qVykData();
    try {
        // False asks for imported records too. A failure is reported and the dialog is still
        // built, with an inactive query behind it.
        manager.OpenStagedRecords(false);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    m_model = new db::DataSetModel(&records, this);
    m_model->setColumns({
        {vykdata::SequenceNo, QStringLiteral("Row #")},
        {vykdata::ImportDate, QStringLiteral("Import Date")},
        {vykdata::ImportTime, QStringLiteral("Import Time")},
        {vykdata::StatusID, QStringLiteral("Status")},
    });
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_model->attachView(DBGrid1);
    for (auto [edit, field] : {std::pair{Rec1, vykdata::Rec1}, std::pair{Rec2, vykdata::Rec2},
                               std::pair{Rec3, vykdata::Rec3}, std::pair{Rec4, vykdata::Rec4}}) {
        edit->link()->setReadOnly(true);
        // After a failed load there are no fields to bind to, so the line fields stay unbound and
        // empty.
        if (records.isActive())
            edit->link()->bind(&records, field);
    }
}

} // namespace funddata
