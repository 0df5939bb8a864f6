#pragma once

// "Send E-Mail": the program's own e-mail composer. A rich-text message with To, Cc and Bcc boxes
// (one address a line, each with the recipient picker), a subject, file attachments and the
// signature file of the e-mail settings, sent over SMTP with the account of [EmailSetup]. Beside
// the mail it builds a "note copy" (addresses, attachments, subject and body in one rich-text
// document) that its opener may keep as client notes.
//
// The opener creates it, fills the To box (and may fill the body, the attachments and show "Save
// To Notes"), shows it modally and reads SendResult, the boxes and NoteCopy() afterwards. A sent
// mail closes the window; a failed one leaves it open with the mail as typed and says why.

#include <functional>

#include <QDialog>

class AppContext;
class NotesEditorFrame;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TfmEmailSendProgress;

namespace wp {
class Editor;
}
namespace ui {
class FormStorage;
}

class TfmEmail2Cnote : public QDialog
{
    Q_OBJECT
public:
    explicit TfmEmail2Cnote(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmEmail2Cnote() override;

    enum { NotSent = 0, Sent = 1, SendFailed = 2 };
    int SendResult = NotSent;

    // How long the connection to the server may take to open.
    long ConnectTimeoutMs = 1000;

    // ---- address panel ----
    QPushButton *ToBtn = nullptr, *CcBtn = nullptr, *BccBtn = nullptr;
    QPlainTextEdit *EditTo = nullptr, *EditCc = nullptr, *EditBcc = nullptr;
    QLineEdit *EditFrom = nullptr;
    QLineEdit *EditSubject = nullptr;
    QPlainTextEdit *EditAttach = nullptr;   // one file a line; shown while it holds a line
    QPushButton *AttachCountBtn = nullptr;  // the number of attachment lines

    // ---- top buttons ----
    QPushButton *SendBtn = nullptr, *AttachBtn = nullptr, *PrintBtn = nullptr, *CancelBtn = nullptr;
    QCheckBox *SaveToNotesCheckBox = nullptr;  // hidden unless the opener shows it
    QCheckBox *PlainTextCheckBox = nullptr;

    // ---- body ----
    NotesEditorFrame *Notes = nullptr;
    wp::Editor *wpMemo = nullptr;       // the message
    wp::Editor *wpPrint = nullptr;      // the note copy (hidden)
    wp::Editor *wpSignature = nullptr;  // the signature file's text (hidden)
    QMenuBar *MenuBar = nullptr;
    QAction *SaveAs1 = nullptr, *Send1 = nullptr, *Normal1 = nullptr, *Layout1 = nullptr, *PageGap1 = nullptr,
            *ManualPageBreak1 = nullptr, *WordWrap1 = nullptr;
    QTimer *StatusTimer = nullptr;      // the status bar, every 2 seconds while active

    TfmEmailSendProgress *SendProgress = nullptr;

    // File choices; tests put their own in place of the desktop's dialogs. Attachments: the
    // files chosen (none when cancelled); save: the file, empty when cancelled.
    std::function<QStringList()> ChooseAttachments;
    std::function<QString()> ChooseSaveFile;

    // ---- commands ----
    void SendClick();
    void AttachClick();
    void PrintClick();
    void SaveAsClick();
    // The recipient picker for one of the three boxes.
    void SelectRecipients(QPlainTextEdit *box);
    // The note copy into wpPrint.
    void BuildNoteCopy();

    // The non-blank lines of a box, trimmed.
    static QStringList Lines(const QPlainTextEdit *box);
    // The note copy as the notes keep it.
    QString NoteCopy() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    struct Outgoing;
    bool send(QString *error);
    void log(const QString &line);
    void showAttachments();
    void buildMenus();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    QString m_documentFolder;
    bool m_sending = false;
};
