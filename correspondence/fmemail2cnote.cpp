/*
 * Composes a mail in a word-processing frame and prints it, saves its body or sends it over SMTP.
 * The address and attachment boxes are plain text with one entry a line, and the code that uses
 * them reads them through the same line splitter. Printing and sending both assemble a full copy,
 * headers included, in a hidden editor, which the caller can fetch afterwards as the note text.
 * Sending runs inside the click handler while events are still processed, so one flag guards
 * against a second send and against closing. Success accepts the dialog; failure leaves the mail
 * open for another try.
 */
#include "correspondence/fmemail2cnote.h"

#include <memory>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "correspondence/fmemailsendprogress.h"
#include "correspondence/fmselectemail.h"
#include "platform/config/inifile.h"
#include "platform/net/mailfile.h"
#include "platform/net/smtp.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/editor.h"
#include "shell/core/appcontext.h"
#include "shell/core/storedpassword.h"

namespace {

const QString SettingsSection = QStringLiteral("EmailSetup");
const QString WPSection = QStringLiteral("Email");
constexpr int NoteCopyMargin = 720; // twips: half an inch on every side

// One visible line is one entry, so wrapping is off: a wrapped long address would look like two.
// Tab moves to the next field instead of entering a tab character. The height is fixed at about
// three lines of text; longer lists scroll.
QPlainTextEdit *addressBox(QWidget *parent, const QString &name, const QString &hint)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setTabChangesFocus(true);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 10);
    return box;
}

} // namespace

