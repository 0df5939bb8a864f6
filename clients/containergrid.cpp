/*
 * Lists the CIMAGE rows that belong to one owner row and lets the user add, edit, delete or open
 * them. The constructor builds the widgets only; setOwner then links, filters and opens m_table
 * and, on its first call, puts the model between table and view. The click handlers work on that
 * same table and leave it alone while it is inactive. Database errors raised along the way end in
 * a message box over this widget.
 */
#include "clients/containergrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/messages.h"

// The appointment kind is tested before the general lookup, so its text does not depend on what
// imageTypeText returns for it. A kind with an empty label shows as "ERROR!" rather than as a
// blank cell.
QString ContainerTypeText(int imageKind)
{
    if (imageKind == int(schema::ImageKind::AgentAppointment))
        return QStringLiteral("Agent Appointment");
    const QString label = schema::imageTypeText(imageKind);
    return label.isEmpty() ? QStringLiteral("ERROR!") : label;
}

TContainerGrid::TContainerGrid(db::Database &dbPELK, QWidget *parent) : QWidget(parent)
{
    m_table = new db::Table(dbPELK, QStringLiteral("CIMAGE"), this);
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("ContainerGrid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("Add"), this);
    AddBtn->setToolTip(QStringLiteral("Add New Container"));
    EditBtn = new QPushButton(QStringLiteral("Edit"), this);
    EditBtn->setToolTip(QStringLiteral("Edit Container"));
    DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
    OpenBtn = new QPushButton(QStringLiteral("Open"), this);
    // The loop order is the order of the buttons from left to right; the stretch after it keeps
    // them at the left edge.
    for (QPushButton *b : {AddBtn, EditBtn, DeleteBtn, OpenBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(1); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { AddClick(2); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TContainerGrid::DeleteClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TContainerGrid::OpenClick);
    connect(Grid, &QTableView::doubleClicked, this, &TContainerGrid::OpenClick);
}

TContainerGrid::~TContainerGrid() = default;

void TContainerGrid::setOwner(db::DataSet *owner, schema::ImageKind kind)
{
    m_kind = kind;
    // Any kind other than Client and Dependent counts as a product, whose rows are also matched by
    // SequenceNo and FileType.
    const bool product = kind != schema::ImageKind::Client && kind != schema::ImageKind::Dependent;
    try {
        m_table->close();
        m_table->setIndexName(QStringLiteral("idxPrimaryKey"));
        if (product) {
            m_table->setMaster(owner, {CIMAGE::ClientID, CIMAGE::DependentID, CIMAGE::SequenceNo});
            m_table->setFilter(QStringLiteral("FileType = :Kind"), {{QStringLiteral("Kind"), int(kind)}});
        } else {
            m_table->setMaster(owner, {CIMAGE::ClientID, CIMAGE::DependentID});
        }
        // The owner's key is read when a row is made, not when setOwner runs, so a new row belongs
        // to whatever record the owner stands on at that moment. The handler keeps the owner
        // pointer, so the owner must outlive its use here. Rows of a client or dependent get
        // SequenceNo 0.
        m_table->onNewRecord = [this, owner, product](db::DataSet &row) {
            row.field(CIMAGE::ClientID).setInteger(owner->field(CIMAGE::ClientID).asInteger());
            row.field(CIMAGE::DependentID).setInteger(owner->field(CIMAGE::DependentID).asInteger());
            row.field(CIMAGE::SequenceNo).setInteger(product ? owner->field(CIMAGE::SequenceNo).asInteger() : 0);
            row.field(CIMAGE::FileType).setInteger(int(m_kind));
            row.field(CIMAGE::ImageType).setInteger(int(schema::ImageFormat::Pdf));
            row.field(CIMAGE::ImageDate).setDateTime(os::now());
        };
        m_table->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Model, columns and view are set up once; later calls to setOwner reopen the same m_table
    // under the same model, so no second model or error connection appears.
    if (!m_model) {
        m_model = new db::DataSetModel(m_table, this);
        m_model->setColumns({{CIMAGE::FileType, QStringLiteral("Type"),
                              [](const QVariant &v) { return ContainerTypeText(v.toInt()); }},
                             {CIMAGE::ImageDesc, QStringLiteral("Description")},
                             {CIMAGE::ImageDate, QStringLiteral("Date - Time"),
                              [](const QVariant &v) {
                                  return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy - h:mm:ss"));
                              }},
                             {CIMAGE::KeyWords, QStringLiteral("Key Words")}});
        connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
        m_model->attachView(Grid);
    }
}

// Tag 1 becomes dialog mode 3 and tag 2 becomes mode 2. An empty table stops Edit but not Add,
// since the first container has to be added to an empty grid. The refresh follows however the
// dialog ended, because EditContainer returns no result.
void TContainerGrid::AddClick(int tag)
{
    if (!EditContainer) {
        ui::showInformation(QStringLiteral("The document windows are not part of this version of the program yet."), this);
        return;
    }
    try {
        if (!m_table->isActive() || (tag != 1 && m_table->isEmpty()))
            return;
        EditContainer(*m_table, tag == 1 ? 3 : 2, this);
        m_table->refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Serves both the Open button and a double click on a row; an empty table has no current container
// to open, so it returns first.
void TContainerGrid::OpenClick()
{
    if (!OpenContainer) {
        ui::showInformation(QStringLiteral("The document viewer is not part of this version of the program yet."), this);
        return;
    }
    try {
        if (!m_table->isActive() || m_table->isEmpty())
            return;
        OpenContainer(*m_table, this);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The empty test comes before the question, so the user is not asked about a row that does not
// exist. The refresh runs only after remove has succeeded; an error skips it and is shown.
void TContainerGrid::DeleteClick()
{
    try {
        if (!m_table->isActive() || m_table->isEmpty())
            return;
        if (!ui::askYesNo(QStringLiteral("Delete Container Selected\r\rContinue?"), this))
            return;
        m_table->remove();
        m_table->refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
