/*
 * Moves the transactions of a source holding, which the caller names in the public fields, to the
 * holding at the current row of m_stock. The constructor builds the widgets and a read-only STOCK
 * table that is still closed; showEvent opens it and puts it behind the grid, so Kind must be set
 * before the first show. The search box moves the table's cursor and accept reads its target from
 * that same cursor, so the table has to stay open until both keys are built.
 */
#include "products/fmdepositmove.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "products/core/productcommands.h"
#include "shell/core/appcontext.h"

TfmDepositMove::TfmDepositMove(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Move Deposits"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    SearchText = new QLineEdit(this);
    form->addRow(QStringLiteral("&Search"), SearchText);
    layout->addLayout(form);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 460);

    m_stock = new db::Table(ctx.dbPELK, QStringLiteral("STOCK"), this);
    m_stock->setReadOnly(true);
    // findNearest works on the index that showEvent sets, so the text is matched against account
    // numbers. The table is closed before the first show and when Kind is not Stock, and typing
    // then does nothing. Clearing the box leaves the cursor where it was.
    connect(SearchText, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_stock->isActive() || text.isEmpty())
            return;
        try {
            m_stock->findNearest({text});
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    });
}

TfmDepositMove::~TfmDepositMove() = default;

void TfmDepositMove::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Only the transactions of stocks and funds are moved here.
    if (Kind != int(schema::ProductKind::Stock))
        return;
    try {
        // The index is set before opening so that the rows appear in its order. If either call
        // fails, no model is made and accept finds an inactive table.
        m_stock->setIndexName(QStringLiteral("ByNumber"));
        m_stock->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    m_model = new db::DataSetModel(m_stock, this);
    m_model->setColumns({{STOCK::Number, QStringLiteral("Number")},
                         {STOCK::TxDate, QStringLiteral("Acct. Open")},
                         {STOCK::CUSIP, QStringLiteral("CUSIP")},
                         {STOCK::FundCode, QStringLiteral("Fund #")},
                         {STOCK::QSymbol, QStringLiteral("QSymbol")},
                         {STOCK::ProductType, QStringLiteral("Product Type")},
                         {STOCK::Company, QStringLiteral("Company")},
                         {STOCK::ClientID, QStringLiteral("Client ID")},
                         {STOCK::DependentID, QStringLiteral("Dep. ID")},
                         {STOCK::SequenceNo, QStringLiteral("Seq #")}});
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_model->attachView(Grid);
}

// The OK button is connected to QDialog::accept, which is virtual, so a click arrives here.
// Answering No leaves the dialog open with nothing moved. With another Kind or an empty table, Yes
// just closes the dialog.
void TfmDepositMove::accept()
{
    if (!ui::askYesNo(QStringLiteral("Are You Sure?"), this))
        return;
    try {
        if (Kind == int(schema::ProductKind::Stock) && m_stock->isActive() && !m_stock->isEmpty()) {
            // Both keys carry the Stock kind, so they can differ only in client, dependent or
            // sequence number.
            const products::ProductKey target{m_stock->field(STOCK::ClientID).asInteger(),
                                              m_stock->field(STOCK::DependentID).asInteger(), schema::ProductKind::Stock,
                                              m_stock->field(STOCK::SequenceNo).asInteger()};
            const products::ProductKey source{SourceClientID, SourceDependentID, schema::ProductKind::Stock,
                                              SourceSequenceNo};
            if (target == source)
                ui::showInformation(QStringLiteral("Same Target Product Selected"), this);
            else
                products::MoveDeposits(m_ctx.dbPELK, source, target);
        }
    } catch (const db::Error &e) {
        // The move is one transaction: nothing has moved.
        ui::showError(e.message(), this);
    }
    m_stock->close();
    QDialog::accept();
}
