/*
 * Shows report lines in a grid whose fonts, column widths and alignments come from a definition
 * stored in REPORT and REPORT1. The constructor opens the two tables, LoadReportLayout finds one
 * definition and builds the columns, and AddRow then fills the cells. Loading clears the grid, so
 * lines must be added after it. The delegate and the header both take their text from ShownText,
 * which applies the alignment letters. A failed load marks the window as refused, and exec then
 * returns without showing it.
 */
#include "reports/fmrptview.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/fonts.h"
#include "platform/report/picture.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

TfmRptView *fmRptView = nullptr;

namespace {
constexpr int kRowHeight = 18;
constexpr int kHeadingRows = 2;
constexpr int kTextInset = 4;
} // namespace

// Draws the data cells as the definition aligns them.
class RptViewDelegate final : public QStyledItemDelegate
{
public:
    // The view is also the delegate's parent, so the delegate is deleted with it.
    explicit RptViewDelegate(TfmRptView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is cleared first, so that a column with an unknown letter stays blank.
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        Qt::Alignment alignment;
        // ShownText can leave the alignment unset, but then its text is empty, so the return below
        // must stay ahead of the drawing.
        const QString text = m_view->ShownText(index.row(), index.column(), &alignment);
        if (text.isEmpty())
            return;
        // Pen, font and clip are put back because the view goes on to paint other cells with the
        // same painter.
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        // The text keeps 4 pixels free on each side: a cell 60 pixels wide leaves 52 for it.
        const QRect area = option.rect.adjusted(kTextInset, 0, -kTextInset, 0);
        painter->setClipRect(option.rect);
        painter->drawText(area, int(alignment | Qt::AlignTop), text);
        painter->restore();
    }

private:
    TfmRptView *m_view;
};

TfmRptView::TfmRptView(AppContext &ctx, QWidget *parent) : QDialog(parent), m_db(&ctx.dbSYS)
{
    setWindowTitle(QStringLiteral("Report View"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HeaderPanel = new QFrame(this);
    HeaderPanel->setFrameShape(QFrame::Panel);
    // The title stays centred on the panel whatever its width; the date keeps to the left.
    auto *headerLayout = new QGridLayout(HeaderPanel);
    ReportTitle = new QLabel(HeaderPanel);
    ReportTitle->setAlignment(Qt::AlignCenter);
    ReportDate = new QLabel(HeaderPanel);
    headerLayout->addWidget(ReportTitle, 0, 0, Qt::AlignCenter);
    headerLayout->addWidget(ReportDate, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(HeaderPanel);

    ResultList = new QTableWidget(kHeadingRows + 1, 0, this);
    ResultList->verticalHeader()->hide();
    ResultList->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ResultList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Each header item carries both heading lines, so the header is two rows high: 2 * 18 = 36
    // pixels.
    ResultList->horizontalHeader()->setFixedHeight(kHeadingRows * kRowHeight);
    ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultList->setItemDelegate(new RptViewDelegate(this));
    layout->addWidget(ResultList, 1);

    BottomPanel = new QFrame(this);
    auto *bottomLayout = new QHBoxLayout(BottomPanel);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), BottomPanel);
    bottomLayout->addWidget(CloseBtn, 0, Qt::AlignHCenter);
    layout->addWidget(BottomPanel);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

    FormCreate();
}

TfmRptView::~TfmRptView()
{
    // Needed for a window that is destroyed without a close event; after closeEvent the tables are
    // merely closed a second time.
    FormClose();
    if (fmRptView == this)
        fmRptView = nullptr;
}

void TfmRptView::FormCreate()
{
    if (!m_db)
        return;
    try {
        DBheading = new db::Table(*m_db, QStringLiteral("REPORT"), this);
        DBheading->setReadOnly(true);
        DBheading->setIndexName(QStringLiteral("idxPrimaryKey"));
        DBreport1 = new db::Table(*m_db, QStringLiteral("REPORT1"), this);
        DBreport1->setReadOnly(true);
        DBreport1->setIndexName(QStringLiteral("idxPrimaryKey"));
        // REPORT1 follows the current REPORT row through ReportID, so once findKey has placed
        // DBheading, a walk through DBreport1 meets just the columns of that definition.
        DBreport1->setMaster(DBheading, {REPORT::ReportID});
        DBheading->open();
        DBreport1->open();
    } catch (const db::Error &e) {
        // The window survives this error. A table that did not open is noticed by
        // LoadReportLayout, which then refuses.
        ui::showError(e.message(), this);
    }
}

void TfmRptView::FormClose()
{
    // The detail table is closed before its master. Either pointer is null if FormCreate failed
    // before creating that table.
    for (db::Table *t : {DBreport1.data(), DBheading.data()})
        if (t)
            t->close();
}

void TfmRptView::refuse(const QString &message)
{
    ui::showError(message, this);
    // The flag is what stops exec later: this normally runs before the window is shown, when close
    // alone would not keep exec from opening it.
    m_refused = true;
    close();
}

bool TfmRptView::LoadReportLayout(const QString &reportId)
{
    if (!DBheading || !DBreport1 || !DBheading->isActive() || !DBreport1->isActive()) {
        refuse(QStringLiteral("Unable to open report files"));
        return false;
    }
    try {
        if (!DBheading->findKey({reportId})) {
            refuse(QStringLiteral("Invalid report id"));
            return false;
        }
        m_reportId = reportId.left(4);

        QFont titleFont = report::toQFont({DBheading->field(REPORT::TitleFontName).asString(),
                                           double(DBheading->field(REPORT::TitleFontSize).asInteger())});
        titleFont.setHintingPreference(QFont::PreferDefaultHinting);
        ReportTitle->setFont(titleFont);
        ReportDate->setFont(titleFont);
        ReportDate->setText(report::formatDate(QStringLiteral("mmmm d, yyyy"), os::today()));
        QFont bodyFont = report::toQFont({DBheading->field(REPORT::BodyFontName).asString(),
                                          double(DBheading->field(REPORT::BodyFontSize).asInteger())});
        bodyFont.setHintingPreference(QFont::PreferDefaultHinting);
        ResultList->setFont(bodyFont);
        ResultList->horizontalHeader()->setFont(bodyFont);
        m_avgCharWidth = QFontMetrics(bodyFont).averageCharWidth();
        HeaderPanel->setFixedHeight(ReportTitle->sizeHint().height() + 20);

        m_alignments.clear();
        QStringList titles1, titles2;
        QList<int> widths;
        // The four lists grow in step, one entry for each REPORT1 row, so index c below means the
        // same column in all of them.
        for (DBreport1->first(); !DBreport1->eof(); DBreport1->next()) {
            titles1 << DBreport1->field(REPORT1::ColumnTitle1).asString();
            titles2 << DBreport1->field(REPORT1::ColumnTitle2).asString();
            // The stored width counts characters; one is added as room and the sum is turned into
            // pixels. A ColumnWidth of 10 at an average of 7 pixels gives (10 + 1) * 7 = 77.
            widths << (DBreport1->field(REPORT1::ColumnWidth).asInteger() + 1) * m_avgCharWidth;
            m_alignments << DBreport1->field(REPORT1::JustifyData).asString();
        }
        // Items and headers of an earlier definition go, and so do any lines added before this
        // call.
        ResultList->clear();
        ResultList->setColumnCount(int(titles1.size()));
        // Two heading rows and one data row. A caller with more lines must raise the row count
        // before AddRow, which does not grow the grid.
        ResultList->setRowCount(kHeadingRows + 1);
        for (int c = 0; c < titles1.size(); ++c) {
            ResultList->setItem(0, c, new QTableWidgetItem(titles1.at(c)));
            ResultList->setItem(1, c, new QTableWidgetItem(titles2.at(c)));
            ResultList->setColumnWidth(c, widths.at(c));
            // The two heading rows stay in view as the header, aligned as the data are.
            Qt::Alignment alignment;
            // This works only after m_alignments is filled and both items are set. For a column
            // with an unknown letter both texts are empty, so its header stays blank like its
            // data.
            const QString shown0 = ShownText(0, c, &alignment);
            const QString shown1 = ShownText(1, c);
            auto *header = new QTableWidgetItem(shown0 + QLatin1Char('\n') + shown1);
            header->setTextAlignment(alignment | Qt::AlignTop);
            ResultList->setHorizontalHeaderItem(c, header);
        }
        // The rows are hidden, not removed, so that the first report line keeps row number 2.
        for (int r = 0; r < kHeadingRows; ++r)
            ResultList->setRowHidden(r, true);
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_reportId);
    } catch (const db::Error &e) {
        refuse(e.message());
        return false;
    }
    return true;
}

