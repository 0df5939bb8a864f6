/*
 * Runs the dialog for the agency record, the file locations and the user list, and changes the key
 * of the databases. The constructor builds the pages before it opens the tables, because opening
 * binds the controls to them. Save checks the locations, posts the agency record, writes the
 * changed locations and reconnects the data databases, in that order. User changes go straight to
 * their own table and do not wait for Save. The key change closes the data connections, has the
 * files converted and opens them again with the key that was stored.
 */
#include "shell/fmagentsetup.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/paths.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/fmencryptionprogress.h"
#include "shell/fmnextclientid.h"
#include "shell/fmuseredit.h"
#include "shell/schema/connections.h"
#include "shell/settingsfile.h"

// Hooks shared by all instances of the dialog. While one is empty, its button shows a message and
// leaves the tables open.
std::function<void(QWidget *owner)> TfmAgentSetup::ShowFlashDriveSetup;
std::function<void(QWidget *owner)> TfmAgentSetup::ShowFlashDriveRestore;

namespace {

const QString kDirectories = QStringLiteral("Directories");
const QString kDatabases = QStringLiteral("Databases");
const QString kUserNamePlaceholder = QStringLiteral("%username%");
const QString kBreak = QStringLiteral("\r");

// The order has to follow LocationIndex, since entries are looked up by that enum and the loop
// index is cast to it in fillLocations. The widgets and the shown text are filled in later by
// buildLocationsPage and fillLocations.
QList<TfmAgentSetup::Location> locationList()
{
    auto loc = [](const char *caption, const QString &section, const char *key, const char *hint, bool isFile) {
        TfmAgentSetup::Location l;
        l.caption = QString::fromLatin1(caption);
        l.section = section;
        l.key = QString::fromLatin1(key);
        l.hint = QString::fromLatin1(hint);
        l.isFile = isFile;
        return l;
    };
    return {
        loc("User Configuration File Location (pelkw.ini)", kDirectories, "User",
            "Folder location for PELKW.INI - User Configuration Settings", false),
        loc("Client Database", kDatabases, "Data", "Folder location and filename for the Main Client Database", true),
        loc("Mass Mailing Database", kDatabases, "MassMail", "Name and location of Mass Mailing database", true),
        loc("Vyk Database", kDatabases, "VykDB", "", true),
        loc("Shared Database", kDatabases, "Shared", "Folder location and filename for the Shared Database", true),
        loc("Documents Folder", kDirectories, "Document", "Folder location for word processing documents (*.RTF)", false),
        loc("Data Backup Folder", kDirectories, "DataBackup", "Default location for automatic and user created backups",
            false),
        loc("Private Folder", kDirectories, "Private",
            "Folder location for temporary files used by the software to operate properly", false),
        loc("Report Center Folder", kDirectories, "RCenterPrivate", "", false),
        loc("Vyk Private Folder", kDirectories, "VYKPrivate", "", false),
        loc("Query Tool Folder", kDirectories, "QueryTool",
            "The default location to store and retrieve Query Tool saved script files.", false),
    };
}

QString createFolderQuestion(const char *what)
{
    return QString::fromLatin1(what) + kBreak + kBreak + QStringLiteral("Create New Folder?");
}

} // namespace

