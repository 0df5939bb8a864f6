#pragma once

// The table dialog: how many rows and columns the new table has.

#include <QDialog>

class QSpinBox;

namespace wp {

class TableDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TableDialog(QWidget *parent = nullptr);
    int rows() const;
    int columns() const;

private:
    QSpinBox *m_rows;
    QSpinBox *m_columns;
};

} // namespace wp
