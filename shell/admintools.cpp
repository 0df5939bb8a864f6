/*
 * Connects menu items of the main window to the administration windows. Most handlers build a
 * dialog on the stack and run it modally, so it is gone when the handler returns; the table viewer
 * and the zip editor are instead created on the heap and returned to the main window.
 */
#include "shell/admintools.h"

#include <QAction>

#include "shell/fmexport.h"
#include "shell/fmlinearclientcreate.h"
#include "shell/fmmain.h"
#include "shell/fmrebuildindexes.h"
#include "shell/fmtabledefs.h"
#include "shell/fmtableview.h"
#include "shell/fmtxtypeedit.h"
#include "shell/fmzipedit.h"

void WireAdminTools(TfmMain &main)
{
    // The handlers run after this function has returned, so each keeps a copy of this pointer.
    TfmMain *m = &main;
    main.setCommand(main.DataDictionary1, [m](int) {
        TfmTableDefs dlg({&m->dbPELK, &m->dbMM}, m);
        dlg.exec();
    });
    main.setToolWindowCommand(main.TableViewer1, [m](int) -> QWidget * { return new TfmTableView(*m, m); });
    main.setCommand(main.TransactionTypes1, [m](int) {
        TfmTxTypeEdit dlg(m->dbPELK, m);
        dlg.exec();
    });
    main.setToolWindowCommand(main.ZipCodeEditor1, [m](int) -> QWidget * { return new TfmZipEdit(*m, m); });
    main.setCommand(main.ExportData1, [m](int) {
        TfmExport dlg(*m, m);
        dlg.exec();
    });
    main.setCommand(main.RebuildIndexes1, [m](int) {
        TfmRebuildIndexes dlg(m->dbPELK, m->dbMM, m);
        dlg.exec();
    });
    main.setCommand(main.CreateLinearClienTAbsTable1, [m](int) {
        TfmLinearClientCreate dlg(m->dbPELK, m->StartupIni.get(), m);
        dlg.exec();
    });
}
