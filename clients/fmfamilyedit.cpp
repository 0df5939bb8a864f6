/*
 * Edits one row of a table that the caller owns, through controls bound to its fields. The
 * controls are built on the first show, not in the constructor, because DSfmembers and EditMode
 * are set in between. That first show then puts the table into insert or edit. Save pushes pending
 * control text into the row, posts it and accepts the dialog. The row is not cancelled here, so
 * after any other result it is still pending for the caller.
 */
#include "clients/fmfamilyedit.h"

#include <exception>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

TfmFamilyEdit::TfmFamilyEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmFamilyEdit"));
    setWindowTitle(QStringLiteral("Family Members"));
}

TfmFamilyEdit::~TfmFamilyEdit()
{
    // The bound controls are child widgets and are destroyed after this body, in the base
    // destructors. Unbinding them here means none of them still refers to the caller's table while
    // it goes down.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
}

void TfmFamilyEdit::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *p = new ui::FormPanel(DSfmembers, 2, this);
    int row = 0;
    eLastName = p->addEdit(row++, 0, {QStringLiteral("Last Name"), FMEMBERS::LastName}, ui::FormCell::spanning(2));
    eFirstName = p->newEdit({{}, FMEMBERS::FirstName});
    auto *mi = p->newEdit({{}, FMEMBERS::MI, 2, QStringLiteral(">A;_")});
    p->put(row++, 0, QStringLiteral("First Name"), {eFirstName, p->newLabel(QStringLiteral("MI")), mi},
           ui::FormCell::spanning(2));
    p->addEdit(row++, 0, {QStringLiteral("Address"), FMEMBERS::Address1}, ui::FormCell::spanning(2));
    p->addEdit(row++, 0, {{}, FMEMBERS::Address2}, ui::FormCell::spanning(2));
    auto *city = p->newEdit({{}, FMEMBERS::City});
    auto *state = p->newEdit({{}, FMEMBERS::State, 3, QStringLiteral(">AA;_")});
    // The row counter stays put here and advances with the zip code, so city and zip share a grid
    // line in columns 0 and 1. The birth date and sex further down do the same.
    p->put(row, 0, QStringLiteral("City"), {city, p->newLabel(QStringLiteral("State")), state});
    auto *zip = p->newEdit({{}, FMEMBERS::ZipCode, 6, QStringLiteral("99999;_")});
    auto *plusFour = p->newEdit({{}, FMEMBERS::PlusFour, 5, QStringLiteral("9999;_")});
    p->put(row++, 1, QStringLiteral("Zip Code"), {zip, p->newLabel(QStringLiteral("-")), plusFour}, ui::FormCell::packed());
    auto *dob = p->newDateEdit(FMEMBERS::DOB);
    auto *age = p->newLabel(QStringLiteral("0"));
    p->put(row, 0, QStringLiteral("Date of Birth"), {dob, p->newLabel(QStringLiteral("Age")), age});
    auto *sex = new ui::DBComboBox(p);
    sex->setItems({QStringLiteral("M"), QStringLiteral("F")});
    p->bound(sex, FMEMBERS::Sex);
    p->put(row++, 1, QStringLiteral("Sex"), {sex}, ui::FormCell::aligned(Qt::AlignLeft));
    p->addEdit(row++, 0, {QStringLiteral("SSN"), FMEMBERS::SSN, 12});
    p->finish(row);
    layout->addWidget(p, 1);
    // A null birth date shows age 0. If reading the field throws, the label keeps its last text,
    // since this runs inside a change signal.
    auto showAge = [this, age] {
        try {
            const db::Field f = DSfmembers->field(FMEMBERS::DOB);
            age->setText(AgeText(f.isNull() ? 0 : AgeOf(f.asDate())));
        } catch (const std::exception &) {
        }
    };
    connect(DSfmembers, &db::DataSet::fieldChanged, this, showAge);
    showAge();

    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    SaveBtn->setToolTip(QStringLiteral("Post Changes & Close"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Close"));
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        // A date still being typed counts, or is the reason the dialog stays.
        if (!ui::commitDataControls(this, DSfmembers))
            return;
        try {
            DSfmembers->post();
        } catch (const std::exception &e) {
            // The names of another member of the family: said, and the dialog stays as typed.
            ui::showError(FailureText(e), this);
            return;
        }
        // Reached only when the post went through, so an accepted result tells the caller that the
        // row is stored.
        accept();
    });
}

void TfmFamilyEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a table nothing is built and m_shown stays false, so a later show can still do the
    // work. Once it is set, showing the dialog again neither adds a second set of controls nor
    // starts another insert.
    if (m_shown || !DSfmembers)
        return;
    m_shown = true;
    build();
    ui::attachPlacement(this, QStringLiteral("FamilyMemberEditWindow"))->activate();
    try {
        // Any value other than 3 is treated as an edit of the current row. If the table refuses,
        // the error is shown and the dialog stays open.
        if (EditMode == 3)
            DSfmembers->insert();
        else
            DSfmembers->edit();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    eLastName->setFocus();
}
