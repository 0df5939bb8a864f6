/*
 * Offers a tabbed dialog whose Backup page gathers sources and options and hands them to
 * RunZipBackup; the Restore page is laid out, but its start button is disabled. The constructor
 * builds both pages first, then sets defaults, then lays stored settings over them, an order the
 * code needs because the later steps use the widgets. Starting a backup turns the widgets into
 * options, masks and progress callbacks, and a small progress window follows the run. Settings are
 * written back when the dialog ends. Folder paths come from two configuration files that the
 * caller supplies and that may be absent.
 */
#include "backup/fmzipbackup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

#include "backup/zipbackup.h"
#include "platform/archive/ziparchive.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace backup {

namespace {

// Names the stored window placement and settings; changing it would lose what users have saved.
const char *const kSection = "ZipBackupWindow";
// The position matters twice: ticks are passed to ZipBackupStandardMasks as a plain list in this
// order, and they are stored under SrcList.Checked0 to SrcList.Checked6. Reordering would attach a
// saved tick to another item.
const char *const kItems[] = {"Client Data", "Activity Calendar", "Imaging", "Mass Mailing",
                              "Documents", "Shared", "User Configuration Files"};
// The list index is cast straight to ZipDeflation when a backup starts, so this order has to
// follow that type's values. The stored setting is the text, so renaming an entry makes a saved
// choice fall back to the default.
const char *const kCompressions[] = {"Normal", "Fast", "Superfast", "Maximum"};

// Creates a box, adds it to the layout and returns it. It starts unticked, and that is the default
// of the options until a stored value says otherwise.
QCheckBox *option(const QString &caption, QWidget *parent, QLayout *into)
{
    auto *box = new QCheckBox(caption, parent);
    into->addWidget(box);
    return box;
}

} // namespace

// The name holds the day but no time, so a second backup on the same day proposes the same file.
// With the year first, the files also sort by age.
QString ZipBackupDefaultName(const QString &backupFolder)
{
    return os::joinPath(backupFolder, QStringLiteral("QVBKP-") + os::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".ZIP"));
}

