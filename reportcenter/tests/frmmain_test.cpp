// The Report Center window: its lists and menus open one window per report, its shared state
// lives exactly as long as it does, and Report Setup edits the disclaimer file.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "reportcenter/frmabout.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmrsetup.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

using namespace reportcenter;

namespace {

// A program folder and a user configuration file, without a main window.
struct Workstation
{
    Workstation()
    {
        // The folder must exist before a test writes Disclaim.txt into it, whether directly or
        // through Report Setup.
        QDir().mkpath(dir.file("program"));
        ctx = std::make_unique<AppContext>(dir.file("program"));
        ctx->UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
    }
    QString program() const { return dir.file("program"); }

    // Declared before ctx so that it is destroyed after it: the folder and PELKW.INI outlive the
    // context that uses them.
    testsupport::TempDir dir;
    std::unique_ptr<AppContext> ctx;
};

// A report window that notes what it found of the Report Center's state when it closed.
class FakeReport : public QWidget
{
public:
    // Qt::Window keeps it a top-level window although it has an owner. Without the flag it would
    // be embedded in the Report Center as a child widget.
    explicit FakeReport(QWidget *owner) : QWidget(owner, Qt::Window) {}
    // These notes are static because the window may already be deleted when a test reads them.
    // They carry over between tests, so a test that relies on them resets them first.
    static inline int made = 0;
    static inline QStringList disclaimerAtClose;
    static inline bool reportCenterAtClose = false;

protected:
    // Copies the shared state at the moment of closing, which lets a test tell whether the reports
    // closed before or after the Report Center emptied it.
    void closeEvent(QCloseEvent *event) override
    {
        disclaimerAtClose = DisclaimerLines;
        reportCenterAtClose = frmMain != nullptr;
        QWidget::closeEvent(event);
    }
};

// Counts the windows it makes, so a test can tell a report opened anew from one brought to the
// front.
ReportOpener fakeOpener()
{
    return [](TfrmMain &rc) -> QWidget * {
        ++FakeReport::made;
        return new FakeReport(&rc);
    };
}

// Runs the event loop for at most 200 rounds, each limited to about 10 ms, so a condition that is
// not met ends in a failed test and not in a hang. Windows deleted on close need this, as their
// deletion waits in the event queue. The condition is tested once more at the end, so the last
// round counts too.
bool waitUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Gives the first item whose whole caption matches, or null if there is none, since value(0) on an
// empty list returns a null pointer.
QListWidgetItem *itemCaptioned(QListWidget *list, const QString &caption)
{
    const auto found = list->findItems(caption, Qt::MatchExactly);
    return found.value(0);
}

// sendEvent() delivers the key straight to the widget and returns once it is handled. The widget
// needs no keyboard focus, and results can be checked on the next line.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(ReportCenterTexts, IraTypesAndMonthNames)
{
    const struct
    {
        const char *code;
        const char *name;
    } ira[] = {{"L", "529 Plan"},       {"", ""},          {"0", "Not An IRA"}, {"I", "Severence Benefit"},
               {"B", "TSA - 403(b)"},  {"M", "error"},    {"Z", "error"},      {"10", "error"}};
    for (const auto &c : ira) {
        SCOPED_TRACE(c.code);
        // An empty code gives an empty name, while an unknown one gives "error" in small letters.
        // MonthName() below writes "Error" with a capital for months outside 1 to 12.
        EXPECT_EQ(TfrmMain::IraTypeText(QString::fromLatin1(c.code)), QString::fromLatin1(c.name));
    }
    const struct
    {
        int month;
        const char *name;
    } months[] = {{1, "January"}, {9, "September"}, {12, "December"}, {0, "Error"}, {13, "Error"}, {-1, "Error"}};
    for (const auto &c : months) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(MonthName(c.month), QString::fromLatin1(c.name));
    }
}

TEST(ReportCenterTexts, HintsJoinTheirPiecesWithLineFeedCarriageReturn)
{
    EXPECT_EQ(TfrmMain::lstRptsInfoTip(0), "Year To Date Report:\n\rProvides information \n\ron a particular client's "
                                           "investments \n\ras well as investment history");
    // Nothing more than the caption and the break for these two.
    EXPECT_EQ(TfrmMain::lstRptsInfoTip(5), "Transaction Blotter:\n\r");
    EXPECT_EQ(TfrmMain::lstRptsInfoTip(12), "About:\n\r");
    EXPECT_EQ(TfrmMain::lstRptsInfoTip(13), "Report Setup:\n\rModify disclaimer");
    EXPECT_EQ(TfrmMain::lstComplianceInfoTip(0),
              "Broker's Book:\n\rA list of all trades in date order\n\rper client across all securities");
    // This hint ends at the colon, without the line break that the two bare captions above carry.
    EXPECT_EQ(TfrmMain::lstComplianceInfoTip(3), "Check Receipts and Disbursements:");
    EXPECT_EQ(TfrmMain::lstComplianceInfoTip(4), "Email Setup:\n\rSelect / Change your email settings");
}

