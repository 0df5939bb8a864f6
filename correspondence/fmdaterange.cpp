/*
 * Takes two dates through a pair of identical entries, both starting at today, so an untouched
 * dialog gives a range of one day. Nothing is checked while typing; the order is settled when the
 * caller asks for the range.
 */
#include "correspondence/fmdaterange.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"

namespace {

QDateEdit *dateEntry(QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    e->setCalendarPopup(true);
    // Set explicitly, since the calendar otherwise follows the locale.
    e->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);
    e->setDate(os::today());
    return e;
}

} // namespace

TfmDateRange::TfmDateRange(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDateRange"));
    setWindowTitle(QStringLiteral("Date Range"));
    FromDate = dateEntry(this);
    ThruDate = dateEntry(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&From"), FromDate);
    form->addRow(QStringLiteral("&Thru"), ThruDate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(fontMetrics().averageCharWidth() * 32);
}

// Computed afresh from the two fields at each call. From 10 March and Thru 1 March gives 1 March
// to 10 March, while the fields keep what was typed.
DateRange TfmDateRange::range() const
{
    return orderedRange(FromDate->date(), ThruDate->date());
}