void TfmRptView::AddRow(const QStringList &cells, int row)
{
    for (int i = 0; i < cells.size(); ++i) {
        // The check is made per cell, so what fits is kept: five cells for a grid of three columns
        // set the first three, then give one message and stop.
        if (row < 0 || row >= ResultList->rowCount() || i >= ResultList->columnCount()) {
            ui::showError(QStringLiteral("Grid index out of range"), this);
            return;
        }
        ResultList->setItem(row, i, new QTableWidgetItem(cells.at(i)));
        // Writing to a heading row changes only the hidden item; the header keeps the text it got
        // when the layout was loaded.
        if (row < kHeadingRows)
            ResultList->setRowHidden(row, true);
    }
}

QString TfmRptView::ShownText(int row, int column, Qt::Alignment *alignment) const
{
    // A column beyond the loaded definition gets an empty letter and so ends in the last branch,
    // which shows nothing.
    const QString letter = column >= 0 && column < m_alignments.size() ? m_alignments.at(column) : QString();
    Qt::Alignment a;
    if (letter == QLatin1String("L"))
        a = Qt::AlignLeft;
    else if (letter == QLatin1String("R"))
        a = Qt::AlignRight;
    else if (letter == QLatin1String("C"))
        a = Qt::AlignHCenter;
    else
        return QString();
    if (alignment)
        *alignment = a;
    const QTableWidgetItem *item = ResultList->item(row, column);
    // A cell that was never filled has no item and reads as empty.
    return item ? item->text() : QString();
}

int TfmRptView::exec()
{
    // Callers may therefore ignore the result of LoadReportLayout: a refused window gives Rejected
    // at once.
    if (m_refused)
        return QDialog::Rejected;
    return QDialog::exec();
}

void TfmRptView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ResultList->setFocus();
}

void TfmRptView::closeEvent(QCloseEvent *event)
{
    // The tables close with the window, not with the object. A later LoadReportLayout on the same
    // view would find them inactive and refuse.
    FormClose();
    QDialog::closeEvent(event);
}
