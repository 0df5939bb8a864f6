/*
 * Edits the ZIPCODE table in a grid and updates it from a CSV file. The grid, the navigator, the
 * sort box and the search box all work on one db::Table, DBzipcode: the sort box picks its index,
 * and the search text is looked up in whichever index is current. Edits are limited twice, by
 * ZipCellDelegate while typing and by checkRow before a row is posted. A row still in edit must be
 * posted before the window closes or an update begins, and either is called off when that fails.
 */
#include "shell/fmzipedit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "platform/ui/windowmnemonics.h"
#include "shell/admincontrols.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmprogress.h"
#include "shell/core/utils.h"
#include "shell/zipcodeupdate.h"

namespace {

const QString kHeaderKey = QStringLiteral("GridLayout");
// Problems of the update file listed in its message; the rest are counted.
constexpr int ListedProblems = 20;

// The cells of the zip-code and state columns take only what the columns hold: five digits, and
// two letters turned to upper case.
class ZipCellDelegate : public QStyledItemDelegate
{
public:
    ZipCellDelegate(int zipColumn, int stateColumn, QObject *parent)
        : QStyledItemDelegate(parent), m_zip(zipColumn), m_state(stateColumn)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return editor;
        if (index.column() == m_zip) {
            // Partial input must pass while the user types, so zero to five digits are allowed
            // here; checkRow later insists on all five. The validator belongs to the line edit and
            // goes away with it.
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), line));
        } else if (index.column() == m_state) {
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), line));
            // textEdited fires for the user's typing but not for setText, so the replacement does
            // not call this again. setText moves the cursor to the end, so its place is put back:
            // an "n" typed before "Y" gives "NY" with the cursor still after the first letter.
            QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString &text) {
                if (text != text.toUpper()) {
                    const int at = line->cursorPosition();
                    line->setText(text.toUpper());
                    line->setCursorPosition(at);
                }
            });
        }
        return editor;
    }

private:
    int m_zip;
    int m_state;
};

} // namespace

