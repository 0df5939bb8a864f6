/*
 * Lays out a picture, a read-only memo and an Ok button, and fills the memo once, while the dialog
 * is being built, from the list of lines handed in. The two derived windows differ in their
 * caption, their object name and the shared Report Center list they pass on. A list that changes
 * after that is not followed: a dialog built anew shows the new lines.
 */
#include "reportcenter/frmreportinfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "reportcenter/reportcenterglobals.h"

namespace reportcenter {

ReportInfoDialog::ReportInfoDialog(const QString &caption, const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->clear();
    // A line may carry its own line breaks (warnings end in one): shown as they are.
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    // The pair must go first: "a\r\nb" then gives one break, while turning single returns into
    // breaks first would make two and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(text);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(memo, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(cmdOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(foot);
    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().lineSpacing() * 16);
}

TfrmAboutReport::TfrmAboutReport(QWidget *parent)
    : ReportInfoDialog(QStringLiteral("About this report"), AboutReportLines, parent)
{
    setObjectName(QStringLiteral("frmAboutReport"));
}

TfrmWarnings::TfrmWarnings(QWidget *parent) : ReportInfoDialog(QStringLiteral("Report Warnings"), ReportWarningList, parent)
{
    setObjectName(QStringLiteral("frmWarnings"));
}

} // namespace reportcenter
