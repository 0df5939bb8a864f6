/*
 * Edits the client number counter through a data-bound field and keeps it from falling below the
 * numbers in use. The constructor opens the table and binds the field to its first row, and exec()
 * shows the dialog only if that worked. OK commits the field, compares and posts the value, while
 * reject() drops a pending edit.
 */
#include "shell/fmnextclientid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

TfmNextClientID::TfmNextClientID(db::Database &clientData, QWidget *parent) : QDialog(parent), m_db(clientData)
{
    setWindowTitle(QStringLiteral("Client ID"));
    DBclientid = new db::Table(clientData, QStringLiteral("CLIENTID"), this);
    LastClientID = new ui::DBEdit(this);
    LastClientID->setValidator(new QIntValidator(LastClientID));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Last Client ID"), LastClientID);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmNextClientID::OKBtnClick);

    try {
        DBclientid->open();
        DBclientid->first();
        LastClientID->link()->bind(DBclientid, CLIENTID::LastClientID);
        m_open = true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), parent);
    }
}

TfmNextClientID::~TfmNextClientID()
{
    // The table and the edit are both children of the dialog and the table was created first, so
    // unbinding here keeps the edit from pointing at a table already deleted.
    LastClientID->link()->bind(nullptr, QString());
}

int TfmNextClientID::exec()
{
    if (!m_open)
        return Rejected;
    return QDialog::exec();
}

qint64 TfmNextClientID::HighestClientIDInUse(db::Database &clientData)
{
    if (!clientData.tableExists(QStringLiteral("CLIENT")))
        return 0;
    // On a table without rows max() yields NULL, which becomes 0, so no counter value from 0 up is
    // then refused.
    return clientData.scalar(QStringLiteral("SELECT max(ClientID) FROM CLIENT")).toLongLong();
}

void TfmNextClientID::OKBtnClick()
{
    if (!m_open || !ui::commitDataControls(this, DBclientid))
        return;
    try {
        // An untouched counter is not in edit state: it skips the check and the post, and the
        // dialog just closes.
        if (DBclientid->isEditing()) {
            const qint64 value = DBclientid->field(CLIENTID::LastClientID).asLargeInt();
            const qint64 highest = HighestClientIDInUse(m_db);
            // Equal is allowed: with 120 as the highest number, 119 is refused and 120 passes.
            // After a refusal the row stays in edit state, so the user can correct it.
            if (value < highest) {
                ui::showError(QStringLiteral("The last client ID cannot be lower than %1, the highest client ID "
                                             "in use: the next clients would take numbers that are already given.")
                                  .arg(highest),
                              this);
                LastClientID->setFocus();
                return;
            }
            DBclientid->post();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    accept();
}

void TfmNextClientID::reject()
{
    if (DBclientid->isEditing()) {
        try {
            // A failed cancel is swallowed so that the dialog still closes.
            DBclientid->cancel();
        } catch (const db::Error &) {
        }
    }
    QDialog::reject();
}
