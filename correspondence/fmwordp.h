#pragma once

// "Word Processing": a free-standing word processor for rich-text and plain-text files (letters
// that are not templates, anything the agent types and prints), a child window of the main
// window. The editing commands are those of the notes editor; the file handling, the title, the
// changed mark in the status bar, page ranges and page numbers are this window's.

#include <functional>

#include <QWidget>

class AppContext;
class NotesEditorFrame;
class QAction;
class QMenu;
class QMenuBar;
class QSpinBox;
class QTimer;

namespace ui {
class FormStorage;
}

class TfmWordp : public QWidget
{
    Q_OBJECT
public:
    explicit TfmWordp(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmWordp() override;

    // The file dialogs: (title, filter, save) -> the chosen file, empty when cancelled. Tests put
    // their own in place of the desktop's dialog.
    std::function<QString(const QString &title, const QString &filter, bool save)> ChooseFile;

    QString FileName;         // empty: untitled
    QString DocumentFolder;   // [Directories] Document: where the file dialogs start

    NotesEditorFrame *Notes = nullptr;
    QMenuBar *MenuBar = nullptr;
    QMenu *DocumentMenu = nullptr, *EditMenu = nullptr;
    QAction *New1 = nullptr, *Open1 = nullptr, *Close1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
            *Properties1 = nullptr, *PageSetup1 = nullptr, *PrinterSetup1 = nullptr, *Print1 = nullptr,
            *PrintPageRange1 = nullptr, *PrintPageNumbers1 = nullptr, *Exit1 = nullptr, *Undo1 = nullptr,
            *Defaults1 = nullptr;
    QSpinBox *ZoomEntry = nullptr;   // "% of actual size"
    QTimer *WPTimer1 = nullptr;

    // ---- commands; false when the user stopped them or a save failed ----
    bool NewDocument();
    bool OpenDocument();
    bool SaveDocument();
    bool SaveDocumentAs();
    // "Save Changes?" when the text changed: Yes saves (asking for a name when untitled).
    bool OfferToSave();
    void PrintPageRange();
    void SetPrintPageNumbers(bool on);
    // The page panel's prefix: " Page ", or "* Page " once the text changed.
    QString PagePrefix() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    void buildMenus();
    void showPagePanel();
    void setTitle();
    bool saveTo(const QString &path);
    QString chooseFile(const QString &title, const QString &filter, bool save);
};
