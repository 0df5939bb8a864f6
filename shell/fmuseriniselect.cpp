/*
 * Reads, extends and offers the numbered user configurations of STARTUP.INI. UserConfigLines turns
 * the descriptions into list lines and UserConfigName takes the name back out of a line, so the
 * item's text is the only link between a row and its configuration. The "&New" button gets a path
 * from TfmUserConfigEdit, makes the file, registers it through AddUserConfig and rebuilds the list
 * from the INI. SelectUserConfig runs the dialog and returns a name; it switches nothing itself.
 */
#include "shell/fmuseriniselect.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/fmuserconfigedit.h"
#include "shell/settingsfile.h"

namespace {

const QString kDirectories = QStringLiteral("Directories");
const QString kDescriptions = QStringLiteral("Descriptions");
const QString kUser = QStringLiteral("User");
const QString kSeparator = QStringLiteral(" = ");

} // namespace

QStringList UserConfigLines(const config::IniFile &startupIni)
{
    // The unnumbered line is there even without a description. After it a gap ends the list: with
    // User1 and User3 described but User2 empty, only User and User1 appear.
    QStringList lines{kUser + kSeparator + startupIni.readString(kDescriptions, kUser)};
    for (int n = 1;; ++n) {
        const QString name = kUser + QString::number(n);
        const QString description = startupIni.readString(kDescriptions, name);
        if (description.isEmpty())
            break;
        lines << name + kSeparator + description;
    }
    return lines;
}

QString UserConfigName(const QString &line)
{
    // The first separator counts, so a description may hold one too: "User2 = A = B" gives
    // "User2".
    const qsizetype at = line.indexOf(kSeparator);
    return at < 0 ? line : line.left(at);
}

int AddUserConfig(config::IniFile &startupIni, const QString &description, const QString &localPath)
{
    if (!QFileInfo::exists(localPath))
        WriteNewUserIni(localPath);
    int n = 1;
    while (!startupIni.readString(kDescriptions, kUser + QString::number(n)).isEmpty())
        ++n;
    const QString name = kUser + QString::number(n);
    // The path goes in before the description, because the description is what marks a number as
    // taken and puts it in the list. A failure at the path thus leaves no listed entry without a
    // file.
    if (!startupIni.writeString(kDirectories, name, os::toStoredPath(localPath))
        || !startupIni.writeString(kDescriptions, name, description))
        return 0;
    return n;
}

// Dereferences ctx.StartupIni at once, so it must not be null; SelectUserConfig checks this first.
TfmUserIniSelect::TfmUserIniSelect(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_startupIni(*ctx.StartupIni)
{
    setWindowTitle(QStringLiteral("Select User Setup"));
    lbConfigs = new QListWidget(this);
    connect(lbConfigs, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbConfigs, 1);
    const auto row = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&OK"), QStringLiteral("&Cancel")},
                                                       .leading = {QStringLiteral("&New")}});
    // The leading button comes before the captions in the row, hence New, OK, Cancel.
    NewBtn = row.at(0);
    OKBtn = row.at(1);
    CancelBtn = row.at(2);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewBtn, &QPushButton::clicked, this, &TfmUserIniSelect::NewBtnClick);
    resize(420, 280);
    auto *storage = ui::attachPlacement(this, QStringLiteral("UserSetupSelectWindow"));
    storage->restorePlacement();
    connect(this, &QDialog::finished, storage, &ui::FormStorage::savePlacement);
    fillList();
}

void TfmUserIniSelect::fillList()
{
    lbConfigs->clear();
    lbConfigs->addItems(UserConfigLines(m_startupIni));
    // The default line is always present, so row 0 exists. After an addition the selection returns
    // to it, not to the new entry.
    lbConfigs->setCurrentRow(0);
}

QString TfmUserIniSelect::selectedName() const
{
    const QListWidgetItem *item = lbConfigs->currentItem();
    return item ? UserConfigName(item->text()) : QString();
}

void TfmUserIniSelect::NewBtnClick()
{
    TfmUserConfigEdit edit(m_ctx, this);
    const QString folder = m_startupIni.readString(kDirectories, kUser);
    edit.InitialDir = folder;
    edit.FileNameEdit->setText(folder);
    if (edit.exec() != QDialog::Accepted)
        return;
    // A configuration that names a file nobody could make would only fail later, when it is
    // chosen, with a message about its databases instead of the real cause.
    const QString file = edit.fileName();
    if (!QFileInfo::exists(file) && !WriteNewUserIni(file)) {
        ui::showError(QStringLiteral("The configuration file could not be created:\r%1").arg(QDir::toNativeSeparators(file)),
                      this);
        return;
    }
    if (AddUserConfig(m_startupIni, edit.description(), file) == 0)
        ui::showError(QStringLiteral("The configuration could not be added to %1")
                          .arg(QDir::toNativeSeparators(m_startupIni.fileName())),
                      this);
    fillList();
}

QString SelectUserConfig(AppContext &ctx, QWidget *parent)
{
    if (!ctx.StartupIni)
        return {};
    TfmUserIniSelect select(ctx, parent);
    if (select.exec() != QDialog::Accepted)
        return {};
    return select.selectedName();
}
