/*
 * Removes tracked import files, chosen either by process date and file type or by file type alone.
 * Both ways ask the same question, switch the dialog into a running state, pass a progress
 * callback to the purge function and then report the number of files. A count of -1 stands for a
 * run that ended in an error. The row number in the type list doubles as the file type, which ties
 * the filling of the list to the reading of the choice.
 */
#include "funddata/fmpurgeimportdata.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "funddata/funddatafile.h"
#include "funddata/importdatapurge.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace funddata {

namespace {

// Used to prefill both date fields; 5 March 2020 becomes "03/05/2020".
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

// Zero takes the plural form, "0 files were purged", and only exactly one file takes the singular.
QString purgedText(int files)
{
    return files == 1 ? QStringLiteral("The import data of 1 file was purged.")
                      : QStringLiteral("The import data of %1 files was purged.").arg(files);
}

} // namespace

TfmPurgeImportData::TfmPurgeImportData(db::Database &dbVYK, QWidget *parent) : QDialog(parent), m_db(dbVYK)
{
    setWindowTitle(QStringLiteral("Purge Import Data"));
    setMinimumWidth(340);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    DateFrom = new QLineEdit(this);
    DateThru = new QLineEdit(this);
    for (QLineEdit *date : {DateFrom, DateThru})
        date->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    form->addRow(QStringLiteral("&From"), DateFrom);
    form->addRow(QStringLiteral("&Thru"), DateThru);
    layout->addLayout(form);
    auto *typesLabel = new QLabel(QStringLiteral("File T&ypes"), this);
    FileTypes = new QListWidget(this);
    typesLabel->setBuddy(FileTypes);
    FileTypes->addItem(QStringLiteral("Select All"));
    // Types are added in ascending order below "Select All", so row 1 is type 1 and row 8 is type
    // 8. Sorting the list or inserting a row would make chosenFileType return the wrong type.
    for (int type = 1; type <= 8; ++type)
        FileTypes->addItem(HeaderNameOfType(type));
    FileTypes->setCurrentRow(0);
    // Room for all nine rows, "Select All" and the eight types, plus the frame at top and bottom.
    FileTypes->setMinimumHeight(FileTypes->sizeHintForRow(0) * 9 + 2 * FileTypes->frameWidth());
    layout->addWidget(typesLabel);
    layout->addWidget(FileTypes, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    const auto foot = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&OK"), QStringLiteral("&Cancel"), QStringLiteral("&All")},
                                                   .alignment = ui::FootAlignment::Right, .leading = {}, .firstIsDefault = false});
    OKBtn = foot[0];
    CancelBtn = foot[1];
    AllBtn = foot[2];
    // Enter presses "&All" unless another button has the focus.
    AllBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TfmPurgeImportData::OKBtnClick);
    connect(AllBtn, &QPushButton::clicked, this, &TfmPurgeImportData::AllBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Without any valid process date the fields stay empty, and an error here leaves the dialog
    // usable.
    try {
        const auto [first, last] = processDateSpan(m_db);
        DateFrom->setText(first.isValid() ? first.toString(kDateFormat) : QString());
        DateThru->setText(last.isValid() ? last.toString(kDateFormat) : QString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The list reports -1 when no row is current; that is raised to 0 and so counts as "Select All".
int TfmPurgeImportData::chosenFileType() const
{
    return std::max(FileTypes->currentRow(), 0);
}

bool TfmPurgeImportData::confirmed()
{
    ui::MessageRequest ask;
    ask.kind = ui::MsgKind::Confirmation;
    ask.text = QStringLiteral("You have selected to purge data from your Vyk Database\r\rAre You Sure?");
    ask.buttons = {ui::MsgButton::Ok, ui::MsgButton::Cancel};
    ask.parent = this;
    // Anything other than OK, Cancel included, counts as a no.
    return ui::messages().show(ask) == ui::MsgButton::Ok;
}

// The bar is set back to 0 both before and after a run, so it never appears with the position of
// an earlier one.
void TfmPurgeImportData::setRunning(bool running)
{
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(running);
    for (QPushButton *b : {OKBtn, CancelBtn, AllBtn})
        b->setEnabled(!running);
}

void TfmPurgeImportData::OKBtnClick()
{
    // A date that cannot be read would quietly widen the purge to every date: say so instead.
    PurgeChoice choice;
    const QDate today = os::today();
    // One pass reads both fields and stores each result in its end of the range. The first
    // unreadable date stops everything before the question is asked, with the focus on that field.
    for (QLineEdit *date : {DateFrom, DateThru}) {
        const auto parsed = ui::DBDateEdit::parseDate(date->text(), today);
        if (!parsed) {
            ui::showError(QStringLiteral("'%1' is not a valid date").arg(date->text().trimmed()), this);
            date->setFocus();
            return;
        }
        (date == DateFrom ? choice.from : choice.thru) = *parsed;
    }
    choice.fileType = chosenFileType();
    if (!confirmed())
        return;
    int purged = -1;
    {
        ui::WaitCursor wait;
        setRunning(true);
        try {
            // The callback keeps the bar painting during the run. User input is held back, so no
            // click or key can act on the dialog in the middle of the purge.
            purged = purgeTrackedFiles(m_db, choice, [this](int done, int total) {
                ProgressBar1->setMaximum(total);
                ProgressBar1->setValue(done);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        setRunning(false);
    }
    // A count of 0 is a proper result and is reported; only the -1 left by an error skips the
    // message.
    if (purged >= 0)
        ui::showInformation(purgedText(purged), this);
    accept();
}

// Unlike OKBtnClick this does not read the date fields; only the chosen type narrows the purge.
void TfmPurgeImportData::AllBtnClick()
{
    if (!confirmed())
        return;
    int purged = -1;
    {
        ui::WaitCursor wait;
        setRunning(true);
        ProgressBar1->setMaximum(100);
        try {
            purged = purgeAllTrackedFiles(m_db, chosenFileType(), [this](int done, int total) {
                // Here the bar runs in percent with integer division: 3 of 8 files gives 300 / 8 =
                // 37.
                ProgressBar1->setValue(done * 100 / total);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        setRunning(false);
    }
    if (purged >= 0)
        ui::showInformation(purgedText(purged), this);
    accept();
}

} // namespace funddata