// The order matters further down: the frame and its editor must exist before buildMenus(), which
// reads the editor's word wrap and view mode. The user's settings may be absent, in which case the
// folder and sender stay empty.
TfmEmail2Cnote::TfmEmail2Cnote(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmEmail2Cnote"));
    setWindowTitle(QStringLiteral("Send E-Mail"));
    resize(820, 680);
    config::IniFile *ini = ctx.UserIni.get();
    if (ini)
        m_documentFolder = os::toLocalPath(ini->readString(QStringLiteral("Directories"), QStringLiteral("Document")));

    // Top buttons.
    auto *top = new QHBoxLayout;
    SendBtn = new QPushButton(QStringLiteral("&Send"), this);
    AttachBtn = new QPushButton(QStringLiteral("&Attach"), this);
    PrintBtn = new QPushButton(QStringLiteral("&Print"), this);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QPushButton *b : {SendBtn, AttachBtn, PrintBtn, CancelBtn}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in the From or
        // Subject line would then press one of them.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    SaveToNotesCheckBox = new QCheckBox(QStringLiteral("Save To Notes"), this);
    SaveToNotesCheckBox->setVisible(false);
    PlainTextCheckBox = new QCheckBox(QStringLiteral("Plain Text"), this);
    top->addSpacing(12);
    top->addWidget(SaveToNotesCheckBox);
    top->addWidget(PlainTextCheckBox);
    top->addStretch();

    // Address panel.
    auto *address = new QGridLayout;
    const QString pickHint = QStringLiteral("Double click to search");
    // Button and box are passed as references to the member pointers, so each call fills two
    // members. The click handler copies the box pointer into `target`, because the reference
    // parameter is gone when the click comes.
    auto addressRow = [&](int row, const QString &caption, const QString &name, QPushButton *&button, QPlainTextEdit *&box) {
        button = new QPushButton(caption, this);
        button->setAutoDefault(false);
        box = addressBox(this, name, pickHint);
        // The viewport, not the box, receives the mouse events of a text edit, so the double-click
        // filter has to sit there.
        box->viewport()->installEventFilter(this);
        address->addWidget(button, row, 0, Qt::AlignTop);
        address->addWidget(box, row, 1);
        connect(button, &QPushButton::clicked, this, [this, target = box] { SelectRecipients(target); });
    };
    addressRow(0, QStringLiteral("&To:"), QStringLiteral("EditTo"), ToBtn, EditTo);
    addressRow(1, QStringLiteral("Cc:"), QStringLiteral("EditCc"), CcBtn, EditCc);
    addressRow(2, QStringLiteral("&Bcc:"), QStringLiteral("EditBcc"), BccBtn, EditBcc);
    auto *fromLabel = new QLabel(QStringLiteral("&From:"), this);
    EditFrom = new QLineEdit(this);
    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    fromLabel->setBuddy(EditFrom);
    address->addWidget(fromLabel, 3, 0);
    address->addWidget(EditFrom, 3, 1);
    auto *subjectLabel = new QLabel(QStringLiteral("Subject:"), this);
    EditSubject = new QLineEdit(this);
    EditSubject->setObjectName(QStringLiteral("EditSubject"));
    subjectLabel->setBuddy(EditSubject);
    address->addWidget(subjectLabel, 4, 0);
    address->addWidget(EditSubject, 4, 1);
    EditAttach = addressBox(this, QStringLiteral("EditAttach"), QStringLiteral("One file attachment per line"));
    AttachCountBtn = new QPushButton(this);
    AttachCountBtn->setAutoDefault(false);
    AttachCountBtn->setToolTip(QStringLiteral("Attach"));
    address->addWidget(AttachCountBtn, 0, 2, Qt::AlignTop);
    // Room for a count of four digits and 16 pixels of frame.
    AttachCountBtn->setMaximumWidth(AttachCountBtn->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    address->addWidget(EditAttach, 0, 3, 3, 1, Qt::AlignTop);
    address->setColumnStretch(1, 3);
    address->setColumnStretch(3, 2);

    // Body.
    Notes = new NotesEditorFrame(this);
    Notes->Section = WPSection;
    Notes->UserIni = ini;
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->DocumentFolder = m_documentFolder;
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    // A mail has no merge fields and no row to save: the frame's own row commands go.
    for (QAction *a : {Notes->SaveWPToolButton, Notes->CancelWPToolButton, Notes->ClearWPToolButton, Notes->CloseButton,
                       Notes->MailMergeFieldItem, Notes->SaveAsItem})
        a->setVisible(false);
    wpMemo = Notes->WPRichText;
    wpMemo->setObjectName(QStringLiteral("wpMemo"));
    // Two editors that are never shown: wpPrint holds the assembled copy for printing and for
    // NoteCopy(), wpSignature the signature that send() loads.
    wpPrint = new wp::Editor(this);
    wpPrint->setObjectName(QStringLiteral("wpPrint"));
    wpPrint->hide();
    wpSignature = new wp::Editor(this);
    wpSignature->setObjectName(QStringLiteral("wpSignature"));
    wpSignature->hide();

    auto *layout = new QVBoxLayout(this);
    MenuBar = new QMenuBar(this);
    layout->setMenuBar(MenuBar);
    layout->addLayout(top);
    layout->addLayout(address);
    layout->addWidget(Notes, 1);
    buildMenus();

    connect(SendBtn, &QPushButton::clicked, this, &TfmEmail2Cnote::SendClick);
    connect(AttachBtn, &QPushButton::clicked, this, &TfmEmail2Cnote::AttachClick);
    connect(AttachCountBtn, &QPushButton::clicked, this, &TfmEmail2Cnote::AttachClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmEmail2Cnote::PrintClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditAttach, &QPlainTextEdit::textChanged, this, &TfmEmail2Cnote::showAttachments);

    StatusTimer = new QTimer(this);
    StatusTimer->setInterval(2000);
    // Refreshes the frame's state every two seconds. The timer is not started here; changeEvent()
    // runs it while this window is the active one.
    connect(StatusTimer, &QTimer::timeout, Notes, &NotesEditorFrame::tick);

    if (ini)
        EditFrom->setText(ini->readString(SettingsSection, QStringLiteral("Email")));
    ApplyWPDefaults(wpMemo, ini, WPSection);
    // Applying the defaults is not the user's typing, so the mail starts out as unchanged.
    wpMemo->setChanged(false);
    showAttachments();

    m_storage = ui::attachPlacement(this, QStringLiteral("EmailComposeWindow"));
    // The frame's view settings live in the same storage as the window's placement; done() saves
    // them again under the same test for null.
    if (m_storage) {
        m_storage->activate();
        Notes->restoreView(m_storage);
    }
}

TfmEmail2Cnote::~TfmEmail2Cnote() = default;

void TfmEmail2Cnote::buildMenus()
{
    // The slot is a template parameter so that one helper serves handlers without arguments and
    // those that take the checked state, such as Word Wrap.
    auto item = [this](QMenu *menu, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *file = MenuBar->addMenu(QStringLiteral("&File"));
    SaveAs1 = item(file, QStringLiteral("Save &As"), [this] { SaveAsClick(); });
    Send1 = item(file, QStringLiteral("&Send"), [this] { SendClick(); });

    QMenu *edit = MenuBar->addMenu(QStringLiteral("&Edit"));
    item(edit, QStringLiteral("&Cut"), [this] { wpMemo->cut(); });
    item(edit, QStringLiteral("&Copy"), [this] { wpMemo->copy(); });
    item(edit, QStringLiteral("&Paste"), [this] { wpMemo->paste(); });
    item(edit, QStringLiteral("Select &All"), [this] { wpMemo->selectAll(); });
    edit->addSeparator();
    WordWrap1 = item(edit, QStringLiteral("&Word Wrap"), [this](bool on) { wpMemo->setWordWrap(on); });
    WordWrap1->setCheckable(true);
    // The handler hangs on triggered, which setChecked does not emit, so showing the present state
    // does not set it again.
    WordWrap1->setChecked(wpMemo->wordWrap());
    item(edit, QStringLiteral("&Defaults..."), [this] { Notes->openDefaults(); });
    item(edit, QStringLiteral("&Page Setup..."), [this] { Notes->pageSetupDialog(); });

    QMenu *view = MenuBar->addMenu(QStringLiteral("&View"));
    // The group is exclusive, so checking one view mode unchecks the one before.
    auto *modes = new QActionGroup(this);
    auto mode = [&](const QString &text, wp::ViewMode m) {
        QAction *a = item(view, text, [this, m] { wpMemo->setViewMode(m); });
        a->setCheckable(true);
        a->setChecked(wpMemo->viewMode() == m);
        modes->addAction(a);
        return a;
    };
    Normal1 = mode(QStringLiteral("&Normal"), wp::ViewMode::Normal);
    Layout1 = mode(QStringLiteral("&Layout"), wp::ViewMode::Layout);
    PageGap1 = mode(QStringLiteral("&Page Gap"), wp::ViewMode::PageGap);
    ManualPageBreak1 = mode(QStringLiteral("&Manual Page Break"), wp::ViewMode::ManualPageBreak);

    QMenu *insert = MenuBar->addMenu(QStringLiteral("&Insert"));
    item(insert, QStringLiteral("Page &Break"), [this] {
        // The editor is asked first whether it may be changed; on a refusal the text stays as it
        // is.
        if (wpMemo->beginChange())
            wpMemo->insertPageBreak();
    });
    item(insert, QStringLiteral("&Date And Time..."), [this] { Notes->selectDateAndTime(); });
    item(insert, QStringLiteral("&Table"), [this] { Notes->insertTableDialog(); });
    item(insert, QStringLiteral("&Symbol..."), [this] { Notes->insertSymbolDialog(); });
    item(insert, QStringLiteral("&File..."), [this] { Notes->insertFileDialog(); });
    QMenu *picture = insert->addMenu(QStringLiteral("&Picture"));
    item(picture, QStringLiteral("&Link to file..."), [this] { Notes->insertPictureDialog(true); });
    item(picture, QStringLiteral("&Embedded in text..."), [this] { Notes->insertPictureDialog(false); });

    QMenu *format = MenuBar->addMenu(QStringLiteral("F&ormat"));
    item(format, QStringLiteral("&Font..."), [this] { Notes->fontDialog(); });
    item(format, QStringLiteral("&Paragraph..."), [this] { Notes->paragraphDialog(); });
    item(format, QStringLiteral("&Tabs..."), [this] { Notes->tabsDialog(); });
    item(format, QStringLiteral("&Bullets"), [this] { Notes->bulletsDialog(); });
    item(format, QStringLiteral("Paragraph &Borders..."), [this] { Notes->bordersDialog(); });
    item(format, QStringLiteral("Borders E&nd"), [this] {
        if (wpMemo->beginChange())
            wpMemo->endBorder();
    });

    // The editor's pop-up menu offers saving and sending too.
    Notes->PopupMenu->insertActions(Notes->PopupMenu->actions().value(0), {SaveAs1, Send1});
    // The two new actions now stand at 0 and 1, so index 2 is the entry that used to be first and
    // the line falls between them. On an empty menu value() gives null, and Qt then appends
    // instead.
    Notes->PopupMenu->insertSeparator(Notes->PopupMenu->actions().value(2));
}

void TfmEmail2Cnote::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored
    // from minimised; the focus must then stay where the user left it.
    if (event->spontaneous())
        return;
    if (!SendProgress)
        SendProgress = new TfmEmailSendProgress(this);
    // Starts in the first field still to be filled: To when it has no address, otherwise Subject,
    // as when the caller has already named the recipient.
    if (Lines(EditTo).isEmpty())
        EditTo->setFocus();
    else
        EditSubject->setFocus();
}

// Ticks once at activation so that the frame is up to date at once and not two seconds later.
// During a send the timer is left alone: SendClick stops it and decides itself whether to start it
// again.
void TfmEmail2Cnote::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !m_sending) {
        if (isActiveWindow()) {
            Notes->tick();
            StatusTimer->start();
        } else {
            StatusTimer->stop();
        }
    }
}

