#pragma once

// What the policy and the fixed annuity commission report windows share: the criteria (the
// commission date, commission or override, the age range, the companies, the agent and Include
// All), the run's buttons, and the rule that View and Print wait for a Process that found rows
// and go dark again when a criterion changes (Include All excepted: it only thins the next run).

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include "platform/report/printjob.h"

class AppContext;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace db {
class Database;
}

// A titled group of radio buttons whose choice is an item index, as a radio group has.
struct RadioGroup
{
    QGroupBox *box = nullptr;
    QButtonGroup *buttons = nullptr;
    QList<QRadioButton *> items;

    int itemIndex() const;
    void setItemIndex(int index);
    // The chosen item's caption without its first "&" and without blanks at its ends.
    QString itemText() const;
};
// A group titled `title` with one radio button per caption, `checked` chosen.
RadioGroup makeRadioGroup(QWidget *parent, const QString &title, const QStringList &captions, int checked);

struct CommissionWindowTexts
{
    QString title;
    QString allCaption;         // "All" or "A&ll"
    QString includeAllCaption;  // "Include All" or "I&nclude All"
    QString includeAllHint;
    bool helpButton = true;
};

class CommissionReportWindow : public QDialog
{
    Q_OBJECT
public:
    CommissionReportWindow(AppContext &ctx, const CommissionWindowTexts &texts, const QString &workTable,
                           QWidget *parent = nullptr);
    ~CommissionReportWindow() override;

    QDateEdit *CommissionDateEdit = nullptr;
    RadioGroup ReportType;            // " Commission", " Override"
    RadioGroup YearRange;             // " First &Year", " Rene&wal", " &All"
    QListWidget *CompanyList = nullptr;
    QPushButton *AllBtn = nullptr;
    QComboBox *AgentList = nullptr;
    QCheckBox *IncludeAll = nullptr;
    QPushButton *ProcessBtn = nullptr;
    QPushButton *ViewBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *PrinterSelectBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    // Where View and Print send their pages; Print asks first through the kit's setup dialog
    // unless a test turns it off.
    report::PrintOptions ReportOutput;
    // The last job printed (its pages stay readable), for whoever checks what came out.
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    // The commission date as it was when Process was pressed.
    int CommissionYear = 0;
    int CommissionMonth = 0;
    int CommissionDay = 0;

    QStringList selectedCompanies() const;
    db::Database &clientData() const { return m_db; }
    void AllBtnClick();
    void LoadAgents();
    void LoadCompanies();

protected:
    AppContext &m_ctx;
    db::Database &m_db;
    std::unique_ptr<report::PrintJob> m_lastJob;
    // The left column of criteria, for a window's own groups.
    QBoxLayout *criteriaColumn() const { return m_criteria; }
    // A criterion changed: View and Print wait for the next Process.
    void criteriaChanged();
    void setResultReady(bool ready);
    void takeCommissionDate();
    QDate commissionDate() const;
    // The work table of the run, dropped when the window closes.
    QString m_workTable;
    virtual void ProcessBtnClick() = 0;
    virtual void ViewBtnClick() = 0;
    virtual void PrintBtnClick() = 0;
    void done(int result) override;

private:
    QBoxLayout *m_criteria = nullptr;
    void PrinterSelectBtnClick();
    void FormClose();
};