// Frameless, so it has no title bar with a close button; the backup handler creates it and deletes
// it when the run is over.
TfmZipProgress::TfmZipProgress(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(panel);
    StatusLabel = new QLabel(QStringLiteral("Preparing the archive..."), panel);
    StatusLabel->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(StatusLabel);
    layout->addWidget(panel);
    Gauge2 = new QProgressBar(this);
    Gauge1 = new QProgressBar(this);
    // Gauge2 is added first and therefore sits on top. It shows the current file, while the taller
    // Gauge1 below shows the whole run.
    for (QProgressBar *g : {Gauge2, Gauge1}) {
        g->setRange(0, 100);
        g->setValue(0);
        g->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
        layout->addWidget(g);
    }
    Gauge1->setMinimumHeight(28);
    setCursor(Qt::WaitCursor);
    resize(420, 120);
    // Centred by hand after the resize, since the size must be final. For 420 by 120 the window's
    // own centre is (209, 59), so on a free area of 1920 by 1040 at the origin, with centre (959,
    // 519), the window moves to (750, 460).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The sources are kept in m_sources before the pages are built, because the default file name
// below is read through configured.
TfmZipBackup::TfmZipBackup(const ZipToolSources &sources, QWidget *parent) : QDialog(parent), m_sources(sources)
{
    setWindowTitle(QStringLiteral("ZIP Backup/Restore"));
    auto *layout = new QVBoxLayout(this);
    TNbackup = new QTabWidget(this);
    TNbackup->addTab(buildBackupTab(), QStringLiteral("&Backup"));
    TNbackup->addTab(buildRestoreTab(), QStringLiteral("&Restore"));
    layout->addWidget(TNbackup, 1);

    CBCompression->setCurrentIndex(0);
    // The proposed file name is worked out afresh each time the dialog is built and is not among
    // the stored settings.
    FilenameEdit1->setText(QDir::toNativeSeparators(ZipBackupDefaultName(configured("Directories", "DataBackup"))));
    m_storage = ui::attachPlacement(this, QString::fromLatin1(kSection));
    if (m_storage)
        m_storage->activate();
    readStoredSettings();
    // Applied after the stored placement, as a lower limit only: a window of 500 by 700 becomes
    // 640 by 700, and a larger one keeps its size.
    resize(std::max(width(), 640), std::max(height(), 520));
}

TfmZipBackup::~TfmZipBackup() = default;

// The key User is read from the startup file and every other key from the user file, whatever the
// section. An absent file gives an empty string, so callers must be ready for an empty path.
QString TfmZipBackup::configured(const char *section, const char *key) const
{
    const config::IniFile *ini = QByteArray(key) == "User" ? m_sources.startupIni : m_sources.userIni;
    if (!ini)
        return {};
    return os::toLocalPath(ini->readString(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed());
}

QWidget *TfmZipBackup::buildBackupTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;

    auto *sources = new QGroupBox(QStringLiteral("Source Files To Backup"), tab);
    auto *sourcesLayout = new QVBoxLayout(sources);
    auto *splitter = new QSplitter(Qt::Vertical, sources);
    SrcList = new QListWidget(splitter);
    SrcList->setToolTip(QStringLiteral("Checked = include in backup\nUnchecked = exclude from backup"));
    for (const char *item : kItems) {
        auto *entry = new QListWidgetItem(QString::fromLatin1(item), SrcList);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // The check state has to be set explicitly; the flag alone does not make the list draw a
        // check box.
        entry->setCheckState(Qt::Checked);
    }
    FilesToBackup = new QPlainTextEdit(splitter);
    FilesToBackup->setToolTip(QStringLiteral("Additional folders and/or file paths to include in backup\n(use /S at end of line to include subfolders)"));
    FilesToBackup->setPlaceholderText(QStringLiteral("Additional folders and/or file paths, one per line"));
    sourcesLayout->addWidget(splitter);
    top->addWidget(sources, 3);

    auto *options = new QGroupBox(QStringLiteral("Options"), tab);
    auto *optionsLayout = new QVBoxLayout(options);
    auto *compressionRow = new QHBoxLayout;
    compressionRow->addWidget(new QLabel(QStringLiteral("Compression"), options));
    CBCompression = new QComboBox(options);
    for (const char *c : kCompressions)
        CBCompression->addItem(QString::fromLatin1(c));
    compressionRow->addWidget(CBCompression, 1);
    optionsLayout->addLayout(compressionRow);
    CBEncryptData = option(QStringLiteral("Password Protect"), options, optionsLayout);
    EDEncryptKey = new QLineEdit(options);
    EDEncryptKey->setEchoMode(QLineEdit::Password);
    EDEncryptKey->setMaxLength(20);
    // Hidden until Password Protect is ticked, which the toggled connection below takes care of.
    EDEncryptKey->setVisible(false);
    optionsLayout->addWidget(EDEncryptKey);
    CBLogFile = option(QStringLiteral("Create Log File"), options, optionsLayout);
    CBStripDrive = option(QStringLiteral("Strip Drive Letter"), options, optionsLayout);
    CBStripPath = option(QStringLiteral("Strip Path"), options, optionsLayout);
    CBRecurseSubdirectories = option(QStringLiteral("Recurse Subdirectories"), options, optionsLayout);
    CBFreshenFiles = option(QStringLiteral("Freshen Files"), options, optionsLayout);
    CBReplaceFiles = option(QStringLiteral("Replace Files"), options, optionsLayout);
    CBRemoveDots = option(QStringLiteral("Remove Dots"), options, optionsLayout);
    AllowSpanning = option(QStringLiteral("A&llow Spanning"), options, optionsLayout);
    auto *spanRow = new QHBoxLayout;
    spanRow->addWidget(new QLabel(QStringLiteral("Image Size"), options));
    SpanThreshold = new QSpinBox(options);
    // The upper limit stays below 2,147,483,647, the largest value the spin box's int can hold.
    SpanThreshold->setRange(0, 2'000'000'000);
    SpanThreshold->setSingleStep(1000);
    SpanThreshold->setValue(1'440'000);
    SpanThreshold->setGroupSeparatorShown(true);
    SpanThreshold->setEnabled(false);
    spanRow->addWidget(SpanThreshold, 1);
    optionsLayout->addLayout(spanRow);
    optionsLayout->addStretch();
    top->addWidget(options, 2);
    layout->addLayout(top, 1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Backup File Name"), tab), 0, 0);
    FilenameEdit1 = new QLineEdit(tab);
    grid->addWidget(FilenameEdit1, 0, 1);
    auto *browse = new QPushButton(QStringLiteral("..."), tab);
    browse->setToolTip(QStringLiteral("Choose the backup file"));
    grid->addWidget(browse, 0, 2);
    auto *description = new QLabel(QStringLiteral("&Description "), tab);
    grid->addWidget(description, 1, 0);
    BackupDescription = new QLineEdit(QStringLiteral("Quorvin ZIP Backup"), tab);
    description->setBuddy(BackupDescription);
    grid->addWidget(BackupDescription, 1, 1, 1, 2);
    layout->addLayout(grid);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Start Backup"), QStringLiteral("&Close")},
                                                           .alignment = ui::FootAlignment::Centre});
    StartBackupBtn = buttons.at(0);
    CloseBtn = buttons.at(1);

    // These two connections keep the dependent fields in step with their boxes, also when code
    // changes the tick, as happens while stored settings are read or when a backup finds no
    // password.
    connect(CBEncryptData, &QCheckBox::toggled, EDEncryptKey, &QWidget::setVisible);
    connect(AllowSpanning, &QCheckBox::toggled, SpanThreshold, &QWidget::setEnabled);
    // Choosing a file only fills in the edit field and writes nothing, so the overwrite question
    // is turned off. Cancelling returns an empty name and leaves the field alone.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Backup File Name"), FilenameEdit1->text(),
                                                          QStringLiteral("ZIP Files (*.ZIP *.zip);;All Files (*)"), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty())
            FilenameEdit1->setText(QDir::toNativeSeparators(file));
    });
    connect(StartBackupBtn, &QPushButton::clicked, this, &TfmZipBackup::StartBackupBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    return tab;
}

