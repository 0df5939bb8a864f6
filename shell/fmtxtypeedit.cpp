#include "shell/fmtxtypeedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/admincontrols.h"
#include "shell/fmmain.h"

TfmTxTypeEdit::TfmTxTypeEdit(db::Database &dbPELK, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Transaction Types"));
    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Navigator = new ui::DBNavigator(this);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Navigator);
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(bottom);
    resize(460, 400);

    DBreccode = new db::Table(dbPELK, QStringLiteral("RECCODE"), this);
    RecCodeModel = new db::DataSetModel(DBreccode, this);
    connect(RecCodeModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    try {
        DBreccode->setIndexName(QStringLiteral("idxPrimaryKey"));
        DBreccode->open();
        RecCodeModel->setColumns({{QStringLiteral("RecordCode"), QStringLiteral("Type")}, {QStringLiteral("Description"), QStringLiteral("Description")}});
        Navigator->setDataSet(DBreccode);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    RecCodeModel->attachView(Grid);

    if (fmMain) {
        m_storage = fmMain->attachFormStorage(this, QStringLiteral("TransactionTypeEditWindow"));
        m_storage->activate();
    }
}

TfmTxTypeEdit::~TfmTxTypeEdit()
{
    Grid->setModel(nullptr);
}

void TfmTxTypeEdit::done(int result)
{
    // A row still in edit is saved, not dropped; when it cannot be, the window stays open with it.
    if (!PostPendingEdit(*DBreccode, this))
        return;
    DBreccode->close();
    // A dialog that ends with a result does not pass a close event on to its storage.
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}
