#pragma once

// The two small dialogs of a statement window's status bar: "About this report" (the window's
// description) and "Report Warnings" (what the last print run found wrong). Each shows its
// Report Center list in a read-only memo beside a picture, and closes with "&Ok".

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace reportcenter {

class ReportInfoDialog : public QDialog
{
    Q_OBJECT
public:
    ReportInfoDialog(const QString &caption, const QStringList &lines, QWidget *parent);
    QPlainTextEdit *memo = nullptr;
    QPushButton *cmdOk = nullptr;
};

// Shows AboutReportLines.
class TfrmAboutReport : public ReportInfoDialog
{
    Q_OBJECT
public:
    explicit TfrmAboutReport(QWidget *parent = nullptr);
};

// Shows ReportWarningList.
class TfrmWarnings : public ReportInfoDialog
{
    Q_OBJECT
public:
    explicit TfrmWarnings(QWidget *parent = nullptr);
};

} // namespace reportcenter