// Most widgets here stay local, since nothing outside this method uses them; their parents own
// them. Browsing fills in the file name but starts nothing.
QWidget *TfmZipBackup::buildRestoreTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    auto *from = new QGroupBox(QStringLiteral("Restore From"), tab);
    auto *fromLayout = new QGridLayout(from);
    RestoreFilename = new QLineEdit(from);
    RestoreFilename->setToolTip(QStringLiteral("The path and file name of the archive file to restore from.\n\n"
                                               "If archive spans multiple disks do not include file extension."));
    fromLayout->addWidget(RestoreFilename, 0, 0);
    auto *browse = new QPushButton(QStringLiteral("..."), from);
    fromLayout->addWidget(browse, 0, 1);
    auto *select = new QPushButton(QStringLiteral("Select &Files"), from);
    select->setEnabled(false);
    fromLayout->addWidget(select, 0, 2);
    fromLayout->addWidget(new QLabel(QStringLiteral("Encryption Key"), from), 1, 0);
    RestoreKeyEdit = new QLineEdit(from);
    RestoreKeyEdit->setEchoMode(QLineEdit::Password);
    fromLayout->addWidget(RestoreKeyEdit, 2, 0);
    layout->addWidget(from);
    auto *destination = new QGroupBox(QStringLiteral("Destination"), tab);
    auto *destinationLayout = new QVBoxLayout(destination);
    auto *original = new QRadioButton(QStringLiteral(" &Original Location"), destination);
    original->setChecked(true);
    destinationLayout->addWidget(original);
    destinationLayout->addWidget(new QRadioButton(QStringLiteral(" &Alternate Location"), destination));
    layout->addWidget(destination);
    auto *listing = new QTreeWidget(tab);
    listing->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Size"), QStringLiteral("Packed"), QStringLiteral("Date")});
    layout->addWidget(listing, 1);
    auto *note = new QLabel(QStringLiteral("Restoring from a ZIP backup is not offered here: open the archive with a zip program."), tab);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The default-button role is declined here, so it does not compete with Start Backup, which
    // belongs to the same dialog.
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Start Restore"), QStringLiteral("&Close")},
                                                           .alignment = ui::FootAlignment::Centre, .firstIsDefault = false});
    StartRestoreBtn = buttons.at(0);
    StartRestoreBtn->setEnabled(false);
    connect(buttons.at(1), &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Select Archive File"), RestoreFilename->text(),
                                                          QStringLiteral("Quorvin Backup Disk 1 (*.001);;All Files (*)"));
        if (!file.isEmpty())
            RestoreFilename->setText(QDir::toNativeSeparators(file));
    });
    return tab;
}