TfmAgentSetup::TfmAgentSetup(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Agent Setup"));
    // Must come before buildLocationsPage, which makes one row for each entry and stores the row's
    // widgets in it.
    Locations = locationList();

    PageControl = new QTabWidget(this);
    auto *agentPage = new QWidget;
    auto *locationsPage = new QWidget;
    auto *usersPage = new QWidget;
    PageControl->addTab(agentPage, QStringLiteral("Agent Information"));
    PageControl->addTab(locationsPage, QStringLiteral("File Locations"));
    PageControl->addTab(usersPage, QStringLiteral("User Manager"));
    buildAgentPage(agentPage);
    buildLocationsPage(locationsPage);
    buildUsersPage(usersPage);

    ButtonPanel = new QFrame(this);
    ButtonPanel->setFrameShape(QFrame::StyledPanel);
    // The panel has no double-click signal, so eventFilter picks the event up.
    ButtonPanel->installEventFilter(this);
    const auto buttons = ui::addFootButtons(ButtonPanel, new QVBoxLayout(ButtonPanel),
                                            {.captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel")}});
    SaveBtn = buttons.at(0);
    CancelBtn = buttons.at(1);
    CancelBtn->setToolTip(QStringLiteral("Cancel changes and close window."));
    connect(SaveBtn, &QPushButton::clicked, this, &TfmAgentSetup::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmAgentSetup::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(ButtonPanel);
    resize(720, 520);

    // From a USB drive the dialog only shows: the installation belongs to the machine the copy
    // was made on.
    if (m_ctx.FlashDriveMode) {
        for (ui::DBEdit *e : {AgentName, AgentCompany, AgentAddress, AgentCity, AgentState, AgentZipCode, AgentPlusFour})
            e->setEnabled(false);
        for (const Location &l : std::as_const(Locations)) {
            l.edit->setEnabled(false);
            l.browse->setEnabled(false);
        }
        for (QPushButton *b :
             {AddUserBtn, EditUserBtn, DeleteUserBtn, RestoreFlashDriveBtn, SetupFlashDriveBtn, EncryptBtn})
            b->setEnabled(false);
    }

    // Opened last, when the edits and the grid exist to be bound. If this fails, m_open is false
    // and exec() will not show the dialog.
    openTables();
    fillLocations();
    UpdateEncryptButton();
}

// The edits and the grid are children and outlive this body, so they are detached here before the
// tables they read are deleted.
TfmAgentSetup::~TfmAgentSetup()
{
    closeTables();
}

void TfmAgentSetup::buildAgentPage(QWidget *page)
{
    // Stores the new edit in the member passed by reference and returns it, so one call can both
    // create it and add it to the form.
    auto make = [&](ui::DBEdit *&edit) {
        edit = new ui::DBEdit(page);
        return edit;
    };
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Agency Name"), make(AgentName));
    form->addRow(QStringLiteral("Company Name"), make(AgentCompany));
    form->addRow(QStringLiteral("Address"), make(AgentAddress));
    form->addRow(QStringLiteral("City"), make(AgentCity));
    form->addRow(QStringLiteral("State"), make(AgentState));
    AgentState->setCharCase(ui::CharCase::Upper);
    auto *zip = new QHBoxLayout;
    zip->addWidget(make(AgentZipCode));
    zip->addWidget(new QLabel(QStringLiteral("+"), page));
    zip->addWidget(make(AgentPlusFour));
    zip->addStretch();
    form->addRow(QStringLiteral("Zip + 4"), zip);
}

void TfmAgentSetup::buildLocationsPage(QWidget *page)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < Locations.size(); ++i) {
        // A reference and not a copy, because the widgets created here are kept in the list for
        // the other methods.
        Location &l = Locations[i];
        auto *label = new QLabel(l.caption, page);
        l.edit = new QLineEdit(page);
        l.edit->setToolTip(l.hint);
        label->setBuddy(l.edit);
        l.browse = new QToolButton(page);
        l.browse->setText(QStringLiteral("..."));
        // Captures the index and looks the entry up at the click; a reference to the loop's entry
        // would not be certain to stay valid for the life of the button.
        connect(l.browse, &QToolButton::clicked, this, [this, i] {
            Location &loc = Locations[i];
            const QString start = localPath(loc.edit->text());
            QString chosen;
            // A save dialog lets the user name a file that does not exist yet. Nothing is written
            // at this point, so the overwrite question is turned off.
            if (loc.isFile)
                chosen = QFileDialog::getSaveFileName(this, loc.caption, start, QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
            else
                chosen = QFileDialog::getExistingDirectory(this, loc.caption, start);
            // A cancelled dialog returns an empty name, and the typed text then stays.
            if (!chosen.isEmpty())
                loc.edit->setText(QDir::toNativeSeparators(chosen));
        });
        grid->addWidget(label, i, 0);
        grid->addWidget(l.edit, i, 1);
        grid->addWidget(l.browse, i, 2);
    }
    RestoreFlashDriveBtn = new QPushButton(QStringLiteral("Restore Databases From Flash Drive"), page);
    SetupFlashDriveBtn = new QPushButton(QStringLiteral("Setup Flash Drive"), page);
    EncryptBtn = new QPushButton(QStringLiteral("Encrypt Databases"), page);
    connect(RestoreFlashDriveBtn, &QPushButton::clicked, this, &TfmAgentSetup::RestoreFlashDriveBtnClick);
    connect(SetupFlashDriveBtn, &QPushButton::clicked, this, &TfmAgentSetup::SetupFlashDriveBtnClick);
    connect(EncryptBtn, &QPushButton::clicked, this, &TfmAgentSetup::EncryptBtnClick);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RestoreFlashDriveBtn);
    buttons->addWidget(SetupFlashDriveBtn);
    buttons->addWidget(EncryptBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

void TfmAgentSetup::buildUsersPage(QWidget *page)
{
    UserGrid = new QTableView(page);
    UserGrid->setToolTip(QStringLiteral("List of users permitted to access the software."));
    UserGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UserGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid just lists the users; changes go through TfmUserEdit by way of editUser.
    UserGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UserGrid->horizontalHeader()->setStretchLastSection(true);
    AddUserBtn = new QPushButton(QStringLiteral("&Add"), page);
    AddUserBtn->setToolTip(QStringLiteral("Add new user"));
    EditUserBtn = new QPushButton(QStringLiteral("&Edit"), page);
    EditUserBtn->setToolTip(QStringLiteral("Make changes to selected user."));
    DeleteUserBtn = new QPushButton(QStringLiteral("&Delete"), page);
    DeleteUserBtn->setToolTip(QStringLiteral("Delete the selected user."));
    connect(AddUserBtn, &QPushButton::clicked, this, &TfmAgentSetup::AddUserBtnClick);
    connect(EditUserBtn, &QPushButton::clicked, this, &TfmAgentSetup::EditUserBtnClick);
    connect(DeleteUserBtn, &QPushButton::clicked, this, &TfmAgentSetup::DeleteUserBtnClick);
    // The double-click calls the handler directly, so the button's state is tested here; otherwise
    // users could be edited in flash-drive mode, where the button is disabled.
    connect(UserGrid, &QTableView::doubleClicked, this, [this] {
        if (EditUserBtn->isEnabled())
            EditUserBtnClick();
    });
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(AddUserBtn);
    buttons->addWidget(EditUserBtn);
    buttons->addWidget(DeleteUserBtn);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(UserGrid, 1);
    layout->addLayout(buttons);
}

// Can be called again at any time, as it starts by closing what is open. A database error closes
// everything again and leaves m_open false, so the dialog never keeps half of its tables. With
// showErrors false the caller has to report the failure.
void TfmAgentSetup::openTables(bool showErrors)
{
    closeTables();
    try {
        // The tables and the model are plain pointers that closeTables deletes and sets to null.
        DBagent = new db::Table(m_ctx.dbSYS, QStringLiteral("AGENT"));
        DBagent->open();
        DBagent->first();
        // Without an agency record the dialog starts one, which "&Save" stores.
        if (DBagent->isEmpty())
            DBagent->insert();
        else
            DBagent->edit();
        const std::pair<ui::DBEdit *, QString> fields[] = {
            {AgentName, AGENT::Name}, {AgentCompany, AGENT::Company}, {AgentAddress, AGENT::Address}, {AgentCity, AGENT::City},
            {AgentState, AGENT::State}, {AgentZipCode, AGENT::ZipCode}, {AgentPlusFour, AGENT::PlusFour}};
        // Binding comes after insert() or edit(), so the controls meet a record that is already
        // being edited.
        for (const auto &[edit, field] : fields) {
            edit->link()->bind(DBagent, field);
            edit->link()->setReadOnly(m_ctx.FlashDriveMode);
        }

        DBsystema = new db::Table(m_ctx.dbSYS, QStringLiteral("SYSTEMA"));
        DBsystema->setIndexName(QStringLiteral("idxPrimaryKey"));
        DBsystema->open();
        // The password column is never shown, not even as its hash.
        UserModel = new db::DataSetModel(DBsystema, this);
        UserModel->setColumns({{SYSTEMA::UserLogin, QStringLiteral("Login Name")},
                               {SYSTEMA::UserName, QStringLiteral("User Name")},
                               {SYSTEMA::UserLevel, QStringLiteral("Authorization Level")}});
        UserModel->attachView(UserGrid);
        connect(UserModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });

        // Set as the last step, so that it is true only when both tables are open and the grid has
        // its model.
        m_open = true;
    } catch (const db::Error &e) {
        if (showErrors)
            ui::showError(e.message(), this);
        closeTables();
        m_open = false;
    }
}

// The order matters: the edits and the grid let go first, then the model is deleted, then the
// tables it reads. Null pointers are accepted throughout and set again at the end, so calling it
// twice, or after a failed openTables, does no harm.
void TfmAgentSetup::closeTables()
{
    for (ui::DBEdit *e : {AgentName, AgentCompany, AgentAddress, AgentCity, AgentState, AgentZipCode, AgentPlusFour})
        if (e)
            e->link()->bind(nullptr, QString());
    if (UserGrid)
        UserGrid->setModel(nullptr);
    delete UserModel;
    UserModel = nullptr;
    delete DBsystema;
    DBsystema = nullptr;
    delete DBagent;
    DBagent = nullptr;
}

int TfmAgentSetup::exec()
{
    // A dialog without its tables is not shown, and the caller gets the same result as for Cancel.
    if (!m_open)
        return Rejected;
    return QDialog::exec();
}

// A blank setting stays blank instead of being turned into a path, so callers can tell that no
// location was given.
QString TfmAgentSetup::localPath(const QString &stored) const
{
    return stored.trimmed().isEmpty() ? QString() : os::toLocalPath(stored.trimmed(), m_ctx.ProgramFolder());
}

// The user folder is asked of the context, because that key is kept in the startup configuration;
// the other locations come from the user configuration.
QString TfmAgentSetup::storedLocation(LocationIndex i) const
{
    if (i == UserFolder)
        return m_ctx.UserFolderSetting();
    const config::IniFile *ini = m_ctx.UserIni.get();
    if (!ini)
        return {};
    const QString stored = ini->readString(Locations[i].section, Locations[i].key);
    // Without an entry of its own the shared database lies beside the client data.
    if (i == SharedFolder && stored.trimmed().isEmpty())
        return schema::sharedDatabaseFallbackPath(ini->readString(kDatabases, Locations[DataFolder].key));
    return stored;
}

void TfmAgentSetup::fillLocations()
{
    // Shown where the files really are: "C:\QUORVIN7\..." means nothing on this system.
    for (int i = 0; i < Locations.size(); ++i) {
        Location &l = Locations[i];
        // The shown text is remembered as well as displayed: writeLocations compares against it to
        // find the fields the user changed.
        l.shown = QDir::toNativeSeparators(localPath(storedLocation(LocationIndex(i))));
        l.edit->setText(l.shown);
    }
}

bool TfmAgentSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the handling of the double-click here; other events go on to QDialog.
    if (watched == ButtonPanel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonPanelDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Save and Cancel ---------------------------------------------------------------------------

bool TfmAgentSetup::ensureFolder(const QString &folder, const QString &question)
{
    // False is returned only when the user wanted the folder and it could not be made. An empty
    // path, an existing folder and a "No" all let the save go on.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    if (!ui::askYesNo(question, this))
        return true; // the save goes on without the folder
    // One level only: a folder whose parent is missing too is more likely a typing error than a
    // wish for a whole new tree.
    if (!QDir().mkdir(folder)) {
        ui::showError(QStringLiteral("Error creating new folder"), this);
        return false;
    }
    return true;
}

// Stops at the first failure and so blocks the save. Folders created by earlier answers stay, even
// if a later check fails.
bool TfmAgentSetup::checkLocations()
{
    // Compared where the files are: the same file may be typed the Windows way and shown the
    // local way. Two empty names are the same name too: a configuration without its database
    // files cannot start the program again.
    if (localPath(locationEdit(DataFolder)->text()) == localPath(locationEdit(MassMailFolder)->text())) {
        ui::showError(QStringLiteral("Data and Mass Mailing Database names cannot ") + kBreak
                          + QStringLiteral("be the same name"),
                      this);
        return false;
    }
    // A path with the placeholder names a different folder for each user, so there is no single
    // folder to look for or create.
    const QString user = locationEdit(UserFolder)->text();
    if (!user.contains(kUserNamePlaceholder)
        && !ensureFolder(localPath(user), QStringLiteral("User folder does not exist.") + kBreak + kBreak
                                              + QStringLiteral("Create Directory?")))
        return false;

    // These settings name a file, and the folder to check is the part before it:
    // "/data/clients.db" gives "/data". An empty name gives an empty folder, which ensureFolder
    // accepts.
    auto folderOfFile = [this](LocationIndex i) {
        const QString file = localPath(locationEdit(i)->text());
        return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    };
    // The paths are all worked out before the first question is asked. The order of the entries is
    // the order of the questions.
    const std::pair<QString, const char *> checks[] = {
        {folderOfFile(DataFolder), "Data folder does not exist."},
        {folderOfFile(MassMailFolder), "Mass Mailing folder does not exist."},
        {folderOfFile(SharedFolder), "Shared folder does not exist."},
        {localPath(locationEdit(DocumentFolder)->text()), "Document folder does not exist."},
        {localPath(locationEdit(DataBackupFolder)->text()), "ZIP Backup Folder does not exist."},
        {localPath(locationEdit(PrivateFolder)->text()), "Private Folder does not exist."},
    };
    for (const auto &[folder, what] : checks)
        if (!ensureFolder(folder, createFolderQuestion(what)))
            return false;
    return true;
}

// Writes the changed fields and goes on after a failure, so one bad entry does not hold back the
// others. If several writes fail, the file of the last one is reported.
bool TfmAgentSetup::writeLocations()
{
    bool ok = true;
    config::IniFile *failed = nullptr;
    for (int i = 0; i < Locations.size(); ++i) {
        const Location &l = Locations[i];
        // The user folder tells where the user configuration lies, so it is kept in the startup
        // configuration and not in the file it points to.
        config::IniFile *ini = i == UserFolder ? m_ctx.StartupIni.get() : m_ctx.UserIni.get();
        const QString typed = l.edit->text().trimmed();
        // An untouched field is left alone. It shows a converted path, and writing that back would
        // replace the stored form; for the shared database it would also turn the fallback beside
        // the client data into a fixed entry.
        if (!ini || typed == l.shown)
            continue;
        // An emptied user-configuration folder gives the key back its default: written empty it
        // would put PELKW.INI at the root of the drive.
        const bool written = i == UserFolder && typed.isEmpty() ? ini->deleteKey(l.section, l.key)
                                                                : ini->writeString(l.section, l.key, os::toStoredPath(typed));
        if (!written) {
            ok = false;
            failed = ini;
        }
    }
    // The pointer is set wherever ok becomes false, so it is not null here.
    if (!ok)
        ReportSettingsNotSaved(*failed, this);
    return ok;
}

// Reads the settings just written and applies them to the four data connections, whether or not
// their paths changed.
void TfmAgentSetup::reconnectDataDatabases()
{
    ui::WaitCursor hourglass;
    config::IniFile *ini = m_ctx.UserIni.get();
    // The try block lies inside the loop, so a database that fails to open does not keep the ones
    // after it closed.
    for (DatabaseConnection *c : {&m_ctx.dbPELK, &m_ctx.dbMM, &m_ctx.dbVYK, &m_ctx.dbShared}) {
        try {
            // Closed first, as the file name and the password are replaced below.
            c->setConnected(false);
            const schema::ConnectionDef &def = c->definition();
            QString stored = ini ? ini->readString(def.iniSection, def.iniKey) : QString();
            // The same fallback as in storedLocation, so the program opens the file that the
            // dialog shows.
            if (stored.trimmed().isEmpty() && c == &m_ctx.dbShared)
                stored = schema::sharedDatabaseFallbackPath(ini ? ini->readString(kDatabases, QStringLiteral("Data"))
                                                                : QString());
            const QString file = localPath(stored);
            // Set even when it is empty, so that a cleared setting does not leave the old file on
            // the connection.
            c->setDatabaseFileName(file);
            c->setPassword(m_ctx.EncryptionKey);
            if (file.isEmpty())
                continue;
            // A new file is made by the next start, which gives the fund-data file its tables.
            if (!QFileInfo::exists(file)) {
                ui::showInformation(QStringLiteral("The database file \"%1\" does not exist yet; it is created at "
                                                   "the next start of the program.")
                                        .arg(QDir::toNativeSeparators(file)),
                                    this);
                continue;
            }
            c->setConnected(true);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
}

// The checks that can refuse the save come before anything is posted or written. Every failure
// returns with the dialog still open, so the user can correct the entry and save again.
void TfmAgentSetup::SaveBtnClick()
{
    if (!m_open)
        return;
    if (DBagent && !ui::commitDataControls(this, DBagent))
        return;
    if (!checkLocations())
        return;
    try {
        // If writeLocations failed in an earlier attempt, the record has already been posted; the
        // test skips a second post.
        if (DBagent && DBagent->isEditing())
            DBagent->post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    // The agency record is stored by now and stays stored if this fails.
    if (!writeLocations())
        return;
    reconnectDataDatabases();
    accept();
}

void TfmAgentSetup::reject()
{
    // Escape must not close the dialog under a key change that is running.
    if (!CancelBtn->isEnabled() && m_open)
        return;
    // Also drops the empty record that openTables began for a system without an agency.
    if (DBagent && DBagent->isEditing()) {
        try {
            // An error here is ignored on purpose of closing: the dialog is going away and its
            // tables are deleted with it.
            DBagent->cancel();
        } catch (const db::Error &) {
        }
    }
    QDialog::reject();
}

// ---- Users -------------------------------------------------------------------------------------

void TfmAgentSetup::editUser(bool adding)
{
    if (!DBsystema || !DBsystema->isActive())
        return;
    // The record is put into insert or edit state before the dialog opens, since TfmUserEdit works
    // on the table it is given. If that fails, the dialog does not appear.
    try {
        if (adding)
            DBsystema->insert();
        else if (DBsystema->isEmpty())
            return;
        else
            DBsystema->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmUserEdit dlg(*DBsystema, adding, this);
    // After OK the table is left as the dialog left it. Otherwise a record still being edited is
    // cancelled here, so that the table does not stay in edit state behind the grid.
    if (dlg.exec() != Accepted && DBsystema->isEditing()) {
        try {
            DBsystema->cancel();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
}

void TfmAgentSetup::AddUserBtnClick()
{
    editUser(true);
}

void TfmAgentSetup::EditUserBtnClick()
{
    editUser(false);
}

void TfmAgentSetup::DeleteUserBtnClick()
{
    // Tested before the question, so the user is not asked to confirm a deletion when there is no
    // user to delete.
    if (!DBsystema || !DBsystema->isActive() || DBsystema->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected") + kBreak + kBreak + QStringLiteral("Are You Sure?"), this))
        return;
    try {
        DBsystema->remove();
    } catch (const db::Error &e) {
        ui::showError(e.message() + QStringLiteral(" - Deleting User Account"), this);
    }
}

// ---- Portable copy -----------------------------------------------------------------------------

namespace {

// Frames a portable-copy dialog with closing and reopening the tables, so this dialog holds
// neither of them open while the other one runs. Closing and reopening are passed in as callbacks,
// which lets both buttons share the sequence.
void showFlashDriveDialog(TfmAgentSetup *setup, const std::function<void(QWidget *)> &show,
                          const std::function<void()> &closeTables, const std::function<bool()> &reopen)
{
    // Tested before the tables are closed, so without a hook nothing in the dialog changes.
    if (!show) {
        ui::showInformation(QStringLiteral("The portable copy on a flash drive is not available yet."), setup);
        return;
    }
    closeTables();
    show(setup);
    if (!reopen())
        ui::showError(QStringLiteral("Unable to re-open data tables for Agent Edit"), setup);
}

} // namespace

void TfmAgentSetup::SetupFlashDriveBtnClick()
{
    // openTables(false) shows no message of its own, because showFlashDriveDialog reports a failed
    // reopening; m_open carries the result back.
    showFlashDriveDialog(this, ShowFlashDriveSetup, [this] { closeTables(); },
                         [this] {
                             openTables(false);
                             return m_open;
                         });
}

void TfmAgentSetup::RestoreFlashDriveBtnClick()
{
    showFlashDriveDialog(this, ShowFlashDriveRestore, [this] { closeTables(); },
                         [this] {
                             openTables(false);
                             return m_open;
                         });
}

// ---- Last client number ------------------------------------------------------------------------

void TfmAgentSetup::ButtonPanelDblClick()
{
    // Reached by a double-click on the button panel, through eventFilter; no button leads here.
    TfmNextClientID dlg(m_ctx.dbPELK, this);
    dlg.exec();
}

// ---- Encryption key ----------------------------------------------------------------------------

void TfmAgentSetup::UpdateEncryptButton()
{
    // An empty key means that the databases are not encrypted, so the caption has to be set again
    // whenever the key changes.
    EncryptBtn->setText(m_ctx.EncryptionKey.isEmpty() ? QStringLiteral("Encrypt Databases")
                                                       : QStringLiteral("Change Encryption Key"));
}

void TfmAgentSetup::EncryptBtnClick()
{
    const QString first =
        m_ctx.EncryptionKey.isEmpty()
            ? QStringLiteral("Database Encryption can take a very long time to process") + kBreak
                  + QStringLiteral("and you cannot interrupt once it has begun.") + kBreak + kBreak
                  + QStringLiteral("Are you sure?")
            : QStringLiteral("Your databases are already encrypted.") + kBreak
                  + QStringLiteral("Removing encryption will expose your data to security risk.") + kBreak + kBreak
                  + QStringLiteral("Are you sure?");
    // Both questions have to be answered with yes before the key change starts; the first one
    // depends on whether a key is in use.
    if (!ui::askYesNo(first, this))
        return;
    if (!ui::askYesNo(QStringLiteral("Have you made a backup of your databases?") + kBreak
                          + QStringLiteral("If you do not have a backup do NOT proceed.") + kBreak + kBreak
                          + QStringLiteral("Are you sure?"),
                      this))
        return;
    ChangeEncryptionKey();
}

// On success the new key is already in m_ctx.EncryptionKey although no file has been changed yet,
// so the caller has to save the old one first. On false the key in the context is untouched.
bool TfmAgentSetup::AskNewEncryptionKey()
{
    // Whoever changes or removes a key has to know the present one. A wrong entry ends the
    // process, while mistakes in the new key below are asked for again.
    if (!m_ctx.EncryptionKey.isEmpty()) {
        QString typed;
        if (!ui::inputQuery(QStringLiteral("Authorization Required"), QStringLiteral("Enter the current encryption key:"),
                            typed, this, true))
            return false;
        if (typed != m_ctx.EncryptionKey) {
            ui::showError(QStringLiteral("You entered an invalid encryption key.  Process Aborted."), this);
            return false;
        }
    }
    // Runs until a key is accepted or a box is cancelled. The text variables are declared inside,
    // so each round starts with an empty box.
    for (;;) {
        QString key;
        if (!ui::inputQuery(QStringLiteral("Change Encryption Key"),
                            QStringLiteral("Leaving the box empty REMOVES encryption") + kBreak + kBreak
                                + QStringLiteral("Enter Encryption Key (max 64 characters):"),
                            key, this, true))
            return false;
        // An empty entry passes this test because it asks for encryption to be removed. With the
        // limit the message names, 7 characters are refused and 8 are accepted.
        if (!key.isEmpty() && key.size() < MinKeyLength) {
            ui::showError(QStringLiteral("Encryption key must be a minimum of 8 characters"), this);
            continue;
        }
        // The key is stored whole or not at all: a key cut to the column would not open the files.
        if (key.size() > MaxKeyLength) {
            ui::showError(QStringLiteral("Encryption key must be a maximum of 64 characters"), this);
            continue;
        }
        if (!key.isEmpty()) {
            // Typed masked, so typed twice: one slip would lock every database for good.
            QString again;
            if (!ui::inputQuery(QStringLiteral("Change Encryption Key"), QStringLiteral("Enter the encryption key again:"),
                                again, this, true))
                return false;
            if (again != key) {
                ui::showError(QStringLiteral("The two keys you entered are not the same."), this);
                continue;
            }
        }
        m_ctx.EncryptionKey = key;
        return true;
    }
}

// The position in this list is the file's index in ChangeEncryptionKey, where the failure texts
// are kept in the same order: client data, shared, mass mailing, Vyk. Reordering one means
// reordering the other.
QList<DatabaseConnection *> TfmAgentSetup::keyedConnections() const
{
    return {&m_ctx.dbPELK, &m_ctx.dbShared, &m_ctx.dbMM, &m_ctx.dbVYK};
}

// Flash-drive mode still wins when the buttons are turned on again. The state of CancelBtn also
// tells reject() whether a key change is running.
void TfmAgentSetup::setButtonsEnabled(bool enabled)
{
    const bool readOnly = m_ctx.FlashDriveMode;
    for (QPushButton *b : {EncryptBtn, SetupFlashDriveBtn, RestoreFlashDriveBtn})
        b->setEnabled(enabled && !readOnly);
    SaveBtn->setEnabled(enabled);
    CancelBtn->setEnabled(enabled);
}

// Keeps the key in the first row of the table and creates that row if there is none. The context
// is told after post(), so a failed post throws before anything hears of a new key.
void TfmAgentSetup::storeKey(const QString &key)
{
    db::Table keys(m_ctx.dbSYS, QStringLiteral("SYSTEMAE"));
    keys.open();
    keys.first();
    if (keys.isEmpty())
        keys.insert();
    else
        keys.edit();
    keys.field(SYSTEMAE::Key1).setString(key);
    keys.post();
    m_ctx.SystemKeysChanged();
}

void TfmAgentSetup::ChangeEncryptionKey()
{
    // Done before the first prompt, so that Escape is ignored by reject() from here until the
    // buttons come back at the end.
    setButtonsEnabled(false);
    // Has to be read before AskNewEncryptionKey, which overwrites it; the old key is needed to
    // open the files and to return to if the new one is not stored.
    const QString previous = m_ctx.EncryptionKey;
    if (!AskNewEncryptionKey()) {
        setButtonsEnabled(true);
        return;
    }
    const QString newKey = m_ctx.EncryptionKey;

    TfmEncryptionProgress progress(this);
    progress.start(newKey.isEmpty() ? QStringLiteral("Removing Encryption, please wait...")
                                    : QStringLiteral("Encrypting Databases, please wait..."));
    const QList<DatabaseConnection *> connections = keyedConnections();
    // Each file's page size is read from the file itself, as the connections open them: a keyed
    // file opened with a size other than its own does not decrypt, so assuming the size the
    // program gives new files would lock a file made elsewhere out of every later key change.
    QList<KeyChangeFile> files;
    for (DatabaseConnection *c : connections) {
        // The connections are closed before their files are handed over for conversion.
        c->setConnected(false);
        files << KeyChangeFile{c->databaseFileName(), 0};
    }

    KeyChangeResult result;
    {
        ui::WaitCursor hourglass;
        // The callbacks refer to the progress window and to this dialog, both of which outlive the
        // call below.
        KeyChangeCallbacks callbacks;
        callbacks.beginFile = [&progress](int index) { progress.BeginFile(index); };
        callbacks.progress = [&progress](int percent) { return progress.Progress(percent); };
        // ChangeDatabasesKey decides when the key is stored; this method learns of it from
        // result.newKeyStored.
        callbacks.storeKey = [this](const QString &key) { storeKey(key); };
        result = ChangeDatabasesKey(files, previous, newKey, callbacks);
    }
    progress.close();

    if (!result.changed) {
        // Indexed by the positions in failedFiles, so the order is that of keyedConnections().
        const char *failed[] = {"DB Failed", "SH Failed", "MM Failed", "VYK Failed"};
        for (int i : std::as_const(result.failedFiles))
            ui::showError(QString::fromLatin1(failed[i]), this);
        // After a cancellation the detailed errors are left out, and the general message below is
        // still shown.
        if (!result.cancelled && !result.errors.isEmpty())
            ui::showError(result.errors.join(kBreak), this);
        ui::showError(QStringLiteral("Encryption failed"), this);
    }
    // Decided by whether the new key was stored, not by result.changed, so that the key in memory
    // agrees with the one in the table at the next start.
    m_ctx.EncryptionKey = result.newKeyStored ? newKey : previous;

    // Runs after a failure too, because the connections were closed above and the program goes on
    // using them. An error on one file is shown and the next one is still opened.
    for (int i = 0; i < connections.size(); ++i) {
        DatabaseConnection *c = connections[i];
        try {
            // Comes before the connection is opened, since it works on the file itself and uses
            // the key that is now in force.
            FinishInterruptedKeyChange(files[i].fileName, m_ctx.EncryptionKey, files[i].pageSize);
            c->setPassword(m_ctx.EncryptionKey);
            if (!c->databaseFileName().isEmpty())
                c->setConnected(true);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    setButtonsEnabled(true);
    // The key may have appeared or gone, and the caption tells which action the button now offers.
    UpdateEncryptButton();
}
