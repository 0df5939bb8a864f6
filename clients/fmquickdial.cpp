/*
 * Shows the QDIAL table in a grid with a notes editor beside it and a free number box below. Grid,
 * navigator and notes all work on the one table object, so moving to another row changes the notes
 * and refills the number box. Dialling uses the text of the box, not the row. Closing first posts
 * a pending edit and is refused if that does not succeed.
 */
#include "clients/fmquickdial.h"

#include <exception>

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/dialerform.h"
#include "clients/noteseditorframe.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "shell/core/appcontext.h"

TfmQuickDial::TfmQuickDial(AppContext &ctx, QWidget *parent)
    : QWidget(parent), DBqdial(ctx.dbPELK, QStringLiteral("QDIAL")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmQuickDial"));
    setWindowTitle(QStringLiteral("Quick Dial"));
    // An accepted close deletes the window, so the creator must not keep using a plain pointer to
    // it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 480);
    auto *layout = new QVBoxLayout(this);

    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableView(left);
    Grid->verticalHeader()->hide();
    Grid->setWordWrap(false);
    ui::keepColumnShares(Grid, {75, 25});
    leftLayout->addWidget(Grid, 1);
    Navigator = new ui::DBNavigator(left);
    leftLayout->addWidget(Navigator);
    Notes = new NotesEditorFrame(splitter);
    Notes->Section = QStringLiteral("QuickDial");
    Notes->UserIni = ctx.UserIni.get();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    // The editor's own clear, close, save and cancel buttons are hidden. The notes are a field of
    // the current row, which the navigator and closeEvent already deal with.
    Notes->ClearWPToolButton->setVisible(false);
    Notes->CloseButton->setVisible(false);
    Notes->SaveWPToolButton->setVisible(false);
    Notes->CancelWPToolButton->setVisible(false);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *foot = new QHBoxLayout;
    cNumber = new QLineEdit(this);
    cNumber->setToolTip(QStringLiteral("Number to dial"));
    auto *label = new QLabel(QStringLiteral("N&umber"), this);
    label->setBuddy(cNumber);
    DialBtn = new QPushButton(QStringLiteral("&Dial"), this);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    foot->addWidget(label);
    foot->addWidget(cNumber, 1);
    foot->addWidget(DialBtn);
    foot->addStretch(1);
    foot->addWidget(CloseBtn);
    layout->addLayout(foot);
    connect(DialBtn, &QPushButton::clicked, this, &TfmQuickDial::DialClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    Model = new db::DataSetModel(&DBqdial, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // If opening fails, the error is shown and the window still comes up with an inactive table.
    // This is why the later uses of the table test isActive first.
    try {
        // The index is chosen before opening, so the rows are in its order from the first read.
        DBqdial.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBqdial.open();
        Model->setColumns({{QDIAL::Name, QStringLiteral("Name")}, {QDIAL::Number, QStringLiteral("Number")}});
        Model->attachView(Grid);
        Navigator->setDataSet(&DBqdial);
        Notes->bind(&DBqdial, QDIAL::Notes);
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // The box receives a copy of the row's number. Typing over it changes what is dialled but not
    // the stored row, and the next move to another row replaces the typed text. An empty or
    // inactive table clears the box.
    connect(&DBqdial, &db::DataSet::scrolled, this, [this] {
        cNumber->setText(DBqdial.isActive() && !DBqdial.isEmpty() ? DBqdial.field(QDIAL::Number).asString() : QString());
    });
    // The signal is connected after the table was opened, so the number of the first row has to be
    // filled in by hand.
    if (DBqdial.isActive() && !DBqdial.isEmpty())
        cNumber->setText(DBqdial.field(QDIAL::Number).asString());
    ui::attachPlacement(this, QStringLiteral("QuickDialWindow"))->activate();
}

TfmQuickDial::~TfmQuickDial() = default;

void TfmQuickDial::DialClick()
{
    // Dialled as it stands: the list holds numbers as they must be dialled.
    TDialerForm dialer(m_ctx, this);
    dialer.EditNumber->setText(cNumber->text());
    // Runs modally; the focus goes back to the number box once the dialler is closed.
    dialer.exec();
    cNumber->setFocus();
}

void TfmQuickDial::closeEvent(QCloseEvent *event)
{
    // A row that cannot be posted keeps the window open, so what was typed is not lost. An
    // inactive table has nothing to post and skips the check.
    if (DBqdial.isActive() && !ui::postPendingEdit(DBqdial, this)) {
        event->ignore();
        return;
    }
    DBqdial.close();
    QWidget::closeEvent(event);
}
