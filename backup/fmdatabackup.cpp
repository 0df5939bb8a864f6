/*
 * Runs the backup, restore and verify wizard and the path chooser it uses. Each of the three tabs
 * holds a stack of pages, and the Next button checks the page shown before it turns to the
 * following one or, on the last page, starts the run. A sheet index plus a page index gives a
 * number that selects the page title and the check. On leaving the first restore or verify page
 * the set's catalog is read, and ticks in the restore tree are turned into a sorted list of file
 * paths. At the start of a run all controls are copied into one job, the program's databases are
 * disconnected, and a modal status window works on the job. Options survive between openings
 * through the form storage, and the backup sheet's lists and options can also be kept in file
 * sets.
 */
#include "backup/fmdatabackup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backup/statusform.h"
#include "backup/ubackpro.h"
#include "platform/os/usb.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace backup {

// ---------------------------------------------------------------------------------------------
// The folder test

bool DirectoryOrDriveExists(const QString &path)
{
    // An empty text must stop here: made absolute, it would stand for the current folder, which
    // exists.
    if (path.isEmpty())
        return false;
    // Forward slashes and no trailing slash, the form in which the volume roots are compared
    // below; "D:\Sets\" becomes "D:/Sets".
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // The roots of mounted volumes are compared first, as text, so a root passes without a look at
    // the folder itself.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.rootPath() == p)
            return true;
    // With D:/Sets present, "D:/Sets/May" passes here or on the last line whether or not May
    // exists, while "D:/Sets/May/One" fails as long as May is missing, because just one level may
    // be new.
    if (QFileInfo(p).isDir())
        return true;
    // A new last folder under an existing folder passes; the backup makes it when it starts.
    return QFileInfo(QFileInfo(p).absolutePath()).isDir();
}

// True when the folder can be used as a target, after asking to create it if need be. A refusal
// returns false without a message, a failed creation shows its own, so callers must not report the
// false a second time.
bool ConfirmDirectory(const QString &path, QWidget *parent)
{
    if (DirectoryOrDriveExists(path))
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    // The question carries the title of whichever window is active now, the chooser or the wizard;
    // without an active window the title is empty.
    const QWidget *active = QApplication::activeWindow();
    if (!ui::askYesNo(QStringLiteral("Directory does not exist.\r\r") + shown + QStringLiteral("\r\rWould you like to create it ?"),
                      parent, active ? active->windowTitle() : QString()))
        return false;
    // mkpath makes the missing parents too. Its answer is not used: the same test as above
    // decides, so both ways to true keep one rule.
    QDir().mkpath(path);
    if (DirectoryOrDriveExists(path))
        return true;
    ui::showError(QStringLiteral("Unable to create directory.\r\r") + shown, parent);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The path chooser

namespace {

// Window title and edit label for one kind of choice.
struct KindText
{
    const char *caption;
    const char *label;
};
// Indexed by int(kind), so the rows must stay in the order of the SelectKind enumerators; a new
// kind needs its row at the same position.
const KindText kKinds[] = {{"Select Backup Set", "Backup Set:"},
                           {"Select File(s)", "File(s):"},
                           {"Select Backup Destination", "Backup To:"},
                           {"Select Restore Destination", "Restore To:"}};

bool hasWildcard(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// Stops at the first hit, so a large tree is walked to its end only when nothing matches. Hidden
// files count as matches, and a folder that does not exist gives no match.
bool anyMatch(const QString &folder, const QString &mask, bool recurse)
{
    QDirIterator it(folder, {mask}, QDir::Files | QDir::Hidden,
                    recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    return it.hasNext();
}

} // namespace

// Builds the controls, wires them, and then shows the folder of `startPath`. setFolder rewrites
// the edit for the kind, so a file name from the start path can go in only after it.
TSelectionForm::TSelectionForm(SelectKind kind, const QString &startPath, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setWindowTitle(QString::fromLatin1(kKinds[int(kind)].caption));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kKinds[int(kind)].label), this));
    SelectionEdit = new QLineEdit(QStringLiteral("*.*"), this);
    layout->addWidget(SelectionEdit);
    auto *lists = new QHBoxLayout;
    auto *dirs = new QVBoxLayout;
    dirs->addWidget(new QLabel(QStringLiteral("Directories:"), this));
    DirectoryList = new QListWidget(this);
    dirs->addWidget(DirectoryList);
    dirs->addWidget(new QLabel(QStringLiteral("Drives:"), this));
    DriveList = new QComboBox(this);
    dirs->addWidget(DriveList);
    lists->addLayout(dirs);
    auto *files = new QVBoxLayout;
    files->addWidget(new QLabel(QStringLiteral("Files:"), this));
    FileList = new QListWidget(this);
    // Stays disabled for the two destination kinds. setFolder tests this state and leaves the list
    // empty for them, so it must be set before the first setFolder call.
    FileList->setEnabled(kind == SelectKind::BackupSet || kind == SelectKind::Files);
    files->addWidget(FileList);
    SubdirsCheck = new QCheckBox(QStringLiteral("Include subdirectories"), this);
    SubdirsCheck->setChecked(true);
    SubdirsCheck->setVisible(kind == SelectKind::Files);
    files->addWidget(SubdirsCheck);
    lists->addLayout(files);
    layout->addLayout(lists);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // Cuts whatever connection the helper made from OK to this dialog. With it left in place, OK
    // could close the dialog without passing through the checks in OKBtnClick.
    disconnect(OKBtn, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TSelectionForm::OKBtnClick);

    // Volumes that are not ready are left out. The shown text has native separators, while the
    // item data keeps the root in Qt's own form for the handler below.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            DriveList->addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
    // The ".." row works through plain path arithmetic: in C:/A/B it gives "C:/A/B/..", which
    // setFolder cleans to C:/A. setFolder clears this list and so deletes `item`; the text is
    // taken before the call and the item must not be touched after it.
    connect(DirectoryList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        setFolder(QDir(m_folder).absoluteFilePath(item->text()));
    });
    connect(FileList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        SelectionEdit->setText(QDir::toNativeSeparators(QDir(m_folder).absoluteFilePath(item->text())));
        // One named file has no subfolders to search. Disabling the box, rather than unticking it,
        // keeps the user's choice for the next folder and makes result() leave out the " /S" mark.
        SubdirsCheck->setEnabled(false);
    });
    connect(DriveList, &QComboBox::activated, this, [this](int index) {
        const QString root = DriveList->itemData(index).toString();
        // A drive can lose its disk after the list was filled. The chooser then stays in its
        // former folder and the edit is unchanged.
        if (!QFileInfo(root).isReadable()) {
            ui::showError(QDir::toNativeSeparators(root) + QStringLiteral(" is not accessible.\r\rThe device is not ready."), this);
            return;
        }
        setFolder(root);
    });
    // Enter in the folder list opens the folder rather than pressing OK.
    DirectoryList->installEventFilter(this);

    // The current folder serves when there is no start path or when neither it nor its parent
    // folder exists.
    QString folder = QDir::currentPath();
    QString fileName;
    if (!startPath.isEmpty()) {
        const QFileInfo start(QDir::fromNativeSeparators(startPath));
        if (start.isDir())
            folder = start.absoluteFilePath();
        else if (start.dir().exists()) {
            folder = start.absolutePath();
            if (!hasWildcard(start.fileName()))
                fileName = start.fileName();
        }
    }
    setFolder(folder);
    // The destination kinds want a folder, so for them a file in the start path gives only its
    // folder.
    if (!fileName.isEmpty() && m_kind != SelectKind::BackupDestination && m_kind != SelectKind::RestoreDestination)
        SelectionEdit->setText(QDir::toNativeSeparators(QDir(folder).filePath(fileName)));
    resize(560, 380);
}

// The single way to change folders. It refills both lists and overwrites the edit, so anything
// typed or picked there is lost with the move.
void TSelectionForm::setFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    DirectoryList->clear();
    QDir dir(m_folder);
    // A root has nothing above it, so it gets no ".." row.
    if (!dir.isRoot())
        DirectoryList->addItem(QStringLiteral(".."));
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        DirectoryList->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), name));
    FileList->clear();
    // A backup set is named by its first file, so only *.001 files are offered for it.
    const QString mask = m_kind == SelectKind::BackupSet ? QStringLiteral("*.001") : QStringLiteral("*");
    if (FileList->isEnabled())
        for (const QString &name : dir.entryList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            FileList->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), name));
    const QString shown = QDir::toNativeSeparators(m_folder);
    switch (m_kind) {
    case SelectKind::BackupSet: SelectionEdit->setText(QDir::toNativeSeparators(dir.filePath(QStringLiteral("*.001")))); break;
    case SelectKind::Files:
        SelectionEdit->setText(QDir::toNativeSeparators(dir.filePath(QStringLiteral("*.*"))));
        // Undoes the disabling done by a click on a file, now that the edit holds a mask again.
        SubdirsCheck->setEnabled(true);
        break;
    default: SelectionEdit->setText(shown); break;
    }
}

