#pragma once

// The sound-alike search: lists the clients and dependents whose last name or company sounds like
// the typed value; "Go To" (OK) gives back the chosen person's key.
//
//   TfmClientSoundex dlg(ctx, this);
//   if (dlg.exec() == QDialog::Accepted) goTo(dlg.ClientID, dlg.DependentID);
//
// Enter in the value searches; Enter on a result goes to it.

#include <QDialog>

class QListWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace db {
class Database;
}

class AppContext;

class TfmClientSoundex : public QDialog
{
    Q_OBJECT
public:
    // Searches the persons of the context's client data.
    explicit TfmClientSoundex(AppContext &ctx, QWidget *parent = nullptr);

    // The person of the chosen result, after OK.
    int ClientID = 0;
    int DependentID = 0;

    QLineEdit *EditSearch = nullptr;      // "&Search Value"
    QToolButton *ShowBtn = nullptr;       // "Display Matching Names"
    QRadioButton *ByName = nullptr;       // "&Name"
    QRadioButton *ByCompany = nullptr;    // "C&ompany"
    QListWidget *ResultList = nullptr;
    QPushButton *GoToBtn = nullptr;       // "&Go To"
    QPushButton *CancelBtn = nullptr;     // "&Cancel"
    QPushButton *HelpBtn = nullptr;

    // The show button: the matching persons, clients first.
    void ShowBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goTo();

    AppContext &m_ctx;
    db::Database &m_db;
};
