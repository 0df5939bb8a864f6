#pragma once

// The login dialog ("Authentication"): user name and password, checked against the users of the
// System database. Tag is the highest user level that may pass (0: any); Tag 1 also presets the
// user name "Administrator" and locks it. A valid login sets the main window's LoginUser,
// LoginLevelText and LoginLevel and closes with OK; anything else leaves the dialog open until
// Cancel. The last logged-in user's name is kept with the dialog's placement.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class FormStorage;
}

class AppContext;

class TfmLoginDlg : public QDialog
{
    Q_OBJECT
public:
    // Checks the login against the context's System database and, when it passes, makes it the
    // context's login.
    explicit TfmLoginDlg(AppContext &ctx, QWidget *parent = nullptr);

    // The highest level that may pass; set before the dialog is shown.
    int Tag = 0;

    QLabel *AppIcon = nullptr;
    QLabel *AppTitle = nullptr;
    QLabel *Prompt = nullptr;
    QLineEdit *UserNameEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The OK button's check; true when the dialog closed with OK.
    bool OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    bool m_storageRestored = false;
};