TfmZipEdit::TfmZipEdit(AppContext &ctx, QWidget *parent) : QWidget(parent), ProgramFolder(GetProgramFolder())
{
    db::Database &dbPELK = ctx.dbPELK;
    setWindowTitle(QStringLiteral("Zip Codes"));

    SortByCombo = new QComboBox(this);
    SortByCombo->addItems({QStringLiteral("ZipCode"), QStringLiteral("City")});
    auto *sortLabel = new QLabel(QStringLiteral("Sort &By"), this);
    sortLabel->setBuddy(SortByCombo);
    SearchEdit = new QLineEdit(this);
    auto *searchLabel = new QLabel(QStringLiteral("&Search"), this);
    searchLabel->setBuddy(SearchEdit);
    UpdateBtn = new QPushButton(QStringLiteral("&Update"), this);
    UpdateBtn->setToolTip(QStringLiteral("Update Zip Code Database from CSV File"));
    UpdateBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(sortLabel);
    top->addWidget(SortByCombo);
    top->addSpacing(12);
    top->addWidget(searchLabel);
    top->addWidget(SearchEdit, 1);
    top->addWidget(UpdateBtn);
    top->addWidget(CloseBtn);

    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Navigator = new ui::DBNavigator(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    layout->addWidget(Navigator, 0, Qt::AlignLeft);
    resize(560, 420);
    // "&Update" before the main menu's "&Utilities" while the editor has the focus.
    ui::giveMnemonicsPriority(this);

    DBzipcode = new db::Table(dbPELK, QStringLiteral("ZIPCODE"), this);
    ZipModel = new ui::EditorGridModel(DBzipcode, this);
    ZipModel->setEditThroughNavigator(true);
    connect(ZipModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // The check hangs on the table and not on the grid, so a post from the navigator or from
    // closeEvent passes through it too.
    DBzipcode->beforePost = [this](db::DataSet &) { checkRow(); };
    // When the table cannot be opened the window still comes up, without rows; the handlers below
    // test isActive() before they move or refresh the table.
    try {
        DBzipcode->setIndexName(QStringLiteral("idxPrimaryKey"));
        DBzipcode->open();
        ZipModel->setColumns({{ZIPCODE::ZipCode, QStringLiteral("Zip Code")},
                              {ZIPCODE::City, QStringLiteral("City")},
                              {ZIPCODE::State, QStringLiteral("State")},
                              {ZIPCODE::County, QStringLiteral("County")}});
        Navigator->setDataSet(DBzipcode);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    ZipModel->attachView(Grid);
    // Columns 0 and 2 are the places of ZipCode and State in setColumns above; a change of the
    // order there must be made here too.
    Grid->setItemDelegate(new ZipCellDelegate(0, 2, Grid));

    // After any navigator button the grid has the keyboard again, ready for the next row.
    for (int b = 0; b < ui::DBNavigator::ButtonCount; ++b)
        connect(Navigator->button(ui::DBNavigator::Button(b)), &QToolButton::clicked, Grid,
                [this] { Grid->setFocus(); });
    // Connected only now, so that filling the combo box, which makes its first item current, does
    // not run SortByComboChange before the table exists.
    connect(SortByCombo, &QComboBox::currentIndexChanged, this, &TfmZipEdit::SortByComboChange);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TfmZipEdit::SearchEditChange);
    connect(UpdateBtn, &QPushButton::clicked, this, &TfmZipEdit::UpdateBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_storage = ui::attachPlacement(this, QStringLiteral("ZipCodeEditorWindow"));
    m_storage->activate();
    // The header state is binary and is kept as Base64 text, written by closeEvent. It is restored
    // after attachView, once the header has the model's columns.
    const QByteArray header = QByteArray::fromBase64(m_storage->readString(kHeaderKey).toLatin1());
    if (!header.isEmpty())
        Grid->horizontalHeader()->restoreState(header);
    SearchEdit->setFocus();
}

TfmZipEdit::~TfmZipEdit()
{
    // Takes the model from the view while both still exist; the base class destructor deletes them
    // one after the other.
    Grid->setModel(nullptr);
}

void TfmZipEdit::checkRow()
{
    static const QRegularExpression zip(QStringLiteral("^[0-9]{5}$"));
    static const QRegularExpression state(QStringLiteral("^([A-Z]{2})?$"));
    if (!zip.match(DBzipcode->field(ZIPCODE::ZipCode).asString()).hasMatch())
        throw db::InvalidValueError(QStringLiteral("The zip code must be five digits."));
    db::Field st = DBzipcode->field(ZIPCODE::State);
    // Upper case comes first because the pattern takes capitals only: "ny" becomes "NY", "N" is
    // refused, and an empty state passes.
    if (st.asString() != st.asString().toUpper())
        st.setString(st.asString().toUpper());
    if (!state.match(st.asString()).hasMatch())
        throw db::InvalidValueError(QStringLiteral("The state must be two letters."));
}

void TfmZipEdit::sizeColumns()
{
    const int width = Grid->viewport()->width();
    // Shares of the width adding up to 100: a viewport of 500 pixels gives 60, 190, 60 and 190.
    // Integer division rounds down, so the columns never come out wider than the viewport.
    const int percent[] = {12, 38, 12, 38};
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, width * percent[c] / 100);
}

void TfmZipEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sizeColumns();
    SearchEdit->setFocus();
}

void TfmZipEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void TfmZipEdit::closeEvent(QCloseEvent *event)
{
    // A row in edit is saved, not dropped; when it cannot be, the window stays open with it.
    if (!ui::postPendingEdit(*DBzipcode, this)) {
        event->ignore();
        return;
    }
    if (m_storage)
        m_storage->writeString(kHeaderKey, QString::fromLatin1(Grid->horizontalHeader()->saveState().toBase64()));
    DBzipcode->close();
    QWidget::closeEvent(event);
}

void TfmZipEdit::SortByComboChange()
{
    if (!DBzipcode->isActive())
        return;
    try {
        // "ZipCode" is the primary index; any other order is the index "By" and its name.
        DBzipcode->setIndexName(SortByCombo->currentIndex() == 0 ? QStringLiteral("idxPrimaryKey")
                                                                 : QStringLiteral("By") + SortByCombo->currentText());
        // The old text was meant for the former index. Signals are held back so that clearing it
        // does not reach SearchEditChange.
        SearchEdit->blockSignals(true);
        SearchEdit->clear();
        SearchEdit->blockSignals(false);
        DBzipcode->first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Runs at each change of the text and passes the whole of it as a single key, sought among zip
// codes or city names by the current index. An emptied box leaves the grid where it is.
void TfmZipEdit::SearchEditChange()
{
    const QString text = SearchEdit->text();
    if (text.isEmpty() || !DBzipcode->isActive())
        return;
    try {
        DBzipcode->findNearest({text});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmZipEdit::UpdateBtnClick()
{
    const QString file = FindZipCodeUpdateFile(ProgramFolder);
    if (file.isEmpty()) {
        ui::showError(QStringLiteral("File \"ZIPCODEUPDATE.CSV\" not found in QUORVIN program folder"), this);
        return;
    }
    // The row in edit has to be stored first, because the update works on the same database and
    // the refresh below rereads the table.
    if (!ui::postPendingEdit(*DBzipcode, this))
        return;
    ZipUpdateResult result;
    QString failure;
    {
        // The progress window lives in this block only, so it is gone before a message box opens.
        // The hooks hold references to it and must not outlive it; Cancel makes keepGoing return
        // false.
        TfmProgress progress(this);
        progress.start(QStringLiteral("Updating ZIPCODE Database"));
        ZipUpdateProgress hooks;
        hooks.lineDone = [&progress](int done, int total) {
            progress.setStatusText(QStringLiteral("Updating ZIPCODE Database %1 of %2").arg(done).arg(total));
            progress.setProgress(done, total);
        };
        hooks.keepGoing = [&progress] { return !progress.CancelRequested(); };
        try {
            result = UpdateZipCodesFromFile(DBzipcode->database(), file, hooks);
        } catch (const db::Error &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromStdString(e.what());
        }
    }
    // Done after a failure as well, before its message, so that the grid shows what the table now
    // holds.
    if (DBzipcode->isActive())
        DBzipcode->refresh();
    if (!failure.isEmpty()) {
        ui::showError(failure, this);
        return;
    }
    if (!result.problems.isEmpty()) {
        QStringList listed = result.problems.mid(0, ListedProblems);
        // With 27 problems the first 20 are listed, then "... and 7 more".
        if (result.problems.size() > ListedProblems)
            listed << QStringLiteral("... and %1 more").arg(result.problems.size() - ListedProblems);
        ui::showWarning(QStringLiteral("These lines of the zip-code file were not used:\r") + listed.join(QLatin1Char('\r')),
                        this);
    }
}
