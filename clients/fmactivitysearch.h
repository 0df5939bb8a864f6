#pragma once

// "Activity Search": the activities whose description contains a text, of the user the calendar
// shows. "&Go To" (or a double-click) closes with OK and the chosen row's UniqueID; with nothing
// found it closes without one (UniqueID stays -1).
//
//   TfmActivitySearch dlg(ctx, this);
//   dlg.SearchText = typed;  dlg.UserName = user;     // user empty: every user's
//   if (dlg.exec() == QDialog::Accepted && dlg.UniqueID >= 0) goTo(dlg.FoundDate, dlg.UniqueID);

#include <QDate>
#include <QDialog>
#include <QTime>

#include "platform/db/query.h"

class ActivityGridModel;
class AppContext;
class QPushButton;
class QTableView;

class TfmActivitySearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfmActivitySearch(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmActivitySearch() override;

    // ---- inputs ---------------------------------------------------------------------------
    QString SearchText;
    QString UserName;

    // ---- results (after "&Go To") --------------------------------------------------------------
    qint64 UniqueID = -1;
    QDate FoundDate;
    QTime FoundTime;
    int FoundStatus = 0;

    db::Query qSearch;
    ActivityGridModel *Model = nullptr;
    QTableView *Grid = nullptr;
    QPushButton *GoToBtn = nullptr;   // "&Go To"
    QPushButton *CancelBtn = nullptr; // "&Cancel"

    void GoToClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
