/*
 * Shows a check list with one row for each window that can open at start-up, and keeps each tick
 * as a boolean in that window's section of the user configuration file. The constructor reads the
 * ticks, and SaveBtnClick writes them back by row number, so row i of the list must stay entry i
 * of Entries().
 */
#include "shell/fmstartup.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "shell/settingsfile.h"

namespace {
const QString kAutoStart = QStringLiteral("AutoStart");
}

const QList<StartupEntry> &TfmStartup::Entries()
{
    static const QList<StartupEntry> entries = {
        {"Client Information", "ClientWindow"},
        {"Product Control Center", "ControlCenterWindow"},
        {"Activity Calendar", "ContactManagerWindow"},
        {"Activity Reminder", "ActivityReminderWindow"},
        {"Word Processor", "WordProcessorWindow"},
        {"Quick Dial", "QuickDialWindow"},
        {"Agent Notes", "AgentNotesWindow"},
        {"Mass Mailing", "MassMailingWindow"},
    };
    return entries;
}

TfmStartup::TfmStartup(QWidget *parent, config::IniFile *userIni) : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("Startup Settings"));

    StartupList = new QListWidget(this);
    for (const StartupEntry &e : Entries()) {
        auto *item = new QListWidgetItem(QString::fromLatin1(e.caption), StartupList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Without a file, or with no such key in the section, the entry shows unticked.
        const bool on = m_ini && m_ini->readBool(QString::fromLatin1(e.section), kAutoStart, false);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StartupList);
    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"));
    connect(SaveBtn, &QPushButton::clicked, this, &TfmStartup::SaveBtnClick);

    // Like the other settings dialogs it is given only its file; its placement is kept where the
    // application keeps placements.
    m_storage = ui::attachPlacement(this, QStringLiteral("Testing"));
    if (m_storage)
        m_storage->activate();
}

void TfmStartup::SaveBtnClick()
{
    // With no file there is nothing to write to, so the dialog ends as if cancelled.
    if (!m_ini) {
        reject();
        return;
    }
    bool ok = true;
    // The write stands before "&& ok", so one failure does not skip the entries after it: if the
    // third fails, the fourth to the eighth are still tried and ok ends false.
    for (int i = 0; i < Entries().size(); ++i)
        ok = m_ini->writeBool(QString::fromLatin1(Entries()[i].section), kAutoStart,
                              StartupList->item(i)->checkState() == Qt::Checked)
             && ok;
    if (!ok) {
        ReportSettingsNotSaved(*m_ini, this);
        return;
    }
    accept();
}