// Checks the edit by kind and closes the dialog only when the choice can be used. Each refusal
// returns before accept(), so the dialog stays open with the text as typed.
void TSelectionForm::OKBtnClick()
{
    const QString text = QDir::fromNativeSeparators(SelectionEdit->text().trimmed());
    switch (m_kind) {
    case SelectKind::BackupSet:
        if (hasWildcard(text) || !QFileInfo(text).isFile()) {
            ui::showError(QStringLiteral("Backup Set not found."), this);
            return;
        }
        break;
    case SelectKind::Files: {
        const QFileInfo info(text);
        // isVisible is right while the dialog is on screen. The box is hidden for the other kinds,
        // and a disabled box means that one file was picked.
        const bool recurse = SubdirsCheck->isVisible() && SubdirsCheck->isEnabled() && SubdirsCheck->isChecked();
        // "*.*" matches every file, as it always has, also those without an extension.
        const QString mask = info.fileName() == QLatin1String("*.*") ? QStringLiteral("*") : info.fileName();
        // A folder or a file by its own name passes at once; only then is the last part of the
        // text taken as a mask and searched for, at the cost of a disk walk when subfolders count.
        if (!(info.isDir() || info.isFile() || anyMatch(info.absolutePath(), mask, recurse))) {
            ui::showError(QStringLiteral("File(s) not found."), this);
            return;
        }
        break;
    }
    default:
        // Both destination kinds come here. ConfirmDirectory has already told the user what was
        // wrong, so a false answer needs no further message.
        if (!ConfirmDirectory(text, this))
            return;
        break;
    }
    accept();
}

// The chosen text, or an empty one after Cancel, which callers take as "change nothing". It is
// meant to be read after exec() has returned.
QString TSelectionForm::result() const
{
    // The qualified call is needed because this class's own result() hides the one of QDialog;
    // unqualified, it would call itself.
    if (this->QDialog::result() != QDialog::Accepted)
        return {};
    QString text = SelectionEdit->text().trimmed();
    // The box's visibility is not asked here, unlike in OKBtnClick: the dialog is closed by now
    // and its children no longer count as visible. The kind is tested in its place.
    if (m_kind == SelectKind::Files && SubdirsCheck->isEnabled() && SubdirsCheck->isChecked())
        text += QStringLiteral(" /S");
    return text;
}

// Runs the chooser modally and returns its text with any " /S" mark still attached, so list
// entries keep it as part of their text.
QString SelectPath(SelectKind kind, const QString &startPath, QWidget *parent)
{
    TSelectionForm form(kind, startPath, parent);
    form.exec();
    return form.result();
}

// ---------------------------------------------------------------------------------------------
// The wizard

namespace {

// One flat row of nine titles: 0 to 3 for backup, 4 to 6 for restore, 7 and 8 for verify. It must
// keep the order of the tabs, of the pages in each stack and of the Page enumerators.
const char *const kPageTitles[] = {"What to back up:", "What not to back up:", "Where to back up:", "How to back up:",
                                   "Restore from:", "What to restore:", "How to restore:",
                                   "What to verify:", "How to verify:"};
// Number of the first page of each tab. The second restore page is 4 + 1 = 5, "What to restore:".
// A page added to one sheet shifts the starts of the sheets after it.
const int kSheetFirstPage[] = {0, 4, 7};

QLabel *titleLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    return label;
}

// Builds a titled box of radio buttons whose ids are the positions in `captions`. These ids go
// into the stored settings, the file sets and the job, so reordering captions changes the meaning
// of saved values. `checked` must be a valid position.
QButtonGroup *radioGroup(const QString &title, const QStringList &captions, int checked, QWidget *parent, QLayout *into,
                         QGroupBox **box = nullptr)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), group);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    buttons->button(checked)->setChecked(true);
    into->addWidget(group);
    if (box)
        *box = group;
    return buttons;
}

QCheckBox *check(const QString &caption, bool ticked, QWidget *parent, QLayout *into)
{
    auto *box = new QCheckBox(caption, parent);
    box->setChecked(ticked);
    into->addWidget(box);
    return box;
}

QPushButton *button(const QString &caption, QWidget *parent, QLayout *into)
{
    auto *b = new QPushButton(caption, parent);
    into->addWidget(b);
    return b;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// An edit with its "B&rowse" button on one row.
QLineEdit *browseRow(QWidget *parent, QVBoxLayout *into, const QString &label, QPushButton **browse)
{
    into->addWidget(new QLabel(label, parent));
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit(parent);
    row->addWidget(edit, 1);
    *browse = button(QStringLiteral("B&rowse"), parent, row);
    into->addLayout(row);
    return edit;
}

// The page that names a backup set and its password: restore and verify ask the same.
QWidget *backupSetPage(QWidget *owner, QWidget *parent, const QString &caption, QLineEdit **setEdit,
                       QLineEdit **passwordEdit)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    QPushButton *browse = nullptr;
    QLineEdit *edit = browseRow(page, layout, caption, &browse);
    QObject::connect(browse, &QPushButton::clicked, owner, [owner, edit] {
        const QString answer = SelectPath(SelectKind::BackupSet, edit->text(), owner);
        if (!answer.isEmpty())
            edit->setText(answer);
    });
    layout->addWidget(note(QStringLiteral("The backup set is always contained on the first disk of the backup and has a .001 extension."), page));
    layout->addWidget(new QLabel(QStringLiteral("Encryption Password:"), page));
    auto *password = new QLineEdit(page);
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    layout->addStretch();
    *setEdit = edit;
    *passwordEdit = password;
    return page;
}

// True at the first character that cannot stand in a Windows file name. Both slashes count, so the
// text must be a bare name and not a path.
bool hasBadNameCharacter(const QString &name)
{
    for (const QChar c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return true;
    return false;
}

} // namespace

