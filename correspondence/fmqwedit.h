#pragma once

// "Quick Write Word Processor": the agent's letter templates, named rich-text documents with
// merge fields kept in QWRITE. Creates, copies, renames, deletes, edits and exports them. The
// opener sets the merge table and the document list, shows the editor modally and rebuilds its
// own list afterwards from QWRITE or from DocumentNames().

#include <QDialog>

#include "platform/db/table.h"

class AppContext;
class NotesEditorFrame;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QTimer;

namespace db {
class Database;
}
namespace ui {
class FormStorage;
}

class TfmQWEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmQWEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmQWEdit() override;

    // The table the documents are merged with later (the client table, a mass-mailing list): opened
    // while the editor is shown, read by nothing here.
    db::Database *MergeDatabase = nullptr;
    QString MergeTableName;

    // The names the editor starts with and the one to show; without names, those of QWRITE.
    void setDocuments(const QStringList &names, int index);
    QStringList DocumentNames() const;
    QString CurrentName() const;

    db::Table DBqwrite;
    QMenuBar *MenuBar = nullptr;
    QMenu *DocumentMenu = nullptr;
    QAction *New1 = nullptr, *Delete1 = nullptr, *Copy1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
            *ChangeName1 = nullptr, *Properties1 = nullptr, *PageSetup1 = nullptr, *PrinterSetup1 = nullptr,
            *Print1 = nullptr, *Exit1 = nullptr, *Close1 = nullptr;
    QAction *NewDocButton = nullptr, *DeleteDocButton = nullptr, *PropertiesButton = nullptr;
    QComboBox *DocumentList = nullptr;   // "Current Document"
    NotesEditorFrame *Notes = nullptr;
    QTimer *QWTimer1 = nullptr;

    // ---- commands ----
    void NewDocument();
    void DeleteDocument();
    void CopyDocument();
    void SaveDocument();
    void CancelChanges();
    void ChangeName();
    void EditProperties();
    // Stores or drops the changes of the current document after asking; false when a save failed
    // (the row stays in edit).
    bool OfferToSave();
    void SelectDocument(int index);

public slots:
    // Escape and the like close the editor as its close box does (refused while changed).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    db::Table *m_mergeTable = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    int m_current = -1;
    void buildMenus();
    void updateEnabling();
    bool editing() const;
    void showCurrent();
    bool insertDocument(const QString &name, const QString *text);
    void addName(const QString &name);
    void fillFromTable();
};