// Lays saved values over the defaults. Each read passes the widget's present state as its fallback
// where there is one, so a missing entry changes nothing. The keys must match those in
// writeStoredSettings.
void TfmZipBackup::readStoredSettings()
{
    if (!m_storage)
        return;
    const ui::FormStorage &s = *m_storage;
    const QString lines = s.readString(QStringLiteral("FilesToBackup.Lines"));
    // The lines are kept as one value with "|" between them: a value cannot hold a line break.
    if (!lines.isEmpty())
        FilesToBackup->setPlainText(lines.split(u'|').join(u'\n'));
    // A stored text that is no longer in the list gives -1, and the current choice is kept.
    const int compression = CBCompression->findText(s.readString(QStringLiteral("CBCompression.Text"), CBCompression->currentText()));
    if (compression >= 0)
        CBCompression->setCurrentIndex(compression);
    auto tick = [&s](QCheckBox *box, const char *key) { box->setChecked(s.readBool(QString::fromLatin1(key), box->isChecked())); };
    tick(AllowSpanning, "AllowSpanning.Checked");
    SpanThreshold->setValue(s.readInteger(QStringLiteral("SpanThreshold.Value"), SpanThreshold->value()));
    // Comes after the AllowSpanning tick, whose toggled signal already sets the enabled state; a
    // stored value then has the last word, and without one the tick decides.
    SpanThreshold->setEnabled(s.readBool(QStringLiteral("SpanThreshold.Enabled"), AllowSpanning->isChecked()));
    tick(CBLogFile, "CBLogFile.Checked");
    tick(CBStripDrive, "CBStripDrive.Checked");
    tick(CBStripPath, "CBStripPath.Checked");
    tick(CBRemoveDots, "CBRemoveDots.Checked");
    tick(CBReplaceFiles, "CBReplaceFiles.Checked");
    tick(CBFreshenFiles, "CBFreshenFiles.Checked");
    tick(CBRecurseSubdirectories, "CBRecurseSubdirectories.Checked");
    // Limited to the two pages that exist: a stored 5 selects page 1, and a stored -1 selects page
    // 0.
    TNbackup->setCurrentIndex(std::clamp(s.readInteger(QStringLiteral("TNbackup.PageIndex"), 0), 0, 1));
    // An item without a stored tick is included in the backup by default.
    for (int i = 0; i < SrcList->count(); ++i)
        SrcList->item(i)->setCheckState(s.readBool(QStringLiteral("SrcList.Checked%1").arg(i), true) ? Qt::Checked : Qt::Unchecked);
}

// Password Protect and the password itself are not written, so protection has to be chosen again
// each time the dialog is opened.
void TfmZipBackup::writeStoredSettings()
{
    if (!m_storage)
        return;
    ui::FormStorage &s = *m_storage;
    QStringList lines = FilesToBackup->toPlainText().split(u'\n');
    // Blank lines at the end are dropped before joining: the lines a, b and two empty ones are
    // stored as a|b. Blank lines in the middle are kept, and the backup skips them.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    s.writeString(QStringLiteral("FilesToBackup.Lines"), lines.join(u'|'));
    s.writeString(QStringLiteral("CBCompression.Text"), CBCompression->currentText());
    auto tick = [&s](QCheckBox *box, const char *key) { s.writeBool(QString::fromLatin1(key), box->isChecked()); };
    tick(AllowSpanning, "AllowSpanning.Checked");
    s.writeInteger(QStringLiteral("SpanThreshold.Value"), SpanThreshold->value());
    s.writeBool(QStringLiteral("SpanThreshold.Enabled"), SpanThreshold->isEnabled());
    tick(CBLogFile, "CBLogFile.Checked");
    tick(CBStripDrive, "CBStripDrive.Checked");
    tick(CBStripPath, "CBStripPath.Checked");
    tick(CBRemoveDots, "CBRemoveDots.Checked");
    tick(CBReplaceFiles, "CBReplaceFiles.Checked");
    tick(CBFreshenFiles, "CBFreshenFiles.Checked");
    tick(CBRecurseSubdirectories, "CBRecurseSubdirectories.Checked");
    s.writeInteger(QStringLiteral("TNbackup.PageIndex"), TNbackup->currentIndex());
    for (int i = 0; i < SrcList->count(); ++i)
        s.writeBool(QStringLiteral("SrcList.Checked%1").arg(i), SrcList->item(i)->checkState() == Qt::Checked);
}

