#pragma once

// The CSV import dialog: a data file with its schema and mapping files into the open mass-mailing
// list (Tag 0) or into the client file (Tag 1). The caller asks for the file first and shows the
// dialog only when its companions are there:
//
//   TfmMMImport dlg(ctx, this);
//   if (dlg.SelectImportFile()) {
//       dlg.Tag = TfmMMImport::ClientsTarget;
//       dlg.exec();                       // OK imports with progress, then reports and closes
//   }

#include <QDialog>

#include "correspondence/csvimport.h"

class AppContext;
class QLabel;
class QPushButton;

class TfmMMImport : public QDialog
{
    Q_OBJECT
public:
    enum { ListTarget = 0, ClientsTarget = 1 };

    explicit TfmMMImport(AppContext &ctx, QWidget *parent = nullptr);

    int Tag = ListTarget;
    QString TableName;      // the list of a list import
    QString FileName;       // the data file chosen by SelectImportFile

    QLabel *FromLabel = nullptr;
    QLabel *ToLabel = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // "Open Import File" in the documents folder; true when a file was chosen and its schema and
    // mapping files lie beside it (otherwise their absence is shown).
    bool SelectImportFile();

    // What the last run did (for the caller and the tests).
    ImportResult Result;

    int exec() override;

private:
    AppContext &m_ctx;
    void OKBtnClick();
    void report();
};
