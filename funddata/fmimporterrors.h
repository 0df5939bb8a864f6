#pragma once

// What went wrong in an import run: the file rows of IMPLOG with the error rows under them, so
// that the user reads which records stayed pending and why. Shown by the download manager after
// a run that logged errors.

#include <QDialog>
#include <QList>

#include "funddata/importengine.h"

class QTableWidget;

namespace funddata {

class TfmImportErrors : public QDialog
{
    Q_OBJECT
public:
    explicit TfmImportErrors(const QList<ImportLogRow> &rows, QWidget *parent = nullptr);

    QTableWidget *Grid = nullptr;
};

} // namespace funddata
