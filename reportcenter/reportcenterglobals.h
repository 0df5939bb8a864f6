#pragma once

// What every report of the Report Center shares while the Report Center is open: its folders,
// the disclaimer printed at the foot of statements, the lists that carry e-mail attachments,
// report warnings, the "About this report" text and the year-to-date product picks, and the
// line-graph settings. The Report Center window fills them when it is made and empties them when
// it closes; the report windows it opens live no longer than it does, so they may read them at
// any time.

#include <QColor>
#include <QString>
#include <QStringList>

namespace reportcenter {

class TfrmMain;

// The open Report Center; nullptr while none is open.
extern TfrmMain *frmMain;

extern QString ReportProgramDir;      // the program folder, without a final separator
extern QString ReportPrivateDir;      // where report files and graph pictures are written
extern QString GraphWorkDir;          // the same folder, for graph pictures
extern QStringList DisclaimerLines;   // printed at the foot of every statement page
extern QStringList EmailAttachmentList;   // the first entry is the report file
extern QStringList ReportWarningList;
extern QStringList AboutReportLines;
extern QStringList SelectedProductList;
extern QStringList LineGraphMonthTotals;
extern QString GraphOptionsOwner;
extern int LineGraphDepth;            // percent
extern QColor LineGraphColor;

// The file of disclaimer lines in the program folder.
inline constexpr const char *DisclaimerFileName = "Disclaim.txt";

// The file `fileName` of `programDir` as it is spelt there (names are not case-sensitive); the
// given spelling when there is none.
QString programFilePath(const QString &programDir, const QString &fileName);
// The disclaimer file in `programDir` as it is spelt there (names are not case-sensitive); the
// usual spelling when there is none.
QString disclaimerPath(const QString &programDir);
// The lines of the disclaimer file; empty when there is none.
QStringList readDisclaimer(const QString &programDir);
// Writes `lines` as the disclaimer file, whole. Throws std::runtime_error with the file's error.
void writeDisclaimer(const QString &programDir, const QStringList &lines);
// The two lines offered while no disclaimer file exists.
QStringList defaultDisclaimer();

// The private work folder of the user configuration's [Directories] Private; when that is empty,
// the user's own data folder of the program (made when missing), never the root of a drive.
QString privateFolderSetting(const QString &stored, const QString &programDir);
// The user's own data folder of the program.
QString userDataFolder();

// The name of a month, 1 to 12; "Error" for any other number.
QString MonthName(int month);

// Fills the shared state as a new Report Center does (`privateDir` as the configuration holds it),
// and empties it again.
void initialiseGlobals(const QString &programDir, const QString &privateDir);
void clearGlobals();

} // namespace reportcenter
