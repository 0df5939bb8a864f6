#pragma once

// "Client List": a list of the persons of LCLIENT (clients and dependents) picked by simple
// conditions on a few columns and by tags, sorted on chosen columns, printed in one of the two
// layouts of the report project CReport.rav in the program folder ("ClientList", a simple list,
// or "QuadReport", four persons to a page). The project reads the rows through the connection
// "QuorvinClientConnection", which hands it every column of LCLIENT.
//
// Column names reach the SQL text only from the fixed lists below, and values only as bound
// parameters: the conditions and sort fields kept between runs are read back through the same
// lists, and a kept line naming anything else is dropped.

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "platform/report/printjob.h"
#include "reportcenter/reportprojects.h"

class AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace db {
class DataSet;
class Query;
} // namespace db
namespace ui {
class FormStorage;
}

namespace reportcenter {

// The columns a list can be sorted on, and those a condition can test (each sorted).
const QStringList &clientListSortFields();
const QStringList &clientListWhereFields();
// The operator names of a condition: "Equals", "Greater Than", "Less Than".
const QStringList &clientListOperators();
// The sign of an operator name ("=", ">", "<"); empty for any other text.
QString GetOperator(const QString &name);

struct ClientListCondition
{
    QString field;   // one of clientListWhereFields()
    QString sign;    // "=", ">" or "<"
    QString value;   // as typed
    bool operator==(const ClientListCondition &) const = default;
};

// How a condition is shown and kept: the field, the sign and the value in double quotes
// (City = "Dayton").
QString conditionText(const ClientListCondition &condition);
// A kept condition line read back: the field is the text before the first blank, the sign the
// next word, the value what lies between the first and the last double quote. Nothing when the
// field or the sign is not one of the lists, or the line has no quoted value.
std::optional<ClientListCondition> conditionFromText(const QString &line);
// A kept sort field read back; nothing unless it is one of the sort list.
std::optional<QString> sortFieldFromText(const QString &line);

struct ClientListSql
{
    QString sql;
    QVariantMap params;   // one bound value per condition
};

// The client query: every LCLIENT column of the rows meeting all the conditions (each value bound
// and compared as text), in the order of the sort fields, each in the chosen direction; without
// sort fields, in the table's natural order. Throws std::invalid_argument for a field or sign that
// is not one of the lists.
ClientListSql BuildMainQuery(const QList<ClientListCondition> &conditions, const QStringList &sortFields,
                             bool descending);

// Whether a person with tag list `tag` goes on the list: every tag of `include` is among the
// person's (when there are any to include), and not every tag of `exclude` is (when there are any
// to exclude). Tags are compared whole, ignoring letter case.
bool clientPassesTags(const QString &include, const QString &exclude, const QString &tag);

class TfrmCList : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCList(AppContext &ctx, QWidget *owner = nullptr);
    ~TfrmCList() override;

    // "Sort By"
    QListWidget *lstSortOpts = nullptr;
    QListWidget *lstSortStrings = nullptr;
    QToolButton *cmdAddSort = nullptr;
    QToolButton *SpeedButton1 = nullptr;   // removes a sort field
    QComboBox *cboSortOrder = nullptr;
    // "Select Clients Where"
    QListWidget *lstWhereOpts = nullptr;
    QComboBox *cboQueryOpts = nullptr;
    QLineEdit *txtClause = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // adds a condition
    QToolButton *SpeedButton3 = nullptr;   // removes a condition
    QListWidget *lstWhereStrings = nullptr;
    // "Tags"
    QLineEdit *txtInclude = nullptr;
    QLineEdit *txtExclude = nullptr;
    // "Style"
    QRadioButton *chkSimpleList = nullptr;
    QRadioButton *chkQuadrant = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;

    // Where "&Print / Preview" sends the report; the report setup asks first unless a caller (a
    // test) decides.
    report::PrintOptions ReportOutput;
    // The last report printed (its pages stay readable).
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }
    // The project's report the style has chosen.
    QString selectedReport() const { return m_project.selected(); }

    void cmdAddSortClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void cmdPrintClick();

    bool SortExists(const QString &field) const;
    // The chosen conditions and sort fields, in list order.
    QList<ClientListCondition> conditions() const;
    QStringList sortFields() const;
    // Opens the client query of the chosen conditions and sort fields.
    void BuildMainQuery();
    db::Query &clientQuery() const { return *m_clientQuery; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<db::Query> m_clientQuery;
    ReportProject m_project {ClientListProjectFile};
    std::unique_ptr<report::PrintJob> m_lastJob;
    ui::FormStorage *m_storage = nullptr;
    bool m_projectTried = false;

    // Reads CReport.rav afresh and selects the report of the style.
    void loadProject();
    void restoreLists();
    void saveLists();
};

} // namespace reportcenter