TEST(ReportCenterWindow, ListsAndMenusHoldEveryReportAndUnbuiltOnesSaySo)
{
    Workstation w;
    TfrmMain rc(*w.ctx);
    EXPECT_EQ(rc.windowTitle(), "Report Center");
    EXPECT_EQ(rc.PageControl1->tabText(0), "Standard Reports");
    EXPECT_EQ(rc.PageControl1->tabText(1), "Compliance Reports");
    // Other code here addresses rows by number, such as 12 for About and 13 for Report Setup, so
    // an item inserted before them shifts what those numbers mean.
    ASSERT_EQ(rc.lstRpts->count(), 14);
    ASSERT_EQ(rc.lstCompliance->count(), 5);
    EXPECT_EQ(rc.lstRpts->item(4)->text(), "Tax Qualification Update");
    EXPECT_EQ(rc.lstCompliance->item(3)->text(), "Check Receipts and Disbursements");

    QStringList reports;
    for (QAction *a : rc.Reports1->actions())
        reports << a->text();
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces. The texts are compared with their & mnemonics, and a separator
    // would appear as an empty entry.
    EXPECT_EQ(reports, (QStringList{"&Year To Date Report", "&Asset Allocation", "&Portfolio Performance",
                                    "&Variable Annuity Update", "T&ransaction Blotter", "&Tax Qualification Report",
                                    "Variable &Life Update", "&Client Lists", "A&sset Reports", "&Insurance Reports",
                                    "&Combined Asset Allocation", "&Fund Comparison", "Portfolio &Summary",
                                    "Compliance Reports"}));
    QStringList compliance;
    for (QAction *a : rc.ComplianceReports1->actions())
        compliance << a->text();
    EXPECT_EQ(compliance, (QStringList{"Trade B&lotter", "&Brokers Book", "Cros&s Posting Report",
                                       "&Check Receipts and Disbursements Blotter"}));
    EXPECT_EQ(rc.Exit1->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));

    // A report without its window: the item is disabled and its hint says why; so is its icon.
    rc.setReportOpener(ReportId::AssetAllocation, {});
    EXPECT_FALSE(rc.AssetAllocation1->isEnabled());
    EXPECT_EQ(rc.AssetAllocation1->toolTip(), "Not available in this version of the program");
    QListWidgetItem *icon = itemCaptioned(rc.lstRpts, "Asset Allocation");
    EXPECT_FALSE(icon->flags() & Qt::ItemIsEnabled);
    // endsWith() is used because the icon keeps its own hint in front of the notice, while the
    // menu item's tool tip is the notice alone.
    EXPECT_TRUE(icon->toolTip().endsWith("Not available in this version of the program"));
    rc.setReportOpener(ReportId::AssetAllocation, fakeOpener());
    EXPECT_TRUE(rc.AssetAllocation1->isEnabled());
    EXPECT_TRUE(icon->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(icon->toolTip().contains("Not available"));
}

TEST(ReportCenterWindow, AReportOpensOnceAndItsItemIsDisabledWhileItIsOpen)
{
    Workstation w;
    auto *rc = new TfrmMain(*w.ctx);
    // The window deletes itself after closing, which is why it is made with new and not deleted by
    // the test.
    rc->setAttribute(Qt::WA_DeleteOnClose);
    rc->show();
    rc->setReportOpener(ReportId::BrokersBook, fakeOpener());
    FakeReport::made = 0;

    // No selection: a double click opens nothing.
    rc->lstRptsDblClick();
    rc->lstComplianceDblClick();
    EXPECT_EQ(FakeReport::made, 0);

    // Enter in the compliance list opens the item selected there.
    rc->PageControl1->setCurrentIndex(1);
    rc->lstCompliance->setCurrentItem(itemCaptioned(rc->lstCompliance, "Broker's Book"));
    pressEnter(rc->lstCompliance);
    ASSERT_EQ(FakeReport::made, 1);
    QPointer<QWidget> first = rc->reportWindow(ReportId::BrokersBook);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->parent(), rc);
    EXPECT_FALSE(rc->BrokersBook1->isEnabled());
    // No override cursor may remain after opening, or the whole application would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Opened again, from the menu handler and from the list: the same window comes to the front.
    rc->BrokersBook1Click();
    pressEnter(rc->lstCompliance);
    EXPECT_EQ(FakeReport::made, 1);
    EXPECT_EQ(rc->reportWindow(ReportId::BrokersBook), first.data());

    first->close();
    // The window is deleted some time after close(), so the test waits for that before it expects
    // the menu item to be enabled again. FakeReport does not ask for deletion itself; the Report
    // Center arranges it.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    EXPECT_TRUE(rc->BrokersBook1->isEnabled());
    rc->BrokersBook1->trigger();
    EXPECT_EQ(FakeReport::made, 2);
    EXPECT_NE(rc->reportWindow(ReportId::BrokersBook), nullptr);
    // Closes the Report Center while the second report is still open.
    rc->close();
}

