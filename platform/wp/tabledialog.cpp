/*
 * Asks for the size of a new table with two spin boxes, whose values rows() and columns() read
 * live, so the dialog must still exist when they are called.
 */
#include "platform/wp/tabledialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

namespace wp {

TableDialog::TableDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Insert Table"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_rows = new QSpinBox(this);
    m_rows->setObjectName(QStringLiteral("rows"));
    // The spin boxes clamp typed input to their ranges, so callers get 1 to 500 rows and 1 to 63
    // columns, never zero.
    m_rows->setRange(1, 500);
    m_rows->setValue(2);
    m_columns = new QSpinBox(this);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setRange(1, 63);
    m_columns->setValue(2);
    form->addRow(tr("&Rows:"), m_rows);
    form->addRow(tr("&Columns:"), m_columns);
    layout->addLayout(form);
    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);
}

int TableDialog::rows() const
{
    return m_rows->value();
}

int TableDialog::columns() const
{
    return m_columns->value();
}

} // namespace wp