// The order matters: the sheets are built first, then the foot buttons, because MainPageChange and
// UpdateWizardControls touch controls of all of these. Stored settings are read last, over the
// defaults the builders have set.
TfmDataBackup::TfmDataBackup(const BackupSources &sources, QWidget *parent)
    : QWidget(parent), m_sources(sources)
{
    setWindowTitle(QStringLiteral("Data Backup/Restore"));
    // Closing deletes the window, so it has to be created with new, and no pointer to it may be
    // used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    // The lambda calls FileOpenClick without a path, which makes it ask for one; the same holds
    // for saving.
    file->addAction(QStringLiteral("&Open File Set"), this, [this] { FileOpenClick(); });
    file->addAction(QStringLiteral("&Save File Set"), this, [this] { FileSaveClick(); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    layout->setMenuBar(menuBar);
    MainPage = new QTabWidget(this);
    MainPage->setDocumentMode(true);
    MainPage->addTab(buildBackupSheet(), QStringLiteral("&Backup"));
    MainPage->addTab(buildRestoreSheet(), QStringLiteral("&Restore"));
    MainPage->addTab(buildVerifySheet(), QStringLiteral("&Verify"));
    layout->addWidget(MainPage, 1);

    auto *foot = new QHBoxLayout;
    foot->addStretch();
    PreviousBtn = button(QStringLiteral("&Previous Step"), this, foot);
    NextBtn = button(QStringLiteral("&Next Step"), this, foot);
    // The widest caption the button takes, so that it does not jump.
    NextBtn->setMinimumWidth(NextBtn->fontMetrics().horizontalAdvance(QStringLiteral("Start Restore")) + 32);
    PreviousBtn->setMinimumWidth(NextBtn->minimumWidth());
    layout->addLayout(foot);
    const auto closeRow = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Close")}, .firstIsDefault = false});
    CloseBtn = closeRow.at(0);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    connect(PreviousBtn, &QPushButton::clicked, this, &TfmDataBackup::PreviousStep);
    connect(NextBtn, &QPushButton::clicked, this, &TfmDataBackup::NextStep);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the tabs are in, so adding the first tab does not call the handler while the
    // buttons are still missing. The direct call below sets up the first tab in its place.
    connect(MainPage, &QTabWidget::currentChanged, this, &TfmDataBackup::MainPageChange);

    ShowSourcePaths();
    MainPageChange(0);
    resize(720, 520);
    // Kept in the registry, or in the user configuration file when the program runs from a USB
    // drive: where is the program's to say (ui::setPlacementHome).
    m_settings = ui::attachPlacement(this, QStringLiteral("DataBackupWindow"));
    ReadStoredSettings();
    // Comes after the settings are read because a stored mode of 3 moves the focus to the date
    // edit.
    NextBtn->setFocus();
}

TfmDataBackup::~TfmDataBackup() = default;

namespace {

// The row number is added to this key, giving SrcList.Checked0 to SrcList.Checked3. A stored tick
// therefore belongs to a position, not to a caption.
const char *const kSrcTick = "SrcList.Checked";

// An id without a button, as a damaged or older setting may hold, is ignored and the current
// choice stays.
void setGroupIndex(QButtonGroup *group, int index)
{
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
}

} // namespace

// Every read passes the control's present value as the fallback, so a missing key leaves the
// default from the builders. Passwords and the two lists of extra files are not among the stored
// values. Setting ticks and modes also runs their handlers, which enable or disable the edits that
// depend on them.
void TfmDataBackup::ReadStoredSettings()
{
    if (!m_settings)
        return;
    const ui::FormStorage &s = *m_settings;
    const int height = s.readInteger(QStringLiteral("SrcList.Height"), 0);
    // Zero means that no height is stored. A stored 200 with pane sizes of 0 and 0, as before the
    // first layout, gives a total of 260 and panes of 200 and 60; the 60 keeps room for the extra
    // list below. The splitter scales these figures to its real height.
    if (height > 0) {
        QList<int> sizes = m_includeSplitter->sizes();
        const int total = std::max(sizes.value(0) + sizes.value(1), height + 60);
        m_includeSplitter->setSizes({height, total - height});
    }
    auto text = [&s](QLineEdit *edit, const char *key) {
        edit->setText(s.readString(QString::fromLatin1(key), edit->text()));
    };
    text(BackupBaseNameEdit, "BackupBaseNameEdit.Text");
    text(BackupCommentEdit, "BackupCommentEdit.Text");
    text(RestoreLocationEdit, "RestoreLocationEdit.Text");
    text(RestoreSetEdit, "RestoreSetEdit.Text");
    text(segsize, "segsize.Text");
    text(BackupLocationEdit, "BackupLocationEdit.Text");
    auto tick = [&s](QCheckBox *box, const char *key) {
        box->setChecked(s.readBool(QString::fromLatin1(key), box->isChecked()));
    };
    tick(BackupCreateLogCheck, "BackupCreateLogCheck.Checked");
    tick(BackupEraseTargetCheck, "BackupEraseTargetCheck.Checked");
    tick(BackupKeepArchiveFlagsCheck, "BackupKeepArchiveFlagsCheck.Checked");
    tick(BackupOpenFilesCheck, "BackupOpenFilesCheck.Checked");
    tick(BackupSkipLocksCheck, "BackupSkipLocksCheck.Checked");
    tick(BackupUseEncryptionCheck, "BackupUseEncryptionCheck.Checked");
    tick(BackupVerifyCheck, "BackupVerifyCheck.Checked");
    tick(RestoreAttributesCheck, "RestoreAttributesCheck.Checked");
    tick(RestoreSkipLocksCheck, "RestoreSkipLocksCheck.Checked");
    tick(RestoreToOriginalCheck, "RestoreToOriginalCheck.Checked");
    setGroupIndex(BackupCompressionGroup, s.readInteger(QStringLiteral("BackupCompressionGroup.ItemIndex"), BackupCompressionGroup->checkedId()));
    setGroupIndex(BackupModeGroup, s.readInteger(QStringLiteral("BackupModeGroup.ItemIndex"), BackupModeGroup->checkedId()));
    setGroupIndex(RestoreModeGroup, s.readInteger(QStringLiteral("RestoreModeGroup.ItemIndex"), RestoreModeGroup->checkedId()));
    for (int i = 0; i < SrcList->count(); ++i) {
        QListWidgetItem *item = SrcList->item(i);
        const bool on = s.readBool(QString::fromLatin1(kSrcTick) + QString::number(i), item->checkState() == Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The ticks and texts were set directly, so the titles and buttons are brought up to date once
    // at the end.
    UpdateWizardControls();
}

// The counterpart of ReadStoredSettings. The keys are written out in both methods and must stay
// the same in each, or a value is saved under a name that is not read back.
void TfmDataBackup::WriteStoredSettings()
{
    if (!m_settings)
        return;
    ui::FormStorage &s = *m_settings;
    s.writeInteger(QStringLiteral("SrcList.Height"), SrcList->height());
    auto text = [&s](QLineEdit *edit, const char *key) { s.writeString(QString::fromLatin1(key), edit->text()); };
    text(BackupBaseNameEdit, "BackupBaseNameEdit.Text");
    text(BackupCommentEdit, "BackupCommentEdit.Text");
    text(RestoreLocationEdit, "RestoreLocationEdit.Text");
    text(RestoreSetEdit, "RestoreSetEdit.Text");
    text(segsize, "segsize.Text");
    text(BackupLocationEdit, "BackupLocationEdit.Text");
    auto tick = [&s](QCheckBox *box, const char *key) { s.writeBool(QString::fromLatin1(key), box->isChecked()); };
    tick(BackupCreateLogCheck, "BackupCreateLogCheck.Checked");
    tick(BackupEraseTargetCheck, "BackupEraseTargetCheck.Checked");
    tick(BackupKeepArchiveFlagsCheck, "BackupKeepArchiveFlagsCheck.Checked");
    tick(BackupOpenFilesCheck, "BackupOpenFilesCheck.Checked");
    tick(BackupSkipLocksCheck, "BackupSkipLocksCheck.Checked");
    tick(BackupUseEncryptionCheck, "BackupUseEncryptionCheck.Checked");
    tick(BackupVerifyCheck, "BackupVerifyCheck.Checked");
    tick(RestoreAttributesCheck, "RestoreAttributesCheck.Checked");
    tick(RestoreSkipLocksCheck, "RestoreSkipLocksCheck.Checked");
    tick(RestoreToOriginalCheck, "RestoreToOriginalCheck.Checked");
    s.writeInteger(QStringLiteral("BackupCompressionGroup.ItemIndex"), BackupCompressionGroup->checkedId());
    s.writeInteger(QStringLiteral("BackupModeGroup.ItemIndex"), BackupModeGroup->checkedId());
    s.writeInteger(QStringLiteral("RestoreModeGroup.ItemIndex"), RestoreModeGroup->checkedId());
    for (int i = 0; i < SrcList->count(); ++i)
        s.writeBool(QString::fromLatin1(kSrcTick) + QString::number(i), SrcList->item(i)->checkState() == Qt::Checked);
}

// Restores the window's place on the first show. This cannot be done in the constructor, because
// the wizard gets its MDI frame as parent only after it has been built.
void TfmDataBackup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown many times; once the placement is attached, later shows leave it where
    // the user has put it.
    if (m_placement || !m_settings)
        return;
    // The place is the frame's when the wizard sits in the main window's area.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Uses the section of the settings object, so the place and the options are stored together.
    m_placement = ui::attachPlacement(frame, m_settings->section());
    if (m_placement)
        m_placement->activate();
}

// Saves while the controls still exist, since closing deletes the window. The flag makes a
// repeated close event skip the writing.
void TfmDataBackup::closeEvent(QCloseEvent *event)
{
    if (!m_settingsWritten) {
        m_settingsWritten = true;
        WriteStoredSettings();
        if (m_placement)
            m_placement->savePlacement();
    }
    QWidget::closeEvent(event);
}

QString TfmDataBackup::caption() const
{
    return windowTitle();
}

// Builds the four backup pages. The order of the addWidget calls on the stack sets the page
// numbers and must follow the titles and the Page enumerators.
QWidget *TfmDataBackup::buildBackupSheet()
{
    auto *sheet = new QWidget(this);
    auto *layout = new QVBoxLayout(sheet);
    BackupTitle = titleLabel(sheet);
    layout->addWidget(BackupTitle);
    BackupBook = new QStackedWidget(sheet);
    layout->addWidget(BackupBook, 1);

    // Gives the include and exclude pages the same list with its three buttons. The controls are
    // handed back through pointers to the members, so UpdateWizardControls can enable the right
    // buttons for each list.
    auto listWithButtons = [this](QWidget *page, QVBoxLayout *into, QListWidget **list, QPushButton **add,
                                  QPushButton **remove, QPushButton **clear) {
        *list = new QListWidget(page);
        into->addWidget(*list, 1);
        auto *row = new QHBoxLayout;
        *add = button(QStringLiteral("Add"), page, row);
        *remove = button(QStringLiteral("Remove"), page, row);
        *clear = button(QStringLiteral("Clear"), page, row);
        row->addStretch();
        into->addLayout(row);
        // The handlers outlive this call, so they capture a copy of the list pointer and not the
        // parameter.
        QListWidget *l = *list;
        // A cancelled chooser gives an empty text, which addListEntry ignores.
        connect(*add, &QPushButton::clicked, this, [this, l] { addListEntry(l, SelectPath(SelectKind::Files, QString(), this)); });
        connect(*remove, &QPushButton::clicked, this, [this, l] {
            // Deleting an item takes it out of its list, and with no current item this deletes
            // null, which does nothing.
            delete l->currentItem();
            UpdateWizardControls();
        });
        connect(*clear, &QPushButton::clicked, this, [this, l] {
            l->clear();
            UpdateWizardControls();
        });
        // UpdateWizardControls needs all three sheets and the foot buttons. The lists are empty
        // while the window is being built, so this signal does not come before they exist.
        connect(l, &QListWidget::currentRowChanged, this, &TfmDataBackup::UpdateWizardControls);
    };

    // BackupInclude
    auto *include = new QWidget(BackupBook);
    auto *includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(new QLabel(QStringLiteral("File to Include in Backup:"), include));
    // The fixed list must be the first child of the splitter: ReadStoredSettings gives the stored
    // height to the first pane.
    auto *splitter = m_includeSplitter = new QSplitter(Qt::Vertical, include);
    SrcList = new QListWidget(splitter);
    SrcList->setToolTip(QStringLiteral("Checked = include in backup\nUnchecked = exclude from backup"));
    // The order of these four rows is relied on by row number in ShowSourcePaths, in
    // standardIncludes and in the stored ticks. Items show a tick box only once they have a check
    // state.
    for (const char *item : {"Client Data", "Mass Mailing", "Documents", "User Configuration Files"}) {
        auto *entry = new QListWidgetItem(QString::fromLatin1(item), SrcList);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
    }
    auto *extra = new QWidget(splitter);
    auto *extraLayout = new QVBoxLayout(extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    listWithButtons(extra, extraLayout, &BackupIncludeTree, &IncludeAddBtn, &IncludeRemoveBtn, &IncludeClearBtn);
    BackupIncludeTree->setToolTip(QStringLiteral("Add additional files or entire folders to the list of files to backup"));
    includeLayout->addWidget(splitter, 1);
    BackupBook->addWidget(include);

    // BackupExclude
    auto *exclude = new QWidget(BackupBook);
    auto *excludeLayout = new QVBoxLayout(exclude);
    excludeLayout->addWidget(new QLabel(QStringLiteral("Files to Exclude from Backup:"), exclude));
    listWithButtons(exclude, excludeLayout, &BackupExcludeTree, &ExcludeAddBtn, &ExcludeRemoveBtn, &ExcludeClearBtn);
    BackupBook->addWidget(exclude);

    // BackupWhere
    auto *where = new QWidget(BackupBook);
    auto *whereLayout = new QVBoxLayout(where);
    QPushButton *browse = nullptr;
    BackupLocationEdit = browseRow(where, whereLayout, QStringLiteral("Select a destination drive and optional directory for the backup:"), &browse);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString answer = SelectPath(SelectKind::BackupDestination, BackupLocationEdit->text(), this);
        if (!answer.isEmpty())
            BackupLocationEdit->setText(answer);
    });
    whereLayout->addWidget(new QLabel(QStringLiteral("Select a base name for the backup set:"), where));
    BackupBaseNameEdit = new QLineEdit(QStringLiteral("My Backup"), where);
    whereLayout->addWidget(BackupBaseNameEdit);
    whereLayout->addWidget(note(QStringLiteral("All selected files will be backed up to the destination drive & directory and will be placed "
                                               "in a single file identified by the base name. An extension will be appended to the base "
                                               "name indicating the disk number in the backup set."), where));
    auto *seg = new QHBoxLayout;
    seg->addWidget(new QLabel(QStringLiteral("Max Segment size (KBytes)"), where));
    segsize = new QLineEdit(QStringLiteral("0"), where);
    segsize->setMaximumWidth(120);
    seg->addWidget(segsize);
    seg->addStretch();
    whereLayout->addLayout(seg);
    whereLayout->addStretch();
    BackupBook->addWidget(where);

    // BackupHow
    auto *how = new QWidget(BackupBook);
    auto *howLayout = new QHBoxLayout(how);
    auto *left = new QVBoxLayout;
    BackupModeGroup = radioGroup(QStringLiteral("Backup Mode"), {QStringLiteral("Full"), QStringLiteral("Incremental"),
                                                                 QStringLiteral("Differential"), QStringLiteral("Files Dated <")},
                                 0, how, left);
    BackupSpecialDateEdit = new QLineEdit(how);
    BackupSpecialDateEdit->setPlaceholderText(QLocale::system().dateFormat(QLocale::ShortFormat));
    // Matches mode 0, which is ticked at the start; the handler at the end of this method takes
    // over when the mode changes.
    BackupSpecialDateEdit->setEnabled(false);
    left->addWidget(BackupSpecialDateEdit);
    BackupCompressionGroup = radioGroup(QStringLiteral("Compression"), {QStringLiteral("None"), QStringLiteral("Quick"), QStringLiteral("Max")},
                                        1, how, left);
    left->addStretch();
    howLayout->addLayout(left);
    auto *options = new QGroupBox(QStringLiteral("Backup Options"), how);
    auto *optionsLayout = new QVBoxLayout(options);
    BackupCreateLogCheck = check(QStringLiteral("Create log file"), true, options, optionsLayout);
    BackupUseEncryptionCheck = check(QStringLiteral("Use Encryption"), false, options, optionsLayout);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Encryption Password:"), options));
    BackupPasswordEdit = new QLineEdit(options);
    BackupPasswordEdit->setEchoMode(QLineEdit::Password);
    // Matches the unticked encryption box. The connection below reacts to changes only, so the
    // first state has to be set by hand.
    BackupPasswordEdit->setEnabled(false);
    optionsLayout->addWidget(BackupPasswordEdit);
    // The doubled ampersand shows one on screen; a single one would mark a shortcut key.
    BackupHiddenCheck = check(QStringLiteral("Backup Hidden && System Files"), false, options, optionsLayout);
    BackupOpenFilesCheck = check(QStringLiteral("Backup Open Files"), true, options, optionsLayout);
    BackupEraseTargetCheck = check(QStringLiteral("Erase Target Directory"), false, options, optionsLayout);
    BackupSkipLocksCheck = check(QStringLiteral("Skip Locked Files"), false, options, optionsLayout);
    BackupVerifyCheck = check(QStringLiteral("Verify During Backup"), true, options, optionsLayout);
    BackupKeepArchiveFlagsCheck = check(QStringLiteral("Keep Archive Flags"), false, options, optionsLayout);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Comment:"), options));
    BackupCommentEdit = new QLineEdit(QStringLiteral("Backup"), options);
    BackupCommentEdit->setMaxLength(255);
    optionsLayout->addWidget(BackupCommentEdit);
    howLayout->addWidget(options, 1);
    BackupBook->addWidget(how);

    connect(BackupUseEncryptionCheck, &QCheckBox::toggled, BackupPasswordEdit, &QWidget::setEnabled);
    connect(BackupModeGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Changing the mode sends this signal twice, once for the button going off and once for
        // the one going on. Only button 3, the dated mode, concerns the date edit.
        if (id != 3)
            return;
        BackupSpecialDateEdit->setEnabled(on);
        if (on)
            BackupSpecialDateEdit->setFocus();
        else
            BackupSpecialDateEdit->clear();
    });
    return sheet;
}

// Builds the three restore pages in the order of their page numbers. The tree's handler is the
// place where a tick turns into entries of RestoreSelection.
QWidget *TfmDataBackup::buildRestoreSheet()
{
    auto *sheet = new QWidget(this);
    auto *layout = new QVBoxLayout(sheet);
    RestoreTitle = titleLabel(sheet);
    layout->addWidget(RestoreTitle);
    RestoreBook = new QStackedWidget(sheet);
    layout->addWidget(RestoreBook, 1);

    RestoreBook->addWidget(backupSetPage(this, RestoreBook, QStringLiteral("Select backup set to restore from:"),
                                         &RestoreSetEdit, &RestorePasswordEdit));

    auto *what = new QWidget(RestoreBook);
    auto *whatLayout = new QVBoxLayout(what);
    RestoreDateLabel = new QLabel(QStringLiteral("Created: "), what);
    whatLayout->addWidget(RestoreDateLabel);
    auto *commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Comment:"), what));
    RestoreCommentEdit = new QLineEdit(what);
    RestoreCommentEdit->setReadOnly(true);
    commentRow->addWidget(RestoreCommentEdit, 1);
    whatLayout->addLayout(commentRow);
    whatLayout->addWidget(new QLabel(QStringLiteral("Contents:"), what));
    RestoreTree = new QTreeWidget(what);
    RestoreTree->setHeaderHidden(true);
    RestoreTree->setSortingEnabled(true);
    RestoreTree->sortByColumn(0, Qt::AscendingOrder);
    whatLayout->addWidget(RestoreTree, 1);
    // A tick on any node is passed down to its whole branch. As the tree reports each change of a
    // check state, the handler's own changes would call it again for every node without the
    // m_marking flag.
    connect(RestoreTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) {
        if (m_marking)
            return;   // a change made by markNode itself
        const bool ticked = node->checkState(0) == Qt::Checked;
        // Set back when the handler ends, by an exception as well; left on, it would make the tree
        // ignore all later ticks.
        const QScopedValueRollback<bool> marking(m_marking, true);
        StatusBar->showMessage(QStringLiteral("Selecting files..."));
        ui::WaitCursor wait;
        markNode(node, ticked, true);
        // Ticking shows every ancestor ticked; unticking leaves them as they are.
        if (ticked)
            for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
                markNode(up, true, false);
        StatusBar->clearMessage();
    });
    RestoreBook->addWidget(what);

    auto *how = new QWidget(RestoreBook);
    auto *howLayout = new QVBoxLayout(how);
    RestoreLocationEdit = browseRow(how, howLayout, QStringLiteral("Select location to restore to:"), &RestoreLocationBtn);
    connect(RestoreLocationBtn, &QPushButton::clicked, this, [this] {
        const QString answer = SelectPath(SelectKind::RestoreDestination, RestoreSetEdit->text(), this);
        if (!answer.isEmpty())
            RestoreLocationEdit->setText(answer);
    });
    auto *row = new QHBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Restore Options"), how);
    auto *optionsLayout = new QVBoxLayout(options);
    RestoreCreateLogCheck = check(QStringLiteral("Create Log File"), false, options, optionsLayout);
    RestoreToOriginalCheck = check(QStringLiteral("Restore to Original Location"), false, options, optionsLayout);
    RestoreSkipLocksCheck = check(QStringLiteral("Skip Locked Files"), false, options, optionsLayout);
    RestoreAttributesCheck = check(QStringLiteral("Restore Attributes"), true, options, optionsLayout);
    row->addWidget(options, 1);
    RestoreModeGroup = radioGroup(QStringLiteral("Restore Mode"), {QStringLiteral("All"), QStringLiteral("Newer Only"), QStringLiteral("Newer and New")},
                                  0, how, row);
    howLayout->addLayout(row);
    howLayout->addStretch();
    RestoreBook->addWidget(how);
    // The state of the location edit doubles as the answer to whether a location is needed: the
    // check of this page asks isEnabled() and not the tick box.
    connect(RestoreToOriginalCheck, &QCheckBox::toggled, this, [this](bool on) {
        RestoreLocationEdit->setEnabled(!on);
        RestoreLocationBtn->setEnabled(!on);
    });
    return sheet;
}