// The Close buttons reach this through reject, so settings are saved without a backup having been
// run. It must come before the base call, which ends the dialog.
void TfmZipBackup::done(int result)
{
    writeStoredSettings();
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

void TfmZipBackup::StartBackupBtnClick()
{
    const QString name = FilenameEdit1->text().trimmed();
    const QString upper = name.toUpper();
    // A drive's top folder is not a file to write an archive into.
    if (upper == QLatin1String("C:\\") || upper == QLatin1String("C:") || upper == QLatin1String("/")) {
        ui::showError(QStringLiteral("ERROR! Cannot Write Top Level Folder C:\\"), this);
        return;
    }
    // The progress callbacks process events during the run, so clicks can arrive in the middle of
    // it. With Start Backup left enabled, a second run could begin and replace m_progress while
    // the first still uses it.
    StartBackupBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    m_progress = new TfmZipProgress(this);
    m_progress->show();
    // Held in an optional so that the wait cursor can be ended by hand before a message box opens,
    // rather than at the end of the method.
    std::optional<ui::WaitCursor> hourglass(std::in_place);

    ZipBackupOptions options;
    options.archive = os::toLocalPath(name);
    options.deflation = ZipDeflation(CBCompression->currentIndex());
    // With spanning off the threshold is passed as 0, whatever number is left in the disabled
    // field.
    options.spanThreshold = AllowSpanning->isChecked() ? SpanThreshold->value() : 0;
    const QString backupFolder = configured("Directories", "DataBackup");
    if (CBLogFile->isChecked())
        options.logFile = os::joinPath(backupFolder, QStringLiteral("QVBKP-") + os::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".LOG"));
    options.recurse = CBRecurseSubdirectories->isChecked();
    options.stripDrive = CBStripDrive->isChecked();
    options.stripPath = CBStripPath->isChecked();
    options.removeDots = CBRemoveDots->isChecked();
    options.replace = CBReplaceFiles->isChecked();
    options.freshen = CBFreshenFiles->isChecked();
    if (CBEncryptData->isChecked()) {
        // Ticking the box without giving a password does not stop the run: after the warning the
        // box is cleared and the archive is made without one. Clearing it also hides the password
        // field.
        if (EDEncryptKey->text().isEmpty()) {
            ui::showWarning(QStringLiteral("ERROR:  No Encryption Key! Encryption Disabled"), this);
            CBEncryptData->setChecked(false);
        } else {
            options.password = EDEncryptKey->text().toUtf8();
        }
    }
    options.comment = BackupDescription->text();

    ZipBackupFolders folders;
    folders.data = configured("Directories", "Data");
    folders.contact = configured("Directories", "Contact");
    folders.imaging = configured("Directories", "Imaging");
    folders.massMail = configured("Directories", "MassMail");
    folders.document = configured("Directories", "Document");
    folders.shared = configured("Directories", "Shared");
    folders.programFolder = m_sources.programFolder;
    folders.userFolder = configured("Directories", "User");
    // One entry per list row, in the order of kItems, including unticked ones, because the masks
    // are chosen by position.
    QList<bool> ticks;
    for (int i = 0; i < SrcList->count(); ++i)
        ticks << (SrcList->item(i)->checkState() == Qt::Checked);
    options.masks = ZipBackupStandardMasks(folders, ticks);
    // The user's own lines are added after the standard masks. They are passed on as typed,
    // including a /S at the end; trimming serves only to detect blank lines.
    for (const QString &line : FilesToBackup->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty())
            options.masks << line;

    ZipBackupProgress progress;
    // The backup runs in this same thread, so without processing events here the window would not
    // be repainted until the end. Both callbacks use m_progress, which must therefore live until
    // RunZipBackup returns.
    progress.overall = [this](int percent) {
        m_progress->Gauge1->setValue(percent);
        QCoreApplication::processEvents();
    };
    progress.item = [this](const QString &file, int percent) {
        m_progress->Gauge2->setValue(percent);
        m_progress->StatusLabel->setText(file);
        QCoreApplication::processEvents();
    };
    // Keeps the error text until the progress window and wait cursor are gone; an empty text means
    // that the archive was made.
    QString failure;
    ZipBackupResult result;
    try {
        result = RunZipBackup(options, progress);
    } catch (const archive::ArchiveError &e) {
        failure = e.message();
    }
    // Deleted at once instead of being left to its parent, which would keep it until the whole
    // dialog goes. The pointer is then cleared so that it does not dangle.
    delete m_progress;
    m_progress = nullptr;
    hourglass.reset();
    StartBackupBtn->setEnabled(true);
    CloseBtn->setEnabled(true);
    // After an error the dialog stays open with its fields intact, so the user can correct them
    // and start again.
    if (!failure.isEmpty()) {
        ui::showError(failure, this);
        return;
    }
    QString text = QStringLiteral("ZIP Backup Completed");
    // Files that could not be read do not make the run fail; a count of 3 adds a sentence
    // beginning with "3 file(s)" to the success message.
    if (result.unreadable > 0)
        text += QStringLiteral("\r\r%1 file(s) could not be read and were left out.").arg(result.unreadable);
    ui::showInformation(text, this);
}

} // namespace backup
