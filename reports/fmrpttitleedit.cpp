/*
 * Edits the id and description of one REPORT row that the caller already holds in insert or edit
 * mode. The constructor copies the two fields into line edits, Save writes them back and posts the
 * row, and Cancel drops it. Both buttons end the dialog, so its result tells the caller whether
 * the row was kept.
 */
#include "reports/fmrpttitleedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

TfmRptTitleEdit::TfmRptTitleEdit(db::Table &heading, int tag, QWidget *parent)
    : QDialog(parent), Tag(tag), m_heading(heading)
{
    setWindowTitle(QStringLiteral("Report Title - ") + (tag == 0 ? QStringLiteral("Add") : QStringLiteral("Edit")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ReportIDEdit = new QLineEdit(this);
    // Four letters or digits, upper-cased as they are typed.
    ReportIDEdit->setInputMask(QStringLiteral(">NNNN;_"));
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setMaxLength(48);
    form->addRow(QStringLiteral("&Report ID"), ReportIDEdit);
    form->addRow(QStringLiteral("&Description"), DescriptionEdit);
    layout->addLayout(form);
    // Cancel first drops the row in edit: it is not simply the dialog's reject.
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel")}});
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmRptTitleEdit::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmRptTitleEdit::CancelBtnClick);

    ReportIDEdit->setText(heading.field(REPORT::ReportID).asString());
    DescriptionEdit->setText(heading.field(REPORT::Description).asString());
}

void TfmRptTitleEdit::SaveBtnClick()
{
    try {
        // The heading and its REPORT1 columns are committed together, so that a renamed definition
        // cannot be stored without its columns.
        db::Transaction tx(m_heading.database());
        m_heading.field(REPORT::ReportID).setString(ReportIDEdit->text().trimmed());
        m_heading.field(REPORT::Description).setString(DescriptionEdit->text());
        m_heading.post();
        const QString id = m_heading.field(REPORT::ReportID).asString();
        // An empty RenamedFrom or an unchanged id leaves REPORT1 alone. With RenamedFrom "AB01"
        // and a new id "AB02", all REPORT1 rows of AB01 get AB02.
        if (!RenamedFrom.isEmpty() && id != RenamedFrom)
            m_heading.database().execute(QStringLiteral("UPDATE REPORT1 SET ReportID = :New WHERE ReportID = :Old"),
                                         {{QStringLiteral("New"), id}, {QStringLiteral("Old"), RenamedFrom}});
        tx.commit();
        accept();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        // The row is still in edit if the post failed, but no longer if a later step did, hence
        // the check.
        if (m_heading.isEditing())
            m_heading.cancel();
        reject();
    }
}

void TfmRptTitleEdit::CancelBtnClick()
{
    if (m_heading.isEditing())
        m_heading.cancel();
    reject();
}