// The restore sheet's plan in short: one page names the set, the other shows its comment and date.
// LoadSetCatalog fills both in before the second page appears.
QWidget *TfmDataBackup::buildVerifySheet()
{
    auto *sheet = new QWidget(this);
    auto *layout = new QVBoxLayout(sheet);
    VerifyTitle = titleLabel(sheet);
    layout->addWidget(VerifyTitle);
    VerifyBook = new QStackedWidget(sheet);
    layout->addWidget(VerifyBook, 1);

    VerifyBook->addWidget(backupSetPage(this, VerifyBook, QStringLiteral("Select backup set to verify:"),
                                        &VerifySetEdit, &VerifyPasswordEdit));

    auto *how = new QWidget(VerifyBook);
    auto *howLayout = new QVBoxLayout(how);
    auto *commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Comment:"), how));
    VerifyCommentEdit = new QLineEdit(how);
    VerifyCommentEdit->setReadOnly(true);
    commentRow->addWidget(VerifyCommentEdit, 1);
    howLayout->addLayout(commentRow);
    VerifyDateLabel = new QLabel(QStringLiteral("Created: "), how);
    howLayout->addWidget(VerifyDateLabel);
    auto *options = new QGroupBox(QStringLiteral("Verify Options"), how);
    auto *optionsLayout = new QVBoxLayout(options);
    VerifyCreateLogCheck = check(QStringLiteral("Create Log File"), false, options, optionsLayout);
    howLayout->addWidget(options);
    howLayout->addStretch();
    VerifyBook->addWidget(how);
    return sheet;
}

