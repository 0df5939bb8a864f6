/*
 * Lets the user browse image containers, with a list on the left and the chosen document on the
 * right. The filter and m_order become a query in BuildList(), which fills qImageView, the grid's
 * data. The model's row and reset signals lead to rowChanged(), which narrows the second dataset,
 * DBcimage, to the chosen container and then refreshes the labels and the preview. Open, Delete
 * and the preview work on DBcimage and do nothing with a container while it is closed or empty. A
 * change of filter, order or rows therefore has to go through BuildList() to keep the two datasets
 * together.
 */
#include "correspondence/fmimageview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "correspondence/fmimageedit2.h"
#include "correspondence/fmimagefilter.h"
#include "correspondence/imagecardreport.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/pdf/pdfviewer.h"
#include "platform/report/printjob.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace {

const QColor ClientRowColour(220, 230, 210);
const QColor DependentRowColour(213, 240, 219);
constexpr int DependentColumn = 3;  // hidden: the row's colour

// Client rows and dependent rows in their own colours.
class RowColourDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills the option from the model and could overwrite the
    // brush set below. The row's kind is read from the DependentID cell of the same row: 0 marks a
    // client, any other text a dependent. Hiding that column in the view does not take it out of
    // the model, so the lookup still works.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool client = index.sibling(index.row(), DependentColumn).data().toString() == QStringLiteral("0");
        option->backgroundBrush = client ? ClientRowColour : DependentRowColour;
    }
};

} // namespace

