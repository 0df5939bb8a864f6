/*
 * Asks for a user name and password and, when they pass, writes the login into the shared context.
 * The constructor builds the widgets and attaches the placement storage; the first show then fills
 * in the stored name, because Tag is set only after construction. OK hands both texts to
 * VerifyLogin and compares the level found with Tag; a failure leaves the context as it was.
 * Accepting and rejecting both end in done(), which saves the placement and the context's user
 * name.
 */
#include "shell/fmlogindlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/userpasswords.h"

namespace {

// Read on the first show and written in done(); a different spelling would lose names already
// stored.
const QString kUserNameKey = QStringLiteral("UserNameEdit_Text");
constexpr int kNameWidth = 20;
constexpr int kPasswordWidth = 20;

} // namespace

TfmLoginDlg::TfmLoginDlg(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Authentication"));
    // No border icons: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    AppIcon = new QLabel(this);
    QIcon icon = QApplication::windowIcon();
    // Without an application icon the style's desktop icon stands in, so the label is not left
    // blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    AppIcon->setPixmap(icon.pixmap(32, 32));
    AppTitle = new QLabel(ui::applicationTitle(), this);
    QFont bold = AppTitle->font();
    bold.setBold(true);
    AppTitle->setFont(bold);
    Prompt = new QLabel(QStringLiteral("Type your user name and password"), this);

    UserNameEdit = new QLineEdit(this);
    // The limit also cuts text set by code, such as the restored name.
    UserNameEdit->setMaxLength(kNameWidth);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setMaxLength(kPasswordWidth);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    auto *userLabel = new QLabel(QStringLiteral("User Name"), this);
    userLabel->setBuddy(UserNameEdit);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setBuddy(PasswordEdit);

    auto *head = new QHBoxLayout;
    head->addWidget(AppIcon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(AppTitle);
    titles->addWidget(Prompt);
    head->addLayout(titles, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(UserNameEdit, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(PasswordEdit, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(fields);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    m_storage = ui::attachPlacement(this, QStringLiteral("Authentication"));
}

void TfmLoginDlg::showEvent(QShowEvent *event)
{
    // Runs on the first show only, so showing the dialog again keeps its position and typed name.
    if (!m_storageRestored) {
        m_storageRestored = true;
        if (m_storage) {
            m_storage->restorePlacement();
            UserNameEdit->setText(m_storage->readString(kUserNameKey));
        }
        // Must follow the restore, so that the preset name replaces the stored one.
        if (Tag == 1) {
            UserNameEdit->setText(QStringLiteral("Administrator"));
            UserNameEdit->setEnabled(false);
        }
        // Centred on the main window (a stored position wins).
        if (parentWidget() && !(m_storage && m_storage->readInteger(QStringLiteral("Width"), 0) > 0))
            move(parentWidget()->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    PasswordEdit->setFocus();
}

bool TfmLoginDlg::OKBtnClick()
{
    LoginCheck check;
    try {
        check = VerifyLogin(m_ctx.dbSYS, UserNameEdit->text(), PasswordEdit->text());
    } catch (const db::Error &e) {
        // A database failure is reported here and the dialog stays open for another try.
        ui::showError(e.message(), this);
        return false;
    }
    if (!check.valid) {
        ui::showError(QStringLiteral("Invalid Username or Password"), this);
        return false;
    }
    // A login that the dialog's level refuses changes nobody's login.
    if (Tag != 0 && Tag < check.level) {
        // With Tag 1, level 2 is refused and level 1 passes; Tag 0 skips the comparison.
        ui::showError(QStringLiteral("Insufficient Rights To Access This Feature"), this);
        return false;
    }
    // Set before accept(), because accept() calls done(), which reads LoginUser back to store it.
    m_ctx.LoginUser = check.user;
    m_ctx.LoginLevelText = check.levelText;
    m_ctx.LoginLevel = check.level;
    accept();
    return true;
}

// After a cancel this stores the earlier login's name, or an empty one when nobody is logged in.
void TfmLoginDlg::done(int result)
{
    // What is kept is the name of whoever is logged in, not what was last typed.
    UserNameEdit->setText(m_ctx.LoginUser);
    if (m_storage) {
        m_storage->savePlacement();
        m_storage->writeString(kUserNameKey, UserNameEdit->text());
    }
    QDialog::done(result);
}