// Puts the real path behind each caption. Only the part before the first " - " is kept, so
// "Documents - C:\Old\*.*" goes back to "Documents" first and a second call does not pile up
// paths.
void TfmDataBackup::ShowSourcePaths()
{
    // In the order of the four rows of SrcList.
    const QString places[] = {m_sources.dataFile, m_sources.massMailFile,
                              QDir(m_sources.documentFolder).filePath(QStringLiteral("*.*")), m_sources.programFolder};
    for (int i = 0; i < 4; ++i) {
        QListWidgetItem *item = SrcList->item(i);
        item->setText(item->text().section(QStringLiteral(" - "), 0, 0) + QStringLiteral(" - ") + QDir::toNativeSeparators(places[i]));
    }
}

QStackedWidget *TfmDataBackup::activeBook() const
{
    switch (MainPage->currentIndex()) {
    case 1: return RestoreBook;
    case 2: return VerifyBook;
    default: return BackupBook;
    }
}

// Turns tab and page into one number: the Restore tab (1) on its third page (2) gives 4 + 2 = 6,
// RestoreHow. It is right only while the Page enumerators follow the order of kPageTitles.
TfmDataBackup::Page TfmDataBackup::currentPage() const
{
    return Page(kSheetFirstPage[MainPage->currentIndex()] + activeBook()->currentIndex());
}

// Each change of tab starts the sheet at its first page. On the restore and verify tabs the
// catalog is therefore read again before the later pages can be reached.
void TfmDataBackup::MainPageChange(int index)
{
    static const char *const colours[] = {"navy", "maroon", "purple"};
    MainPage->setStyleSheet(QStringLiteral("QTabBar::tab:selected { color: white; background: %1; }").arg(QLatin1String(colours[index])));
    activeBook()->setCurrentIndex(0);
    NextBtn->setText(QStringLiteral("&Next Step"));
    UpdateWizardControls();
}

// Works out captions, titles and enabled states from the present state alone, so it can be called
// at any time after building and as often as needed. Code that changes a page or a list should end
// with it.
void TfmDataBackup::UpdateWizardControls()
{
    QStackedWidget *book = activeBook();
    PreviousBtn->setEnabled(book->currentIndex() > 0);
    static const char *const start[] = {"&Start Backup", "&Start Restore", "&Start Verify"};
    // On the last page the button names the run it starts. Backup has four pages, so this comes at
    // index 3; verify has two, so it comes at index 1.
    NextBtn->setText(book->currentIndex() == book->count() - 1 ? QString::fromLatin1(start[MainPage->currentIndex()])
                                                               : QStringLiteral("&Next Step"));
    BackupTitle->setText(QString::fromLatin1(kPageTitles[kSheetFirstPage[0] + BackupBook->currentIndex()]));
    RestoreTitle->setText(QString::fromLatin1(kPageTitles[kSheetFirstPage[1] + RestoreBook->currentIndex()]));
    VerifyTitle->setText(QString::fromLatin1(kPageTitles[kSheetFirstPage[2] + VerifyBook->currentIndex()]));
    IncludeRemoveBtn->setEnabled(BackupIncludeTree->currentItem() != nullptr);
    IncludeClearBtn->setEnabled(BackupIncludeTree->count() > 0);
    ExcludeRemoveBtn->setEnabled(BackupExcludeTree->currentItem() != nullptr);
    ExcludeClearBtn->setEnabled(BackupExcludeTree->count() > 0);
}