// Disabling Cancel is not enough during a send, because Escape and the window's close button also
// end up here while the send loop processes events. Closing then would end the dialog under a
// running send().
void TfmEmail2Cnote::done(int result)
{
    // Nothing closes the window while a send is under way.
    if (m_sending)
        return;
    StatusTimer->stop();
    if (m_storage)
        Notes->saveView(m_storage);
    // The send log goes with the window (it is the window's child).
    if (SendProgress)
        SendProgress->close();
    QDialog::done(result);
}

// Each line is trimmed and blank ones are dropped, so " a@b ", an empty line and "c@d" give two
// entries. The order and any duplicates are kept.
QStringList TfmEmail2Cnote::Lines(const QPlainTextEdit *box)
{
    QStringList out;
    for (const QString &line : box->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// Returns the copy as last built, by a print or by a send that got as far as preparing the
// content. It does not build one itself, so later typing is not in it.
QString TfmEmail2Cnote::NoteCopy() const
{
    return wpPrint->storageText();
}

void TfmEmail2Cnote::showAttachments()
{
    const int count = int(Lines(EditAttach).size());
    // Visibility goes by the raw text and the number by the real entries. A box holding only a
    // line break stays visible with a count of 0, so it does not vanish while the user is between
    // entries; once completely empty, it hides together with its button.
    const bool any = !EditAttach->toPlainText().isEmpty();
    EditAttach->setVisible(any);
    AttachCountBtn->setVisible(any);
    AttachCountBtn->setText(QString::number(count));
}

// The picker starts with the entries already in the box and its result replaces them all; Cancel
// leaves the box untouched. The box is recognised by its pointer, and one that is neither To nor
// Cc is taken as Bcc.
void TfmEmail2Cnote::SelectRecipients(QPlainTextEdit *box)
{
    const QString name = box == EditTo ? QStringLiteral("To:") : box == EditCc ? QStringLiteral("Cc:") : QStringLiteral("Bcc:");
    TfmSelectEmail picker(m_ctx, name, Lines(box), this);
    if (picker.exec() == QDialog::Accepted)
        box->setPlainText(picker.Recipients().join(QLatin1Char('\n')));
}

bool TfmEmail2Cnote::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QPlainTextEdit *box : {EditTo, EditCc, EditBcc})
            if (watched == box->viewport()) {
                SelectRecipients(box);
                // Handled here, so the box does not also select the word under the mouse.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmEmail2Cnote::AttachClick()
{
    QStringList files;
    // A function set by the caller takes the place of the file dialog. Either way an empty result
    // changes nothing.
    if (ChooseAttachments) {
        files = ChooseAttachments();
    } else {
        QFileDialog dialog(this, QStringLiteral("Select attachment(s)"), m_documentFolder, QStringLiteral("All files (*)"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    if (files.isEmpty())
        return;
    QStringList lines = EditAttach->toPlainText().split(QLatin1Char('\n'));
    // Trailing blank lines go first so that the new files follow directly: "a.pdf" with two line
    // breaks after it, plus "b.pdf", becomes two adjacent lines. This also removes the single
    // empty string that splitting an empty box yields.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    lines << files;
    // Setting the text emits textChanged, which brings showAttachments() to update the count and
    // show the box.
    EditAttach->setPlainText(lines.join(QLatin1Char('\n')));
}

// Assembles headers, body and signature in wpPrint. The signature is whatever wpSignature holds at
// this moment, which is nothing until send() has loaded one, so send() loads it before calling
// this.
void TfmEmail2Cnote::BuildNoteCopy()
{
    // Emptied first, or a second print or send would add its copy below the earlier one.
    wpPrint->loadStorageText(QString());
    wp::PageSetup page = wpPrint->pageSetup();
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = NoteCopyMargin;
    wpPrint->setPageSetup(page);

    QTextCursor cursor(wpPrint->document());
    cursor.movePosition(QTextCursor::End);
    // The header lines take the character format of the body's first paragraph, so that they match
    // the letter in font and size.
    const QTextCharFormat plain = wpMemo->document()->begin().charFormat();
    cursor.setCharFormat(plain);
    // Leaves the cursor in a new, empty paragraph with a default block format, so no indent or
    // alignment carries over. An empty text therefore gives a blank line.
    auto paragraph = [&](const QString &text) {
        cursor.insertText(text, plain);
        cursor.insertBlock(QTextBlockFormat(), plain);
    };
    paragraph(QStringLiteral("From:") + EditFrom->text());
    paragraph(QString());
    const QStringList to = Lines(EditTo);
    // A single recipient shares the line with its caption, "To: a@b"; two or more are listed below
    // "To:" one a line; with none the heading is left out.
    if (to.size() == 1) {
        paragraph(QStringLiteral("To: ") + to.first());
        paragraph(QString());
    } else if (!to.isEmpty()) {
        paragraph(QStringLiteral("To:"));
        for (const QString &line : to)
            paragraph(line);
        paragraph(QString());
    }
    const std::pair<const char *, QPlainTextEdit *> lists[] = {{"Cc:", EditCc}, {"Bcc:", EditBcc}, {"Attachments:", EditAttach}};
    for (const auto &[caption, box] : lists) {
        const QStringList lines = Lines(box);
        // An empty list leaves out its caption as well.
        if (lines.isEmpty())
            continue;
        paragraph(QString::fromLatin1(caption));
        for (const QString &line : lines)
            paragraph(line);
        paragraph(QString());
    }
    paragraph(QStringLiteral("Subject: ") + EditSubject->text());
    paragraph(QString());
    paragraph(QStringLiteral("Message:"));
    paragraph(QString());
    // Inserted as a fragment, not as text, to keep the body's formatting.
    cursor.insertFragment(QTextDocumentFragment(wpMemo->document()));
    if (!wpSignature->isEmptyText()) {
        cursor.insertBlock();
        cursor.insertFragment(QTextDocumentFragment(wpSignature->document()));
    }
    wpPrint->setChanged(false);
}

// The copy is built before the print dialog opens, so even a cancelled print refreshes NoteCopy().
// The printer object is the frame's own, so a choice made here also applies to the frame.
void TfmEmail2Cnote::PrintClick()
{
    BuildNoteCopy();
    QPrintDialog dialog(&Notes->printer(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!wpPrint->print(Notes->printer(), wp::PrintOptions{1, {}, windowTitle()}, &error))
        ui::showError(error, this);
}

// Saves only the body, without headers or signature. The extension decides the format, in either
// case: "x.txt" is written as plain text, "x.rtf" as rich text. Any other name, such as "x.doc" or
// "x", is asked about first and on Yes written as rich text under exactly that name.
void TfmEmail2Cnote::SaveAsClick()
{
    QString path;
    if (ChooseSaveFile)
        path = ChooseSaveFile();
    else
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Message Body To Rich Text Document"), m_documentFolder,
                                            QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toUpper();
    wp::FileFormat format = wp::FileFormat::Rtf;
    if (suffix == QLatin1String("TXT"))
        format = wp::FileFormat::PlainText;
    else if (suffix != QLatin1String("RTF") && !ui::askYesNo(QStringLiteral("No File Extension\r\rContinue?"), this))
        return;
    QString error;
    if (!wpMemo->saveFile(path, format, &error))
        ui::showError(error, this);
}

void TfmEmail2Cnote::log(const QString &line)
{
    if (SendProgress)
        SendProgress->AddLine(line);
}

// Wraps send() with the state of the window: locked before, unlocked after, whatever the outcome.
// SendResult starts as failed and changes only on success, so it is right even when the user gives
// up after an error.
void TfmEmail2Cnote::SendClick()
{
    // The menu and pop-up reach this method too, and events are processed during a send, so a
    // second call can arrive while the first is still running.
    if (m_sending)
        return;
    m_sending = true;
    StatusTimer->stop();
    for (QWidget *w : std::initializer_list<QWidget *>{SendBtn, CancelBtn})
        w->setEnabled(false);
    Send1->setEnabled(false);
    SendResult = SendFailed;
    if (!SendProgress)
        SendProgress = new TfmEmailSendProgress(this);
    SendProgress->ProgressBar->setValue(0);
    SendProgress->show();
    log(QStringLiteral("Creating Email Compatible Document"));

    QString error;
    const bool sent = send(&error);
    // Must be cleared before accept() below, since done() ignores every call while the flag is
    // set.
    m_sending = false;
    for (QWidget *w : std::initializer_list<QWidget *>{SendBtn, CancelBtn})
        w->setEnabled(true);
    Send1->setEnabled(true);
    if (sent) {
        log(QStringLiteral("E-Mail Sent..."));
        SendProgress->close();
        SendResult = Sent;
        accept();
        return;
    }
    // The mail stays as typed, so the user can mend what the message names and send again.
    log(QStringLiteral("ERROR: ") + error);
    ui::showError(QStringLiteral("The e-mail was not sent.\r\r") + error, this);
    // If the window is not active at this point, changeEvent() starts the timer when it becomes
    // so.
    if (isActiveWindow())
        StatusTimer->start();
}

// Gathers the account, signature, message and attachments, and only then contacts the server, so a
// bad setting or unreadable file is reported before anything goes out. On false, `error` holds the
// text for the user. The settings are read at each call, so a changed setting counts from the next
// try.
bool TfmEmail2Cnote::send(QString *error)
{
    config::IniFile *ini = m_ctx.UserIni.get();
    auto setting = [ini](const char *key, const QString &fallback = {}) {
        return ini ? ini->readString(SettingsSection, QString::fromLatin1(key), fallback) : fallback;
    };

    net::SmtpAccount account;
    account.host = setting("HostName").trimmed().toStdString();
    if (account.host.empty()) {
        *error = QStringLiteral("No SMTP server is set in the e-mail settings.");
        return false;
    }
    const QString portText = setting("SMTPPort").trimmed();
    bool portOk = true;
    // A blank port means 25. "587" is taken as it is, while "abc", "0" and "70000" are refused.
    // The range is checked before the cast to 16 bits, where 65561 would otherwise wrap round to
    // 25.
    const uint port = portText.isEmpty() ? 25 : portText.toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535) {
        *error = QStringLiteral("The SMTP port \"%1\" of the e-mail settings is not a port number.").arg(portText);
        return false;
    }
    account.port = std::uint16_t(port);
    // TLS from the first byte belongs to that one port; any other port leaves the flag off.
    account.implicitTls = account.port == net::smtpsPort;
    account.connectTimeoutMs = ConnectTimeoutMs;
    // Off unless the settings turn it on, and off when there are no settings.
    account.allowPlainLogin = ini && ini->readBool(SettingsSection, QStringLiteral("AllowPlainLogin"), false);
    if (ini) {
        const QString user = ReadStoredPassword(*ini, SettingsSection, QStringLiteral("UserID"));
        // No user name, no login: a password left in the settings is never sent on its own.
        if (!user.isEmpty()) {
            bool unreadable = false;
            QString password = ReadStoredPassword(*ini, SettingsSection, QStringLiteral("HostAuth"), &unreadable);
            // A stored password that cannot be read is asked for again, not treated as empty.
            if (unreadable)
                password = AskAgainForStoredPassword(QStringLiteral("Host Password"), this);
            account.user = user.toStdString();
            account.password = password.toStdString();
        }
    }

    const QString signatureFile = os::toLocalPath(setting("SignatureFile").trimmed());
    // Cleared at every try, so that a signature loaded by an earlier attempt does not stay once
    // the setting is emptied or its file fails to load.
    wpSignature->loadStorageText(QString());
    if (!signatureFile.isEmpty()) {
        log(QStringLiteral("Loading Signature File"));
        const wp::FileFormat format = QFileInfo(signatureFile).suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0
                                          ? wp::FileFormat::PlainText
                                          : wp::FileFormat::Rtf;
        QString why;
        if (!wpSignature->loadFile(signatureFile, format, &why)) {
            *error = QStringLiteral("The signature file \"%1\" cannot be read: %2").arg(signatureFile, why);
            return false;
        }
    }

    log(QStringLiteral("Preparing Message Content"));
    // Comes after the signature is loaded and before the connection is made, so the copy carries
    // the signature and exists even if the server then refuses the mail.
    BuildNoteCopy();
    // The message is the body with the signature after it; the body as typed stays in the window.
    std::unique_ptr<QTextDocument> body(wpMemo->document()->clone());
    // Works on the clone: adding the signature to the window's own text would repeat it with each
    // further try.
    if (!wpSignature->isEmptyText()) {
        QTextCursor cursor(body.get());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertFragment(QTextDocumentFragment(wpSignature->document()));
    }

    net::MailMessage message;
    message.fromAddress = EditFrom->text().trimmed().toStdString();
    message.fromName = setting("NameToUse").toStdString();
    message.replyTo = setting("ReplyTo").trimmed().toStdString();
    for (const QString &a : Lines(EditTo))
        message.to.push_back(a.toStdString());
    for (const QString &a : Lines(EditCc))
        message.cc.push_back(a.toStdString());
    for (const QString &a : Lines(EditBcc))
        message.bcc.push_back(a.toStdString());
    message.subject = EditSubject->text().toStdString();
    message.text = body->toPlainText().toStdString();
    message.plainTextOnly = PlainTextCheckBox->isChecked();
    // The plain text is always filled in; the HTML version is added beside it unless the user
    // asked for plain text only.
    if (!message.plainTextOnly)
        message.html = wp::exportHtml(*body).toStdString();
    // An empty reply address is allowed. A wrong one is reported with the setting as it was
    // entered, so that the user can find it.
    if (!message.replyTo.empty() && !net::isPlainMailAddress(message.replyTo)) {
        *error = QStringLiteral("The reply address \"%1\" of the e-mail settings is not valid.").arg(setting("ReplyTo"));
        return false;
    }
    // The first file that cannot be attached ends the attempt with the reason attachFile() gave;
    // the mail does not go out with part of its files.
    for (const QString &path : Lines(EditAttach))
        if (!net::attachFile(message, path, error))
            return false;

    log(QStringLiteral("Connecting to SMTP server..."));
    net::SmtpSender sender;
    sender.setStatus([this](const std::string &line) { log(QString::fromStdString(line)); });
    sender.setProgress([this](std::int64_t sent, std::int64_t total) {
        // A total of zero would divide by zero. Multiplying comes first because the division is in
        // whole numbers: 512 of 2048 bytes gives 25, while dividing first would stay at 0 until
        // the end.
        if (SendProgress && total > 0)
            SendProgress->ProgressBar->setValue(int(sent * 100 / total));
        // The window keeps answering while the server is waited for.
        QCoreApplication::processEvents();
    });
    // Returns only when the exchange has ended; until then the two callbacks above are what keeps
    // the log, the bar and the window alive.
    const net::SmtpResult result = sender.send(account, message);
    if (!result.ok)
        *error = QString::fromStdString(result.message);
    return result.ok;
}
