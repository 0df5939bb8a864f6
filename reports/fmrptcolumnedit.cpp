/*
 * Edits one row of a report's column definitions, which the caller has already put into insert or
 * edit. The constructor copies the row into the controls, Save writes the controls back and posts,
 * and Cancel takes the row out of its edit state. Nothing typed reaches the table before Save. The
 * alignment helpers translate between the stored letters and the button ids 0 to 2, so both
 * directions rest on one order.
 */
#include "reports/fmrptcolumnedit.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

namespace {
// The index is the button id given out by alignmentGroup: 0 is L, 1 is C, 2 is R. Reordering
// either side alone would store the wrong letter.
const char *const kLetters[] = {"L", "C", "R"};
} // namespace

// The table is held by reference and must outlive the dialog. Its current row is read here, so for
// a new column the caller sets the proposed column number before constructing.
TfmRptColumnEdit::TfmRptColumnEdit(db::Table &columns, const QString &reportId, int tag, QWidget *parent)
    : QDialog(parent), Tag(tag), m_columns(columns), m_reportId(reportId)
{
    setWindowTitle(QStringLiteral("Report Column - ") + (tag == 0 ? QStringLiteral("Add") : QStringLiteral("Edit")));
    auto *layout = new QVBoxLayout(this);
    auto *numbers = new QFormLayout;
    ColumnNoEdit = new QSpinBox(this);
    ColumnNoEdit->setRange(1, 64);
    WidthEdit = new QSpinBox(this);
    WidthEdit->setRange(1, 64);
    numbers->addRow(QStringLiteral("Column &#"), ColumnNoEdit);
    numbers->addRow(QStringLiteral("&Width"), WidthEdit);
    layout->addLayout(numbers);

    // Builds one text box with its alignment buttons and hands both back through the reference
    // parameters, so the members are null until their call has run.
    const auto textGroup = [&](const QString &title, QLineEdit *&edit, QButtonGroup *&group, int maxLength) {
        auto *box = new QGroupBox(title, this);
        auto *boxLayout = new QVBoxLayout(box);
        edit = new QLineEdit(box);
        edit->setMaxLength(maxLength);
        boxLayout->addWidget(edit);
        // Needs the box's layout to exist already, because alignmentGroup appends to it.
        group = alignmentGroup(QStringLiteral("Alignment"), box);
        layout->addWidget(box);
    };
    textGroup(QStringLiteral("Heading 1"), Heading1Edit, Alignment1, 64);
    textGroup(QStringLiteral("Heading 2"), Heading2Edit, Alignment2, 64);
    textGroup(QStringLiteral("Data - Format"), FormatEdit, DataAlignment, 32);

    // Cancel first drops the row in edit: it is not simply the dialog's reject.
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel")}});
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmRptColumnEdit::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmRptColumnEdit::CancelBtnClick);

    ColumnNoEdit->setValue(columns.field(REPORT1::ColumnNo).asInteger());
    // An empty or zero width, as a new row may have, is shown as 1, the lowest width the box
    // accepts.
    WidthEdit->setValue(std::max(1, columns.field(REPORT1::ColumnWidth).asInteger()));
    Heading1Edit->setText(columns.field(REPORT1::ColumnTitle1).asString());
    Heading2Edit->setText(columns.field(REPORT1::ColumnTitle2).asString());
    FormatEdit->setText(columns.field(REPORT1::FormatData).asString());
    selectAlignment(Alignment1, columns.field(REPORT1::Justification1).asString());
    selectAlignment(Alignment2, columns.field(REPORT1::Justification2).asString());
    selectAlignment(DataAlignment, columns.field(REPORT1::JustifyData).asString());
}

// The button group is owned by the inner group box, so it goes when the dialog's widgets go.
QButtonGroup *TfmRptColumnEdit::alignmentGroup(const QString &title, QWidget *box)
{
    auto *radios = new QGroupBox(title, box);
    auto *radiosLayout = new QHBoxLayout(radios);
    auto *group = new QButtonGroup(radios);
    const char *const captions[] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(captions[i]), radios);
        radiosLayout->addWidget(b);
        group->addButton(b, i);
    }
    box->layout()->addWidget(radios);
    return group;
}

// Case does not matter: "c" matches the second letter and presses button 1, Center.
void TfmRptColumnEdit::selectAlignment(QButtonGroup *group, const QString &letter)
{
    for (int i = 0; i < 3; ++i)
        if (letter.compare(QLatin1String(kLetters[i]), Qt::CaseInsensitive) == 0) {
            group->button(i)->setChecked(true);
            return;
        }
    // No letter of the three: no button down.
    group->setExclusive(false);
    // An exclusive group does not let its pressed button be released, so exclusivity is off during
    // this loop and back on afterwards.
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

QString TfmRptColumnEdit::alignmentLetter(const QButtonGroup *group)
{
    const int id = group->checkedId();
    // checkedId gives -1 when no button is down, which becomes an empty string here.
    return id >= 0 && id < 3 ? QString::fromLatin1(kLetters[id]) : QString();
}

// Closes the dialog only after a successful post. When the post is refused, the row stays in edit
// and a second Save writes all the fields again.
void TfmRptColumnEdit::SaveBtnClick()
{
    try {
        // The report id comes from the caller, not from a control; it ties a new column to its
        // definition.
        m_columns.field(REPORT1::ReportID).setString(m_reportId);
        m_columns.field(REPORT1::ColumnNo).setInteger(ColumnNoEdit->value());
        m_columns.field(REPORT1::ColumnWidth).setInteger(WidthEdit->value());
        m_columns.field(REPORT1::ColumnTitle1).setString(Heading1Edit->text());
        m_columns.field(REPORT1::ColumnTitle2).setString(Heading2Edit->text());
        m_columns.field(REPORT1::FormatData).setString(FormatEdit->text());
        // A group with no button down leaves its letter as it was.
        const struct { QButtonGroup *group; const char *field; } letters[] = {
            {Alignment1, "Justification1"}, {Alignment2, "Justification2"}, {DataAlignment, "JustifyData"}};
        for (const auto &l : letters)
            if (l.group->checkedId() >= 0)
                m_columns.field(QString::fromLatin1(l.field)).setString(alignmentLetter(l.group));
        m_columns.post();
        accept();
    } catch (const db::Error &e) {
        // The column stays in the dialog so that it can be put right.
        ui::showError(e.message(), this);
    }
}

void TfmRptColumnEdit::CancelBtnClick()
{
    // Escape does not pass through here, so the caller also cancels a row still in edit once the
    // dialog has ended.
    if (m_columns.isEditing())
        m_columns.cancel();
    reject();
}