// Going back checks nothing, so a page with unfinished entries can be left this way.
void TfmDataBackup::PreviousStep()
{
    QStackedWidget *book = activeBook();
    if (book->currentIndex() > 0)
        book->setCurrentIndex(book->currentIndex() - 1);
    UpdateWizardControls();
    NextBtn->setFocus();
}

// The check may show messages, create a folder or read a catalog, and a false answer keeps the
// page. On the last page StartRun returns only when the status window is closed, and the wizard
// then stays on that page, ready for another run.
void TfmDataBackup::NextStep()
{
    if (!ValidateWizardStep())
        return;
    QStackedWidget *book = activeBook();
    if (book->currentIndex() < book->count() - 1)
        book->setCurrentIndex(book->currentIndex() + 1);
    else
        StartRun();
    UpdateWizardControls();
    NextBtn->setFocus();
}

// Adds one entry of the chooser to a list and makes it current, which enables Remove.
void TfmDataBackup::addListEntry(QListWidget *list, const QString &entry)
{
    // With an empty edit and the subfolder box ticked, the chooser's text would be " /S" alone,
    // which names no files.
    if (entry.trimmed().isEmpty() || entry.trimmed() == QLatin1String("/S"))
        return;
    // Case does not count, so "c:\docs\*.*" repeats "C:\Docs\*.*". The whole text is compared, so
    // the same mask with " /S" behind it is a different entry.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(entry, Qt::CaseInsensitive) == 0) {
            ui::showError(QStringLiteral("Duplicate file selection is not allowed."), this, caption());
            return;
        }
    // A mask or an entry ending in " /S" is not the name of a file and gets the folder icon.
    const bool isFile = QFileInfo(QDir::fromNativeSeparators(entry)).isFile();
    auto *item = new QListWidgetItem(style()->standardIcon(isFile ? QStyle::SP_FileIcon : QStyle::SP_DirIcon), entry, list);
    list->setCurrentItem(item);
    list->setFocus();
    UpdateWizardControls();
}

// Checks only the page on show and returns true when it may be left. Besides testing, it trims the
// edits, may create target folders, and for a set it loads the catalog that the next page
// displays.
bool TfmDataBackup::ValidateWizardStep()
{
    // Gives the focus before the message, so the cursor is in the right control when the message
    // is closed. An empty message means that the user has already been told; the result is false
    // in every case, so callers can return it directly.
    auto fail = [this](QWidget *focus, const QString &message) {
        if (focus)
            focus->setFocus();
        if (!message.isEmpty())
            ui::showError(message, this, caption());
        return false;
    };
    // Writes the trimmed text back into the edit, because job() and the file sets read the
    // controls later and not the value returned here.
    auto trimmed = [](QLineEdit *edit) {
        edit->setText(edit->text().trimmed());
        return edit->text();
    };
    switch (currentPage()) {
    case BackupInclude: {
        // One tick among the fixed rows or one extra entry is enough.
        bool any = BackupIncludeTree->count() > 0;
        for (int i = 0; i < SrcList->count(); ++i)
            any = any || SrcList->item(i)->checkState() == Qt::Checked;
        if (!any)
            return fail(IncludeAddBtn, QStringLiteral("File selection required"));
        return true;
    }
    case BackupWhere: {
        const QString location = trimmed(BackupLocationEdit);
        const QString base = trimmed(BackupBaseNameEdit);
        if (location.isEmpty())
            return fail(nullptr, QStringLiteral("Backup location required"));
        // Comes after the test for an empty location, since this may ask to create the folder
        // named.
        if (!ConfirmDirectory(location, this))
            return fail(BackupLocationEdit, QString());
        if (base.isEmpty())
            return fail(BackupBaseNameEdit, QStringLiteral("Base Name required"));
        if (hasBadNameCharacter(base))
            return fail(BackupBaseNameEdit, QStringLiteral("Base Name contains invalid charecters"));
        // Emptying the target folder is offered only for a removable disk.
        const bool removable = location.startsWith(QLatin1String("A:")) || location.startsWith(QLatin1String("B:"))
                               || os::isUsbDrive(QDir::fromNativeSeparators(location));
        // A tick from the stored settings or from an opened file set is dropped here too, when the
        // location is not on a removable disk.
        if (!removable)
            BackupEraseTargetCheck->setChecked(false);
        BackupEraseTargetCheck->setEnabled(removable);
        return true;
    }
    case BackupHow:
        trimmed(BackupPasswordEdit);
        if (BackupUseEncryptionCheck->isChecked() && BackupPasswordEdit->text().isEmpty())
            return fail(BackupPasswordEdit, QStringLiteral("Password required when using encryption"));
        // Only mode 3 uses the date. It is read in the system's short format, the one shown as the
        // placeholder and used again by job().
        if (BackupModeGroup->checkedId() == 3
            && !QLocale::system().toDate(BackupSpecialDateEdit->text().trimmed(), QLocale::ShortFormat).isValid())
            return fail(BackupSpecialDateEdit, QStringLiteral("Invalid date"));
        return true;
    case RestoreFrom: {
        const QString set = trimmed(RestoreSetEdit);
        if (set.isEmpty())
            return fail(RestoreSetEdit, QStringLiteral("Backup set required"));
        const QFileInfo info(QDir::fromNativeSeparators(set));
        // The folder part is already cut off, so what this catches is a wildcard or another
        // forbidden character in the name, such as "*.001".
        if (hasBadNameCharacter(info.fileName()))
            return fail(RestoreSetEdit, QStringLiteral("Invalid File Name"));
        if (!info.absoluteDir().exists())
            return fail(RestoreSetEdit, QStringLiteral("Invalid Source Directory"));
        // The page is left only when the set can be read, so the tree on the next page belongs to
        // this set.
        return LoadSetCatalog();
    }
    case RestoreWhat:
        // The selection holds files only. A ticked folder without files below it adds nothing and
        // does not count as a choice.
        if (RestoreSelection.isEmpty())
            return fail(RestoreTree, QStringLiteral("File selection required"));
        return true;
    case RestoreHow:
        trimmed(RestorePasswordEdit);
        trimmed(RestoreLocationEdit);
        // The edit is disabled while files go back to their original places, and then neither a
        // location nor its folder is asked for.
        if (RestoreLocationEdit->isEnabled() && RestoreLocationEdit->text().isEmpty())
            return fail(RestoreLocationEdit, QStringLiteral("Restore to location required."));
        if (RestoreLocationEdit->isEnabled() && !ConfirmDirectory(RestoreLocationEdit->text(), this))
            return fail(RestoreLocationEdit, QString());
        return true;
    case VerifyWhat: {
        const QString set = trimmed(VerifySetEdit);
        if (set.isEmpty())
            return fail(VerifySetEdit, QStringLiteral("Backup set required"));
        if (!set.endsWith(QLatin1String(".001")))
            return fail(VerifySetEdit, QStringLiteral("Backup set requires a .001 extension"));
        return LoadSetCatalog();
    }
    default:
        return true;
    }
}