TfmImageView::TfmImageView(AppContext &ctx, QWidget *parent)
    : QWidget(parent), qImageView(ctx.dbPELK), DBcimage(ctx.dbPELK, QStringLiteral("CIMAGE")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmImageView"));
    setWindowTitle(QStringLiteral("Imaging"));
    // Closing the window also deletes it, so it must be created with new, and a pointer kept to it
    // is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(980, 620);

    fmImageFilter = new TfmImageFilter(this);
    fmImageFilter->hide();
    fmImageFilter->OnApply = [this] { BuildList(); };

    // Top row: five buttons of equal width.
    auto *top = new QHBoxLayout;
    FilterBtn = new QPushButton(QStringLiteral("&Show Filters"), this);
    OpenBtn = new QPushButton(QStringLiteral("&Open"), this);
    OpenBtn->setToolTip(QStringLiteral("Open Selected Image Container"));
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), this);
    DeleteBtn->setToolTip(QStringLiteral("Delete Selected Image Container"));
    PrintBtn = new QPushButton(QStringLiteral("&Print"), this);
    PrintBtn->setToolTip(QStringLiteral("Print Container Report"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton *b : {FilterBtn, OpenBtn, DeleteBtn, PrintBtn, CloseBtn})
        top->addWidget(b, 1);
    FilterBtn->setToolTip(QStringLiteral("\"%\" stands for any text in a filter: \"Smith%\" finds what starts with "
                                         "Smith, \"%Smith%\" what holds it anywhere."));
    connect(FilterBtn, &QPushButton::clicked, this, &TfmImageView::FilterBtnClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TfmImageView::OpenClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmImageView::DeleteClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmImageView::PrintClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // Left: the name search, the grid and the chosen row's details.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    NameBtn = new QPushButton(QStringLiteral("&Name"), left);
    NameBtn->setCheckable(true);
    NameBtn->setChecked(true);
    NameBtn->setToolTip(QStringLiteral("View/Sort By Name"));
    NameSearch = new QLineEdit(left);
    searchRow->addWidget(NameBtn);
    searchRow->addWidget(NameSearch, 1);
    connect(NameBtn, &QPushButton::clicked, this, &TfmImageView::NameBtnClick);
    // textEdited reports only the user's typing, so a text set by code does not start a search.
    connect(NameSearch, &QLineEdit::textEdited, this, &TfmImageView::NameSearchChange);
    leftLayout->addLayout(searchRow);

    Grid = new QTableView(left);
    Grid->setObjectName(QStringLiteral("ImageGrid"));
    Grid->setToolTip(QStringLiteral("Double Click To Edit"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->setItemDelegate(new RowColourDelegate(Grid));
    Grid->horizontalHeader()->setSectionsClickable(true);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmImageView::TitleClick);
    connect(Grid, &QTableView::doubleClicked, this, &TfmImageView::OpenClick);
    leftLayout->addWidget(Grid, 1);

    auto *details = new QGridLayout;
    SearchNameLabel = new QLabel(left);
    KeyWordsLabel = new QLabel(left);
    ImageDateLabel = new QLabel(left);
    IDLabel = new QLabel(left);
    for (QLabel *l : {SearchNameLabel, KeyWordsLabel, ImageDateLabel, IDLabel})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addWidget(new QLabel(QStringLiteral("Name:"), left), 0, 0);
    details->addWidget(SearchNameLabel, 0, 1);
    details->addWidget(new QLabel(QStringLiteral("Key Words:"), left), 1, 0);
    details->addWidget(KeyWordsLabel, 1, 1);
    details->addWidget(new QLabel(QStringLiteral("Date:"), left), 2, 0);
    details->addWidget(ImageDateLabel, 2, 1);
    details->addWidget(new QLabel(QStringLiteral("ID:"), left), 3, 0);
    details->addWidget(IDLabel, 3, 1);
    details->setColumnStretch(1, 1);
    leftLayout->addLayout(details);

    // Right: the preview.
    PreviewPanel = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(PreviewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    PreviewZoom = new QComboBox(PreviewPanel);
    // Entry i stands for i * 10 percent and carries that number as its data: index 0 is 10 %,
    // index 9 is 100 % and index 19 is 200 %.
    for (int i = 1; i <= 20; ++i)
        PreviewZoom->addItem(QStringLiteral("%1  %").arg(i * 10), i * 10);
    PreviewZoom->setCurrentIndex(9);
    Preview = new pdf::Viewer(PreviewPanel);
    Preview->setReadOnly(true);
    // activated comes only from a choice by the user, so the index set in the zoomChanged handler
    // below does not send a zoom back to the viewer.
    connect(PreviewZoom, &QComboBox::activated, this, [this](int i) { Preview->setZoomPercent(PreviewZoom->itemData(i).toInt()); });
    connect(Preview, &pdf::Viewer::zoomChanged, this, [this](int percent) {
        QSignalBlocker block(PreviewZoom);
        // Turns the viewer's zoom into the entry at or below it: 87 gives 87 / 10 - 1 = 7, the 80
        // % entry. Zooms outside the list stop at its ends: 5 gives -1 and so index 0, 350 gives
        // 34 and so index 19.
        PreviewZoom->setCurrentIndex(std::clamp(percent / 10 - 1, 0, 19));
    });
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addStretch();
    zoomRow->addWidget(PreviewZoom);
    previewLayout->addLayout(zoomRow);
    previewLayout->addWidget(Preview, 1);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(PreviewPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({520, 440});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    m_model = new db::DataSetModel(&qImageView, this);
    // The order here fixes the column numbers used by the delegate, the header clicks and the
    // column widths. DependentID has to stay fourth, since DependentColumn is 3.
    m_model->setColumns({{LCLIENT::SearchName, QStringLiteral("Name")},
                         {CIMAGE::FileType, QStringLiteral("Type"), [](const QVariant &v) { return ImageListTypeText(v.toInt()); }},
                         {CIMAGE::ImageDesc, QStringLiteral("Description")},
                         {LCLIENT::DependentID, QStringLiteral("DependentID")}});
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // Two signals are needed: one for a move within the list, the other for a list that was
    // replaced as a whole.
    connect(m_model, &db::DataSetModel::currentRowChanged, this, [this] { rowChanged(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rowChanged(); });
    m_model->attachView(Grid);
    Grid->setColumnHidden(DependentColumn, true);

    ReportOutput.title = QStringLiteral("Image Containers Report");
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;

    if (auto *placement = ui::attachPlacement(this, QStringLiteral("ImageViewWindow")))
        placement->activate();
}

TfmImageView::~TfmImageView() = default;

// The list is built at the first show and not in the constructor. Later show events, such as after
// hiding the window, leave the list, the chosen row and the user's column widths alone.
void TfmImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so that a show event arriving during BuildList() does not start
    // it a second time.
    m_shown = true;
    BuildList();
    Grid->setColumnWidth(NameColumn, 200);
    Grid->setColumnWidth(TypeColumn, 90);
    Grid->horizontalHeader()->setStretchLastSection(true);
}

// Runs the list's query again with the present filter and order. The old parameters are cleared
// because the new SQL may use others. The wait cursor lives inside the try block, so it is already
// gone when the error message appears.
void TfmImageView::BuildList()
{
    const ImageListQuery built = BuildImageListQuery(fmImageFilter->Filter(), m_order);
    try {
        ui::WaitCursor wait;
        qImageView.close();
        qImageView.setSql(built.sql);
        qImageView.clearParams();
        qImageView.setParams(built.params);
        qImageView.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Stands outside the try block so that a failed query also reaches it; with no active list,
    // the labels and the preview are emptied instead of showing the former row.
    rowChanged();
}

void TfmImageView::follow()
{
    // The container of the chosen row, alone, so that Open and Delete act on that row only.
    try {
        DBcimage.close();
        // With no row to follow, DBcimage stays closed, and that is the state which Open, Delete
        // and the preview test for.
        if (!qImageView.isActive() || qImageView.isEmpty())
            return;
        // Client, dependent and sequence number are joined by file type and description to pick
        // out the row. The values go in as parameters, so a quote in a description cannot break
        // the condition.
        DBcimage.setFilter(QStringLiteral("ClientID = :C AND DependentID = :D AND SequenceNo = :S AND FileType = :F AND ImageDesc = :I"),
                           {{QStringLiteral("C"), qImageView.field(LCLIENT::ClientID).asInteger()},
                            {QStringLiteral("D"), qImageView.field(LCLIENT::DependentID).asInteger()},
                            {QStringLiteral("S"), qImageView.field(CIMAGE::SequenceNo).asInteger()},
                            {QStringLiteral("F"), qImageView.field(CIMAGE::FileType).asInteger()},
                            {QStringLiteral("I"), qImageView.field(CIMAGE::ImageDesc).asString()}},
                           db::FilterOptions{.noPartialCompare = true});
        DBcimage.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// follow() has to run first, because showPreview() reads DBcimage, while the labels are filled
// from the list itself.
void TfmImageView::rowChanged()
{
    follow();
    const bool any = qImageView.isActive() && !qImageView.isEmpty();
    if (any) {
        SearchNameLabel->setText(qImageView.field(LCLIENT::SearchName).asString());
        KeyWordsLabel->setText(qImageView.field(CIMAGE::KeyWords).asString());
        ImageDateLabel->setText(qImageView.field(CIMAGE::ImageDate).asDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")));
        // Client 1204, dependent 0 and sequence 3 show as "1204 : 0 : 3".
        IDLabel->setText(QStringLiteral("%1 : %2 : %3")
                             .arg(qImageView.field(LCLIENT::ClientID).asInteger())
                             .arg(qImageView.field(LCLIENT::DependentID).asInteger())
                             .arg(qImageView.field(CIMAGE::SequenceNo).asInteger()));
    } else {
        for (QLabel *l : {SearchNameLabel, KeyWordsLabel, ImageDateLabel, IDLabel})
            l->clear();
    }
    showPreview();
}

// Without a container only the viewer is emptied and the panel stays as it was. An ImageType of 0
// or less hides the whole panel, zoom list included, and the next container with a positive type
// brings it back.
void TfmImageView::showPreview()
{
    if (!DBcimage.isActive() || DBcimage.isEmpty()) {
        Preview->clear();
        return;
    }
    const bool pdfDocument = DBcimage.field(CIMAGE::ImageType).asInteger() > 0;
    PreviewPanel->setVisible(pdfDocument);
    // Cleared before loading, so that an empty document does not leave the former container's
    // pages on view.
    Preview->clear();
    if (pdfDocument) {
        const QByteArray document = DBcimage.field(CIMAGE::ImageStore).asBlob();
        // A document the viewer cannot read leaves the preview empty, without a message.
        if (!document.isEmpty() && Preview->load(document))
            Preview->fitWidth();
    }
}

void TfmImageView::FilterBtnClick()
{
    const bool show = !fmImageFilter->isVisible();
    fmImageFilter->setVisible(show);
    if (show) {
        fmImageFilter->raise();
        fmImageFilter->activateWindow();
    }
    FilterBtn->setText(show ? QStringLiteral("&Hide Filters") : QStringLiteral("&Show Filters"));
}

void TfmImageView::OpenClick()
{
    if (!DBcimage.isActive() || DBcimage.isEmpty())
        return;
    // A TIFF container is opened, and converted, from its person's or product's own list.
    if (DBcimage.field(CIMAGE::ImageType).asInteger() != 1)
        return;
    // OpenEditor, when set, takes the place of the standard editor. Either one works on DBcimage
    // itself, and must return only when editing is over, since the preview is read again from that
    // dataset right after.
    if (OpenEditor)
        OpenEditor(DBcimage, this);
    else
        ShowImageEditor(m_ctx, DBcimage, this);
    showPreview();
}

// Removes the current row of DBcimage, which follow() has limited to the chosen container. The
// list is a separate dataset and does not notice the removal, so it is built again, after a
// failure too.
void TfmImageView::DeleteClick()
{
    if (!DBcimage.isActive() || DBcimage.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected!\r\rAre You Sure?"), this))
        return;
    try {
        DBcimage.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    BuildList();
}

void TfmImageView::PrintClick()
{
    if (!qImageView.isActive())
        return;
    // The list as it stands, read apart from the grid's cursor so that the preview stays put.
    const ImageListQuery built = BuildImageListQuery(fmImageFilter->Filter(), m_order);
    // The texts are copied into cards so that the query is finished and gone before the print job
    // starts.
    QList<ContainerCard> cards;
    try {
        ui::WaitCursor wait;
        db::Query list(m_ctx.dbPELK, built.sql);
        list.setParams(built.params);
        list.open();
        // A list of exactly ContainerCardLimit rows still prints. The number in the message is
        // typed out, so it has to be changed along with the constant.
        if (list.recordCount() > ContainerCardLimit) {
            ui::showInformation(QStringLiteral("This Report Limited to 200 Containers\r\rPlease use a filter to reduce the "
                                               "size of the report"),
                                this);
            return;
        }
        for (list.first(); !list.eof(); list.next())
            cards.append({ImageListTypeText(list.field(CIMAGE::FileType).asInteger()), list.field(CIMAGE::ImageDesc).asString(),
                          list.field(CIMAGE::KeyWords).asString()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    // A copy, so that the options prepared in the constructor remain the starting point for the
    // next print.
    report::PrintOptions options = ReportOutput;
    report::PrintJob job(options);
    const QDate today = os::now().date();
    // cards is captured by reference and must stay alive until the job has run; the date is taken
    // once, before the run.
    job.run([&cards, today](report::Report &r) { PrintContainerCards(r, cards, today); });
}

// The click has already switched the button, so isChecked() gives the new state. byName must be
// set before TitleClick(), which builds the list with it. That call also sorts by type and turns
// the type's direction round, as a click on its heading would.
void TfmImageView::NameBtnClick()
{
    const bool down = NameBtn->isChecked();
    NameSearch->setEnabled(down);
    Grid->setColumnHidden(NameColumn, !down);
    m_order.byName = down;
    TitleClick(TypeColumn);
    // Gives the description the room the name left: a grid 600 wide with a type column of 90 makes
    // it 600 - 90 - 35 = 475.
    if (!down)
        Grid->setColumnWidth(DescriptionColumn, Grid->width() - Grid->columnWidth(TypeColumn) - 35);
}

// Only Type and Description sort; clicks on other headings are ignored. Each of the two keeps its
// own direction, and the reference makes the flip last: a Type column at ascending goes to
// descending, and a click on Description in between does not change that.
void TfmImageView::TitleClick(int column)
{
    if (column != TypeColumn && column != DescriptionColumn)
        return;
    bool &descending = column == TypeColumn ? m_typeDescending : m_descriptionDescending;
    descending = !descending;
    m_order.initial = false;
    m_order.column = column == TypeColumn ? ImageListColumn::Type : ImageListColumn::Description;
    m_order.descending = descending;
    BuildList();
}

// Looks for the typed text in the open list without running the query again. An empty text leaves
// the current row where it is, and a search without a match gives no message, as the result of
// locate() is not used.
void TfmImageView::NameSearchChange(const QString &text)
{
    if (text.isEmpty() || !qImageView.isActive())
        return;
    try {
        qImageView.locate(LCLIENT::SearchName, text, db::LocateOptions{false, true});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The filter is a window of its own and is closed along with this one. The datasets are closed
// here because Qt deletes the window only later, from the event loop.
void TfmImageView::closeEvent(QCloseEvent *event)
{
    fmImageFilter->close();
    qImageView.close();
    DBcimage.close();
    QWidget::closeEvent(event);
}
