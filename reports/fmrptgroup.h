#pragma once

// "Group Reports": the members of one client (for a group client, the employer and its employees)
// listed with names, addresses, telephone and birthdate ("Name/Address", landscape) or with what a
// group insurance quote asks for ("Census", portrait, without the employer's own row), optionally
// only those carrying every one of some tags, with a count at the end.
//
//   TfmRptGroup dlg(ctx, clientScreen);
//   dlg.ClientID = 12;
//   dlg.exec();

#include <memory>

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include "platform/report/printjob.h"
#include "reports/commissionwindow.h"

class AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
}
namespace report {
class Report;
}

namespace reports {

// One member as the group reports print it.
struct GroupMember
{
    int DependentID = 0;
    QString SearchName, Address1, Address2, City, State, ZipCode, PlusFour;
    QString PreferredPhone, PreferredPhoneName, Profile, Relationship, Tag, Status, Sex, StateCode;
    QDate DOB;
};

// The client's own row and its dependents, by search name; `activeOnly` those with Status "A".
QList<GroupMember> ReadGroupMembers(db::Database &clientData, int clientId, bool activeOnly);

// The smoker code kept in StateCode: "No" (0), "Yes" (1), "???" (2, undetermined); else blank.
QString SmokerText(const QString &stateCode);

// "City ST ZIP", with "-" and the ZIP extension when there is one.
QString CityStateZip(const GroupMember &m);

enum class GroupReportType { NameAddress = 0, Census = 1 };

// Whether a member is listed: the census leaves out the group client's own row; a tag text lists
// only members whose tags include every one of its comma-separated entries.
bool GroupRowPrints(const GroupMember &m, GroupReportType type, const QString &tags);

} // namespace reports

class TfmRptGroup : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRptGroup(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmRptGroup() override;

    // Set by the caller before showing: the client whose members are listed.
    int ClientID = 0;

    RadioGroup ReportType;                 // " &Name/Address", " C&ensus"
    QLineEdit *IncludeTags = nullptr;      // "Include &Tag:", typed in capitals
    QCheckBox *ExcludeInactive1 = nullptr; // "E&xclude Inactive"
    QPushButton *PrintBtn = nullptr, *ViewBtn = nullptr, *CancelBtn = nullptr;

    // Where Print and View go first (the printer, the preview); the report setup lets the user
    // change it unless a caller (a test) turns it off.
    report::PrintOptions PrintOutput;
    report::PrintOptions ViewOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    // The group name and the count of the last report.
    QString GroupName;
    int RowCount = 0;

    void PrintBtnClick();
    void ViewBtnClick();
    void PrintReport(report::Report &r, const QList<reports::GroupMember> &members);

private:
    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastJob;
    void run(report::PrintOptions options);
};

// Opens the dialog for the client `clientId` (the client screen's "G&roup Reports...").
void ShowGroupReports(AppContext &ctx, QWidget *parent, int clientId);