// Reads the catalog of the set named on the active tab and shows its comment and date, for restore
// also its files as a tree. False after a failure, which has been shown to the user by then; the
// restore tree is left empty in that case.
bool TfmDataBackup::LoadSetCatalog()
{
    const bool restore = MainPage->currentIndex() == 1;
    QLineEdit *setEdit = restore ? RestoreSetEdit : VerifySetEdit;
    QLineEdit *password = restore ? RestorePasswordEdit : VerifyPasswordEdit;
    ui::WaitCursor wait;
    StatusBar->showMessage(QStringLiteral("Retrieving backup set information..."));
    if (restore)
        RestoreTree->clear();
    TUBackPro engine;
    engine.SpanDisks = true;
    // A password is all that asks for decryption; with none typed the set is read as an
    // unencrypted one.
    engine.EncryptData = !password->text().isEmpty();
    engine.EncryptKey = password->text();
    const QFileInfo set(QDir::fromNativeSeparators(setEdit->text()));
    engine.BackupDestination = set.absolutePath() + QLatin1Char('/');
    // completeBaseName cuts only the last extension, so "May.2.001" gives "May.2" where baseName()
    // would give "May".
    engine.ArchiveBaseName = set.completeBaseName();
    int rc = 0;
    try {
        rc = engine.Catalog();
    } catch (const std::exception &) {
        // An exception becomes an ordinary error code, so both kinds of failure meet in the
        // message below and the status bar is still cleared.
        rc = 1;
    }
    QString comment;
    // The comment is asked for only once the catalog has been read without error.
    if (rc == 0)
        engine.RetrieveComment(comment);
    bool ok = rc == 0;
    if (!ok) {
        ui::showError(QStringLiteral("Unable to retrieve backup set catalog for,\r") + setEdit->text() + QStringLiteral("\r\r") + BackupErrorText(rc),
                      this, caption());
    } else {
        // The date shown is the time at which the set's .001 file was last changed.
        const QString created = QStringLiteral("Created: ") + QLocale::system().toString(set.lastModified(), QLocale::ShortFormat);
        (restore ? RestoreCommentEdit : VerifyCommentEdit)->setText(comment);
        (restore ? RestoreDateLabel : VerifyDateLabel)->setText(created);
        if (restore) {
            // With sorting on, the tree would be put in order again during the filling. It is
            // switched back on when all nodes are in.
            RestoreTree->setSortingEnabled(false);
            // First pass: each folder once, in text order, so the branches exist before the files.
            // "C:\Data\a.txt" and "C:\Data\b.txt" both give "C:\Data\", which is kept a single
            // time.
            QStringList folders;
            for (const TArchiveEntry &entry : engine.FileList())
                folders << entry.FileName.left(entry.FileName.lastIndexOf(u'\\') + 1);
            folders.removeDuplicates();
            folders.sort();
            for (const QString &folder : std::as_const(folders))
                AddFolderNodes(folder);
            for (const TArchiveEntry &entry : engine.FileList()) {
                // Second pass: the folder is there already, so AddFolderNodes only finds it and
                // returns the node to hang the file on.
                QTreeWidgetItem *parent = AddFolderNodes(entry.FileName.left(entry.FileName.lastIndexOf(u'\\') + 1));
                auto *file = new QTreeWidgetItem(parent, {entry.FileName.mid(entry.FileName.lastIndexOf(u'\\') + 1)});
                file->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
                // This mark alone tells files from folders. RestoreNodePath gives a path only for
                // marked nodes, and AddFolderNodes passes them over when it looks for a folder of
                // the same name.
                file->setData(0, Qt::UserRole, QStringLiteral("file"));
                file->setFlags(file->flags() | Qt::ItemIsUserCheckable);
                file->setCheckState(0, Qt::Unchecked);
            }
            RestoreTree->setSortingEnabled(true);
            RestoreTree->sortByColumn(0, Qt::AscendingOrder);
        }
    }
    StatusBar->clearMessage();
    // Picks from an earlier catalog must not stay, as their nodes are gone. This also holds after
    // a failure, when the tree is empty.
    if (restore)
        RestoreSelection.clear();
    return ok;
}

// Finds or creates the chain of nodes for a folder path ending in a backslash and returns the last
// one. Calling it again with the same path adds nothing. RestoreNodePath reverses the naming used
// here, so the two must be changed together.
QTreeWidgetItem *TfmDataBackup::AddFolderNodes(const QString &folder)
{
    QString rootText;
    QString rest;
    QStyle::StandardPixmap rootIcon = QStyle::SP_DriveHDIcon;
    // A network path keeps its server as the root: "\\srv\data\x\" gives the root "\\srv" and the
    // rest "data\x\". The search starts at 2 to pass the leading pair of backslashes.
    if (folder.startsWith(QLatin1String("\\\\"))) {
        const qsizetype end = folder.indexOf(u'\\', 2);
        rootText = folder.left(end < 0 ? folder.size() : end);
        rest = end < 0 ? QString() : folder.mid(end + 1);
        rootIcon = QStyle::SP_DriveNetIcon;
    } else {
        // "C:\Data\Sub\" gives the root "(C:)" and, from position 3, the rest "Data\Sub\".
        // SkipEmptyParts below drops the empty piece after the last backslash.
        rootText = QLatin1Char('(') + folder.left(2) + QLatin1Char(')');
        rest = folder.mid(3);
    }
    // Without a parent the node goes to the top level of the tree. Each node gets a check state,
    // as the tree draws a tick box only for items that have one.
    auto makeNode = [this](QTreeWidgetItem *parent, const QString &text, QStyle::StandardPixmap icon) {
        auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(RestoreTree, {text});
        node->setIcon(0, style()->standardIcon(icon));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        return node;
    };
    QTreeWidgetItem *current = nullptr;
    for (int i = 0; i < RestoreTree->topLevelItemCount(); ++i)
        if (RestoreTree->topLevelItem(i)->text(0) == rootText)
            current = RestoreTree->topLevelItem(i);
    if (!current)
        current = makeNode(nullptr, rootText, rootIcon);
    for (const QString &name : rest.split(u'\\', Qt::SkipEmptyParts)) {
        QTreeWidgetItem *found = nullptr;
        // The file mark is tested because a file and a folder node may carry the same text.
        for (int i = 0; i < current->childCount() && !found; ++i)
            if (current->child(i)->text(0) == name && current->child(i)->data(0, Qt::UserRole).toString() != QLatin1String("file"))
                found = current->child(i);
        current = found ? found : makeNode(current, name, QStyle::SP_DirIcon);
    }
    return current;
}

// Builds the path from the leaf upwards; a folder or a null node gives an empty text. The result
// has the spelling of the catalog, for example "C:\Data\a.txt".
QString TfmDataBackup::RestoreNodePath(QTreeWidgetItem *node) const
{
    if (!node || node->data(0, Qt::UserRole).toString() != QLatin1String("file"))
        return {};
    QString path = node->text(0);
    for (QTreeWidgetItem *up = node->parent(); up; up = up->parent()) {
        QString text = up->text(0);
        // Only a root can be a drive in brackets, so "(C:)" becomes "C:" there, while a folder
        // that is really called "(old)" further down keeps its brackets.
        if (!up->parent() && text.startsWith(u'(') && text.endsWith(u')'))
            text = text.mid(1, text.size() - 2);
        path = text + QLatin1Char('\\') + path;
    }
    return path;
}

// Sets one node and brings RestoreSelection into line with it; with `descend` the whole branch
// follows. The caller has to hold m_marking, or each setCheckState would start the tree's handler
// again.
void TfmDataBackup::markNode(QTreeWidgetItem *node, bool ticked, bool descend)
{
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    const QString path = RestoreNodePath(node);
    if (!path.isEmpty()) {
        // Removing before adding keeps each path in the list once, even when a file that was
        // ticked is ticked again through its folder.
        RestoreSelection.removeAll(path);
        if (ticked) {
            RestoreSelection.append(path);
            RestoreSelection.sort();
        }
    }
    if (!descend)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        markNode(node->child(i), ticked, true);
}

