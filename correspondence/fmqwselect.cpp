/*
 * Lets the user pick a QWRITE document by name while a read-only preview shows its text. The first
 * show reads the names, and moving through the list makes showChosen load the stored text of the
 * current one. OK reads that text again into WPStore1 and sets DocumentName before accepting, so
 * both results are ready when exec() returns. The width of the list is kept between runs through
 * the form storage.
 */
#include "correspondence/fmqwselect.h"

#include <exception>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/editor.h"
#include "shell/core/appcontext.h"

TfmQWSelect::TfmQWSelect(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmQWSelect"));
    setWindowTitle(QStringLiteral("Select Document"));
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(this);
    auto *left = new QWidget(m_splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    DocumentList = new QListWidget(left);
    DocumentList->setObjectName(QStringLiteral("DocumentList"));
    auto *heading = new QLabel(QStringLiteral("&Documents"), left);
    heading->setBuddy(DocumentList);
    leftLayout->addWidget(heading);
    leftLayout->addWidget(DocumentList, 1);
    AutoMerge = new QCheckBox(QStringLiteral("Automatic Merge"), left);
    AutoMerge->setObjectName(QStringLiteral("AutoMerge"));
    AutoMerge->setChecked(true);
    AutoMerge->setToolTip(QStringLiteral("Fill the document's merge fields with the person's values"));
    leftLayout->addWidget(AutoMerge);
    Preview = new wp::Editor(m_splitter);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setReadOnly(true);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 540});
    layout->addWidget(m_splitter, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // Stays disabled until the first show has read at least one name.
    OKBtn->setEnabled(false);
    connect(OKBtn, &QPushButton::clicked, this, &TfmQWSelect::OKClick);
    connect(DocumentList, &QListWidget::currentRowChanged, this, &TfmQWSelect::showChosen);
    connect(DocumentList, &QListWidget::itemDoubleClicked, this, &TfmQWSelect::OKClick);
}

TfmQWSelect::~TfmQWSelect() = default;

void TfmQWSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_storage = ui::attachPlacement(this, QStringLiteral("QuickWriteSelectWindow"));
    m_storage->activate();
    const int listWidth = m_storage->readInteger(QStringLiteral("ListWidth"), 0);
    // Zero means that no width is stored, and the sizes from the constructor stand. A stored 220
    // in a window 760 wide gives the preview 540; a stored 700 would leave 60, which is raised to
    // 100.
    if (listWidth > 0)
        m_splitter->setSizes({listWidth, std::max(100, width() - listWidth)});
    try {
        ui::WaitCursor hourglass;
        db::Query names(m_ctx.dbPELK, QStringLiteral("SELECT Name FROM QWRITE ORDER BY Name"));
        names.open();
        for (names.first(); !names.eof(); names.next()) {
            DocumentList->addItem(names.field(0).asString());
            // A long list of documents keeps the window painted while it fills.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // Judged by what the list holds, not by whether the query succeeded: names read before a
    // failure can still be chosen.
    OKBtn->setEnabled(DocumentList->count() > 0);
    if (DocumentList->count() > 0)
        DocumentList->setCurrentRow(0);
    DocumentList->setFocus();
}

// The name is bound as a parameter, so an apostrophe in it needs no escaping.
QString TfmQWSelect::documentText(const QString &name)
{
    return m_ctx.dbPELK
        .scalar(QStringLiteral("SELECT Comments FROM QWRITE WHERE Name = :n"), {{QStringLiteral("n"), name}})
        .toString();
}

void TfmQWSelect::showChosen()
{
    const QListWidgetItem *item = DocumentList->currentItem();
    try {
        // Without a current item the preview is loaded with an empty text, which clears the
        // document shown before.
        Preview->loadStorageText(item ? documentText(item->text()) : QString());
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

void TfmQWSelect::OKClick()
{
    const QListWidgetItem *item = DocumentList->currentItem();
    if (!item)
        return;
    try {
        DocumentName = item->text().left(NameWidth);
        // Comes from the table instead of the preview, so the caller gets the text as stored. If
        // the read fails the dialog stays open for another choice.
        WPStore1 = documentText(item->text());
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return;
    }
    accept();
}

// OK, Cancel and Escape all end here, so the width is kept whichever way the dialog closes. The
// storage is created on the first show, hence the check. A list dragged shut stores 0, which the
// next run treats as no stored width.
void TfmQWSelect::done(int result)
{
    if (m_storage)
        m_storage->writeInteger(QStringLiteral("ListWidth"), m_splitter->sizes().value(0));
    QDialog::done(result);
}