TEST(ReportCenterWindow, ClosingClosesItsReportsFirstAndThenEmptiesTheSharedState)
{
    Workstation w;
    // The file must be there before the window is made, because the constructor reads it:
    // DisclaimerLines is checked before show().
    QFile file(w.dir.file("program/Disclaim.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Line one\r\nLine two\r\n");
    file.close();

    auto *rc = new TfrmMain(*w.ctx);
    rc->setAttribute(Qt::WA_DeleteOnClose);
    // The guarded pointers turn null when their windows are deleted, so they can be tested where
    // plain pointers would dangle.
    QPointer<TfrmMain> guard(rc);
    EXPECT_EQ(frmMain, rc);
    EXPECT_EQ(DisclaimerLines, (QStringList{"Line one", "Line two"}));
    EXPECT_EQ(ReportProgramDir, w.program());
    rc->setReportOpener(ReportId::YTDReport, fakeOpener());
    rc->setReportOpener(ReportId::TradeBlotter, fakeOpener());
    rc->show();
    rc->YTDReport1Click();
    rc->TradeBlotter1Click();
    QPointer<QWidget> ytd = rc->reportWindow(ReportId::YTDReport);
    QPointer<QWidget> trades = rc->reportWindow(ReportId::TradeBlotter);
    ASSERT_TRUE(ytd && trades);

    // Cleared so that the values checked below can come only from the closing that follows.
    FakeReport::disclaimerAtClose.clear();
    FakeReport::reportCenterAtClose = false;
    rc->Exit1->trigger();
    // Both outcomes are accepted here: the report may already be deleted, or hidden and still
    // waiting for its deletion.
    EXPECT_FALSE(ytd && ytd->isVisible());
    EXPECT_FALSE(trades && trades->isVisible());
    // The reports closed while the state they share was still there.
    EXPECT_EQ(FakeReport::disclaimerAtClose, (QStringList{"Line one", "Line two"}));
    EXPECT_TRUE(FakeReport::reportCenterAtClose);
    // The shared state is already empty when trigger() returns, before the test waits for the
    // windows to be deleted. It is tied to closing and not to the later deletion.
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_TRUE(DisclaimerLines.isEmpty());
    EXPECT_TRUE(ReportProgramDir.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return guard.isNull() && ytd.isNull() && trades.isNull(); }));
}

TEST(ReportCenterWindow, AnEmptyPrivateFolderMeansTheUsersOwnDataFolder)
{
    Workstation w;
    {
        TfrmMain rc(*w.ctx);
        EXPECT_EQ(ReportPrivateDir, userDataFolder());
        EXPECT_TRUE(ReportPrivateDir.startsWith(QDir::homePath()));
        EXPECT_TRUE(QFileInfo(ReportPrivateDir).isDir());
        EXPECT_EQ(GraphWorkDir, ReportPrivateDir);
    }
    // The folder is read when a Report Center is constructed, so the setting is written between
    // the two.
    w.ctx->UserIni->writeString("Directories", "Private", w.dir.file("private"));
    TfrmMain rc(*w.ctx);
    EXPECT_EQ(ReportPrivateDir, w.dir.file("private"));
    EXPECT_EQ(GraphWorkDir, w.dir.file("private"));
}