// Only flips the tick. The tree's handler then does the rest, so the effect is that of a click on
// the box.
void TfmDataBackup::toggleRestoreNode(QTreeWidgetItem *node)
{
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Turns the four fixed rows into files and masks by row number. The last row stands for four
// entries, so the result holds between none and seven.
QStringList TfmDataBackup::standardIncludes() const
{
    QStringList includes;
    if (SrcList->item(0)->checkState() == Qt::Checked)
        includes << m_sources.dataFile;
    if (SrcList->item(1)->checkState() == Qt::Checked)
        includes << m_sources.massMailFile;
    if (SrcList->item(2)->checkState() == Qt::Checked)
        includes << QDir(m_sources.documentFolder).filePath(QStringLiteral("*.*"));
    if (SrcList->item(3)->checkState() == Qt::Checked)
        includes << QDir(m_sources.programFolder).filePath(QStringLiteral("STARTUP.INI"))
                 << QDir(m_sources.userFolder).filePath(QStringLiteral("*.INI"))
                 << QDir(m_sources.programFolder).filePath(QStringLiteral("Quorvin System.abs"))
                 << QDir(m_sources.programFolder).filePath(QStringLiteral("USERDCT.TXT"));
    return includes;
}

// Copies all sheets into one job, whichever tab is active; `kind` says which part matters. The run
// works from this copy and not from the controls.
BackupJob TfmDataBackup::job() const
{
    BackupJob job;
    // The tab index is used as the kind directly, so the tabs must stay in the order of the
    // RunKind enumerators.
    job.kind = RunKind(MainPage->currentIndex());
    job.programFolder = m_sources.programFolder;
    job.dataFolder = m_sources.dataFolder;
    job.location = QDir::fromNativeSeparators(BackupLocationEdit->text());
    job.baseName = BackupBaseNameEdit->text();
    job.hiddenSysFiles = BackupHiddenCheck->isChecked();
    job.mode = BackupModeGroup->checkedId();
    job.openFiles = BackupOpenFilesCheck->isChecked();
    job.segmentSizeText = segsize->text();
    job.comment = BackupCommentEdit->text();
    job.compression = BackupCompressionGroup->checkedId();
    job.useEncryption = BackupUseEncryptionCheck->isChecked();
    job.backupPassword = BackupPasswordEdit->text();
    job.eraseTarget = BackupEraseTargetCheck->isChecked();
    job.includes = standardIncludes();
    for (int i = 0; i < BackupIncludeTree->count(); ++i)
        job.includes << BackupIncludeTree->item(i)->text();
    for (int i = 0; i < BackupExcludeTree->count(); ++i)
        job.excludes << BackupExcludeTree->item(i)->text();
    job.backupCreateLog = BackupCreateLogCheck->isChecked();
    // An empty edit, as in the modes without a date, gives an invalid date and so an invalid time.
    job.specialDate = QLocale::system().toDate(BackupSpecialDateEdit->text().trimmed(), QLocale::ShortFormat).startOfDay();
    job.verifyDuringBackup = BackupVerifyCheck->isChecked();
    job.keepArchiveFlags = BackupKeepArchiveFlagsCheck->isChecked();
    job.backupSkipLocks = BackupSkipLocksCheck->isChecked();
    // Finds the databases that are part of this backup. Canonical paths make different spellings
    // of the same file equal.
    QStringList included;
    for (const QString &entry : std::as_const(job.includes))
        included << QFileInfo(entry).canonicalFilePath();
    for (const OpenDatabase &database : m_sources.databases) {
        const QString canonical = QFileInfo(database.fileName).canonicalFilePath();
        // A mask such as "C:\Docs\*.*", or an entry with " /S", names no existing file and leaves
        // an empty path in `included`. Without the first test, a database whose file is missing
        // would match it. A database reached only through a mask is therefore not listed.
        if (!canonical.isEmpty() && included.contains(canonical))
            job.openDatabases << database;
    }

    const bool verify = job.kind == RunKind::Verify;
    // Restore and verify share these two fields; for a backup they carry the restore sheet's
    // texts.
    job.setPath = QDir::fromNativeSeparators(verify ? VerifySetEdit->text() : RestoreSetEdit->text());
    job.setPassword = verify ? VerifyPasswordEdit->text() : RestorePasswordEdit->text();
    job.restoreSelection = RestoreSelection;
    job.restoreCreateLog = RestoreCreateLogCheck->isChecked();
    job.restoreToOriginal = RestoreToOriginalCheck->isChecked();
    job.restoreAttributes = RestoreAttributesCheck->isChecked();
    job.restoreMode = RestoreModeGroup->checkedId();
    job.restoreTo = QDir::fromNativeSeparators(RestoreLocationEdit->text());
    job.restoreSkipLocks = RestoreSkipLocksCheck->isChecked();
    job.verifyCreateLog = VerifyCreateLogCheck->isChecked();
    return job;
}

// Disconnects the program's data for the time of the run and connects it again whatever way the
// run ends. Without a setConnected function both steps are skipped.
void TfmDataBackup::StartRun()
{
    if (m_sources.setConnected)
        m_sources.setConnected(false);
    // Reconnects in its destructor, so an exception from the run cannot leave the data
    // disconnected.
    struct Reconnect
    {
        const BackupSources &sources;
        ~Reconnect()
        {
            if (!sources.setConnected)
                return;
            // Destructors are noexcept by default, so an exception that left this one would end
            // the program.
            try {
                sources.setConnected(true);
            } catch (const std::exception &e) {
                // A restored database that cannot be opened must not end the program here.
                ui::showError(QString::fromStdString(e.what()));
            }
        }
    } reconnect{m_sources};
    // Declared after `reconnect` and so destroyed before it: the status window is gone when the
    // data is connected again. The order of the two must stay.
    TStatusForm status(job(), this);
    status.exec();
    // The run may have switched the emptying off; the box follows, so the next run from this
    // window starts with it off as well.
    if (status.EraseTargetTurnedOff)
        BackupEraseTargetCheck->setChecked(false);
}

// Loads a file set into the backup sheet, asking for the file when none is given. A cancelled
// dialog or a set that cannot be read leaves the sheet as it was, since the controls are touched
// only after the load has succeeded.
void TfmDataBackup::FileOpenClick(const QString &file)
{
    QString path = file;
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Open File Set"), QString(),
                                            QStringLiteral("File Sets (*.SET *.set);;All Files (*)"));
    if (path.isEmpty())
        return;
    FileSet set;
    QString error;
    if (!LoadFileSet(path, set, &error)) {
        ui::showError(error, this, caption());
        return;
    }
    // The entries are added behind those already in the two lists; nothing is removed. The ticks
    // of the four fixed rows are not part of a set and stay as they are.
    for (const QString &entry : std::as_const(set.include))
        new QListWidgetItem(style()->standardIcon(entry.contains(u'*') || entry.contains(u'?') ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon),
                            entry, BackupIncludeTree);
    for (const QString &entry : std::as_const(set.exclude))
        new QListWidgetItem(style()->standardIcon(entry.contains(u'*') || entry.contains(u'?') ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon),
                            entry, BackupExcludeTree);
    // A current row enables the Remove button.
    if (BackupIncludeTree->count() > 0)
        BackupIncludeTree->setCurrentRow(0);
    if (BackupExcludeTree->count() > 0)
        BackupExcludeTree->setCurrentRow(0);
    BackupLocationEdit->setText(set.location);
    BackupBaseNameEdit->setText(set.baseName);
    // Both values are button ids: 0 to 3 for the mode and 0 to 2 for the compression. A set holds
    // no date, so after mode 3 the user still has to type one before the last page lets a run
    // start.
    BackupModeGroup->button(set.mode)->setChecked(true);
    BackupCompressionGroup->button(set.compression)->setChecked(true);
    BackupOpenFilesCheck->setChecked(set.backupOpenFiles);
    BackupSkipLocksCheck->setChecked(set.skipLocks);
    BackupHiddenCheck->setChecked(set.backupHiddenFiles);
    BackupEraseTargetCheck->setChecked(set.eraseTarget);
    BackupUseEncryptionCheck->setChecked(set.encryption);
    BackupVerifyCheck->setChecked(set.verify);
    BackupCreateLogCheck->setChecked(set.createLog);
    BackupPasswordEdit->setText(set.password);
    BackupCommentEdit->setText(set.comment);
    UpdateWizardControls();
}

// Writes the backup sheet to a file set as it stands, without the checks of the wizard steps, so
// an unfinished sheet can be saved too.
void TfmDataBackup::FileSaveClick(const QString &file)
{
    QString path = file;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save File Set"), QStringLiteral("Untitled.SET"),
                                            QStringLiteral("File Sets (*.SET *.set);;All Files (*)"));
    if (path.isEmpty())
        return;
    FileSet set;
    for (int i = 0; i < BackupIncludeTree->count(); ++i)
        set.include << BackupIncludeTree->item(i)->text();
    for (int i = 0; i < BackupExcludeTree->count(); ++i)
        set.exclude << BackupExcludeTree->item(i)->text();
    set.location = BackupLocationEdit->text();
    set.baseName = BackupBaseNameEdit->text();
    set.mode = BackupModeGroup->checkedId();
    set.compression = BackupCompressionGroup->checkedId();
    set.backupOpenFiles = BackupOpenFilesCheck->isChecked();
    set.skipLocks = BackupSkipLocksCheck->isChecked();
    set.backupHiddenFiles = BackupHiddenCheck->isChecked();
    set.eraseTarget = BackupEraseTargetCheck->isChecked();
    set.encryption = BackupUseEncryptionCheck->isChecked();
    set.verify = BackupVerifyCheck->isChecked();
    set.createLog = BackupCreateLogCheck->isChecked();
    set.password = BackupPasswordEdit->text();
    set.comment = BackupCommentEdit->text();
    // The password goes to SaveFileSet as typed, and protecting it is that function's task. A
    // failure there also brings up this message.
    if (!SaveFileSet(path, set))
        ui::showError(QStringLiteral("The file set cannot be saved to\r") + QDir::toNativeSeparators(path), this, caption());
    UpdateWizardControls();
}

} // namespace backup
