/*
 * Builds a modal two-column grid of telephones and hands back the number in the current row. Rows
 * are added before the dialog is shown; OK or a double click on a cell accepts it, and the caller
 * then reads the number from the grid, which is the only place it is kept.
 */
#include "shell/core/fmclientphonelist.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TfmClientPhoneList::TfmClientPhoneList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmClientPhoneList"));
    setWindowTitle(QStringLiteral("Select Phone Number "));
    PhoneGrid = new QTableWidget(0, 2, this);
    PhoneGrid->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Phone Number")});
    PhoneGrid->verticalHeader()->hide();
    PhoneGrid->horizontalHeader()->setStretchLastSection(true);
    PhoneGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PhoneGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PhoneGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PhoneGrid, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(PhoneGrid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // Sized from the font: a character width of 8 and a line spacing of 16 give 320 by 160.
    resize(fontMetrics().averageCharWidth() * 40, fontMetrics().lineSpacing() * 10);
}

void TfmClientPhoneList::addPhone(const QString &phoneType, const QString &phoneNumber)
{
    const int row = PhoneGrid->rowCount();
    PhoneGrid->insertRow(row);
    PhoneGrid->setItem(row, 0, new QTableWidgetItem(phoneType));
    PhoneGrid->setItem(row, 1, new QTableWidgetItem(phoneNumber));
    // Only the first row sets the choice; later rows leave it where it is.
    if (row == 0)
        PhoneGrid->setCurrentCell(0, 0);
}

QString TfmClientPhoneList::PhoneNumber() const
{
    const int row = PhoneGrid->currentRow();
    // The current row is -1 in an empty grid, which can still be accepted, so the caller must
    // expect an empty number.
    return row >= 0 && PhoneGrid->item(row, 1) ? PhoneGrid->item(row, 1)->text() : QString();
}
