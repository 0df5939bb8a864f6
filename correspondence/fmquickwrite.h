#pragma once

// "Quick Write": a letter to members of a client's household. The user picks members and a
// Quick Write document, may look at it merged with a member's data, then prints one merged
// letter per member (copies as the print dialog says) or queues one letter per member in
// LETTERQ under a batch date.
//
//   TfmQuickWrite dlg(ctx, this);
//   dlg.ClientID = clientId;
//   dlg.exec();

#include <QDialog>
#include <QPrinter>

#include "correspondence/memberlist.h"
#include "platform/db/table.h"

class AppContext;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace ui {
class FormStorage;
}
namespace wp {
class Editor;
class MemoBinding;
}

class TfmQuickWrite : public QDialog
{
    Q_OBJECT
public:
    explicit TfmQuickWrite(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmQuickWrite() override;

    int ClientID = 0;   // the household's client, set by the opener

    db::Table DBqwrite;   // QWRITE, the documents
    db::Table DBclient;   // CLIENT and DEPEND: the members' rows the letters are merged with
    db::Table DBdepend;

    QListWidget *MemberList = nullptr;       // "C&lient/Dependents"
    QListWidget *DocumentLibrary = nullptr;  // "Document &Library"
    wp::Editor *Display = nullptr;           // the chosen document, names or merged values
    QToolButton *ZoomOutBtn = nullptr, *ZoomInBtn = nullptr;
    QPushButton *PrintBtn = nullptr, *BatchBtn = nullptr, *PreviewBtn = nullptr, *DocumentsBtn = nullptr,
                *HelpBtn = nullptr, *CloseBtn = nullptr;

    // Refills the document list from QWRITE and selects `index` when there is one, else the first.
    void BuildDocumentList(int index = -1);
    bool previewOn() const { return m_preview; }

    void PrintBtnClick();
    void BatchBtnClick();
    void PreviewBtnClick();
    void DocumentsBtnClick();

    // The printer the letters go to (the print dialog's choice is kept for the next run).
    QPrinter &printer() { return m_printer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    wp::MemoBinding *m_binding = nullptr;
    ui::FormStorage *m_storage = nullptr;
    db::Table *m_source = nullptr;   // the member row the fields are read from
    QPrinter m_printer;
    bool m_preview = false;
    bool m_filled = false;
    void fill();
    // Points the merge source at the member's row; false when there is none.
    bool locateMember(const MemberKey &key);
    void memberClicked(QListWidgetItem *item);
    void documentClicked(QListWidgetItem *item);
    bool locateDocument();
    void setPreview(bool on);
    void redoMerge();
    QString selectedDocument() const;
};
