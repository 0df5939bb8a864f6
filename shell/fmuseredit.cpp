#include "shell/fmuseredit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/settingsfile.h"
#include "shell/userpasswords.h"

namespace {
// The longest password a user may type.
constexpr int kPasswordLength = 20;
}

TfmUserEdit::TfmUserEdit(db::Table &systema, bool adding, QWidget *parent)
    : QDialog(parent), m_systema(systema), m_adding(adding)
{
    setWindowTitle(QStringLiteral("User ") + (adding ? QStringLiteral("Add") : QStringLiteral("Edit")));

    UserLogin = new ui::DBEdit(this);
    UserLogin->link()->bind(&systema, SYSTEMA::UserLogin);
    UserName = new ui::DBEdit(this);
    UserName->link()->bind(&systema, SYSTEMA::UserName);
    UserLevel = new ui::DBEdit(this);
    UserLevel->link()->bind(&systema, SYSTEMA::UserLevel);
    Password = new QLineEdit(this);
    MaskWithStars(Password);
    Password->setMaxLength(kPasswordLength);
    if (!adding)
        Password->setPlaceholderText(QStringLiteral("(unchanged)"));

    // The Administrator is the account the program itself asks for; its name must stay.
    if (!adding && systema.field(SYSTEMA::UserLogin).asString() == QLatin1String("Administrator")) {
        UserLogin->link()->setReadOnly(true);
        UserLogin->setEnabled(false);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Login Name"), UserLogin);
    form->addRow(QStringLiteral("User Name"), UserName);
    form->addRow(QStringLiteral("Authorization Level"), UserLevel);
    form->addRow(QStringLiteral("Password"), Password);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmUserEdit::OKBtnClick);

    m_storage = ui::attachPlacement(this, QStringLiteral("UserManagerUserEditWindow"));
    m_storage->activate();
}

void TfmUserEdit::OKBtnClick()
{
    if (!ui::commitDataControls(this, &m_systema))
        return;
    // A user without a login name can never log in, and as the only user would lock everyone out.
    if (m_systema.field(SYSTEMA::UserLogin).asString().trimmed().isEmpty()) {
        ui::showError(QStringLiteral("Enter the user's login name."), this);
        UserLogin->setFocus();
        return;
    }
    const bool setPassword = m_adding || !Password->text().isEmpty();
    QString hash;
    if (setPassword) {
        hash = HashUserPassword(Password->text());
        if (hash.isEmpty()) {
            ui::showError(QStringLiteral("The password cannot be stored: no random salt could be had."), this);
            return;
        }
    }
    try {
        db::Database &systemDb = m_systema.database();
        const QString login = m_systema.field(SYSTEMA::UserLogin).asString();
        // The row and its password hash go in together, so that no user ever exists with a
        // password other than the one typed. The hash is written by statement: an older System
        // database declares the column narrower than a hash, and the row's field would cut it.
        db::Transaction tx(systemDb);
        m_systema.post();
        if (setPassword)
            systemDb.execute(QStringLiteral("UPDATE SYSTEMA SET Password = :Hash WHERE UserLogin = :Login"),
                             {{QStringLiteral("Hash"), hash}, {QStringLiteral("Login"), login}});
        tx.commit();
        m_systema.refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        if (!m_systema.isEditing()) {
            // The row was posted but its password was not, and both were undone: there is no row
            // left to edit here.
            m_systema.refresh();
            reject();
        }
        return;
    }
    accept();
}