TEST(ReportSetup, OffersTheDefaultLinesAndSavesTheMemoAsTheNewDisclaimer)
{
    Workstation w;
    {
        TfrmMain rc(*w.ctx);
        // Without a file the shared lines stay empty. The default text is offered by the dialog
        // alone and becomes the disclaimer once it is saved.
        EXPECT_TRUE(DisclaimerLines.isEmpty());
        TfrmRSetup setup(&rc);
        EXPECT_EQ(setup.windowTitle(), "Report Setup");
        EXPECT_EQ(setup.memoLines(), defaultDisclaimer());
        // The line break at the end must not add an empty fourth line. The é shows the encoding:
        // it is the single byte E9 in Windows-1252 but would take two bytes in UTF-8.
        setup.txtDisclaimer->setPlainText("First\nSecond line\nThird é\n");
        setup.cmdSave->click();
        EXPECT_EQ(setup.result(), QDialog::Accepted);
        EXPECT_EQ(DisclaimerLines, (QStringList{"First", "Second line", "Third é"}));
        // Windows-1252, one line per text line.
        QFile file(w.dir.file("program/Disclaim.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("First\r\nSecond line\r\nThird \xE9\r\n"));
    }
    // A new Report Center reads the same lines, and the dialog shows them.
    TfrmMain rc(*w.ctx);
    EXPECT_EQ(DisclaimerLines, (QStringList{"First", "Second line", "Third é"}));
    TfrmRSetup setup(&rc);
    EXPECT_EQ(setup.memoLines(), DisclaimerLines);
    setup.txtDisclaimer->setPlainText("Changed");
    setup.cmdCancel->click();
    // Cancel leaves the shared lines as the last save set them, although the memo was edited.
    EXPECT_EQ(DisclaimerLines, (QStringList{"First", "Second line", "Third é"}));
}

TEST(ReportSetup, KeepsTheSpellingOfAnExistingFileAndReadsLinesThatNeedUnicode)
{
    Workstation w;
    // The name is in capitals on purpose. Where file names are case-sensitive, saving under the
    // usual spelling would leave two disclaimer files side by side.
    w.dir.write("program/DISCLAIM.TXT", "Old\r\n");
    TfrmMain rc(*w.ctx);
    EXPECT_EQ(DisclaimerLines, QStringList{"Old"});
    TfrmRSetup setup(&rc);
    // Windows-1252 has the euro sign but not the rupee sign, so these lines cannot be stored in
    // that encoding without loss.
    setup.txtDisclaimer->setPlainText("Price in € and ₹");
    setup.cmdSave->click();
    EXPECT_FALSE(QFile::exists(w.dir.file("program/Disclaim.txt")));
    EXPECT_EQ(readDisclaimer(w.program()), QStringList{"Price in € and ₹"});
}

TEST(ReportSetup, AFileThatCannotBeWrittenSaysSoAndChangesNothing)
{
    Workstation w;
    TfrmMain rc(*w.ctx);
    testsupport::ScriptedMessages messages;
    // The program folder is gone: the file cannot be made.
    ReportProgramDir = w.dir.file("missing/folder");
    DisclaimerLines = {"Kept"};
    TfrmRSetup setup(&rc);
    setup.show();
    setup.txtDisclaimer->setPlainText("New");
    setup.cmdSave->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(messages.lastText().contains("Disclaim.txt"));
    // The dialog stays open after the failure, so the user's text is not lost. The shared lines
    // keep their old value because they must match what is in the file.
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(DisclaimerLines, QStringList{"Kept"});
}

TEST(ReportCenterWindow, ViewItemsSwitchBothListsAndTheDialogsOpenFromTheList)
{
    Workstation w;
    TfrmMain rc(*w.ctx);
    EXPECT_TRUE(rc.LargeIcons1->isChecked());
    EXPECT_EQ(rc.lstRpts->viewMode(), QListView::IconMode);
    rc.List1->trigger();
    EXPECT_TRUE(rc.List1->isChecked());
    // The view items exclude one another, so choosing one unchecks the one before.
    EXPECT_FALSE(rc.LargeIcons1->isChecked());
    for (QListWidget *list : {rc.lstRpts, rc.lstCompliance}) {
        EXPECT_EQ(list->viewMode(), QListView::ListMode);
        EXPECT_EQ(list->flow(), QListView::TopToBottom);
    }
    rc.SmallIcons1->trigger();
    EXPECT_TRUE(rc.SmallIcons1->isChecked());
    // Small icons run from left to right and the plain list from top to bottom, so the flow tells
    // these two views apart.
    EXPECT_EQ(rc.lstCompliance->flow(), QListView::LeftToRight);

    // "About" and "Report Setup" in the list open their dialogs.
    QString aboutCaption;
    // Registered before the item is opened, because the dialog is modal and lstRptsDblClick()
    // returns only after it closes. The caption is copied out, as the box may be gone by then.
    testsupport::whenModal<TAboutBox>([&](TAboutBox *box) {
        aboutCaption = box->windowTitle();
        box->accept();
    });
    rc.lstRpts->setCurrentItem(rc.lstRpts->item(12));
    rc.lstRptsDblClick();
    EXPECT_EQ(aboutCaption, "About");
    QStringList memo;
    testsupport::whenModal<TfrmRSetup>([&](TfrmRSetup *setup) {
        memo = setup->memoLines();
        setup->cmdCancel->click();
    });
    rc.lstRpts->setCurrentItem(rc.lstRpts->item(13));
    // Enter opens the selected item just as the double click does, here for a dialog and not a
    // report window.
    pressEnter(rc.lstRpts);
    // This program folder has no disclaimer file, so the memo shows the default lines.
    EXPECT_EQ(memo, defaultDisclaimer());
}
