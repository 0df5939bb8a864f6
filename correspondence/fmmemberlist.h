#pragma once

// Labels or envelopes for members of the current client's household: printed at once (printer,
// preview or PDF), or put into the label or envelope queue under a batch date to be printed later
// with other queued items.
//
//   TfmMemberList dlg(ctx, this);
//   dlg.Mode = TfmMemberList::Envelopes;
//   dlg.ClientID = clientId;
//   dlg.exec();

#include <QDialog>

#include "platform/db/table.h"
#include "platform/report/printjob.h"

class AppContext;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

class TfmMemberList : public QDialog
{
    Q_OBJECT
public:
    enum { Labels = 0, Envelopes = 1 };

    explicit TfmMemberList(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmMemberList() override;

    // Set by the opener before showing.
    int Mode = Labels;
    int ClientID = 0;         // the household's client

    // Where labels and envelopes go; the user is asked unless a caller (a test) decides.
    report::PrintOptions LabelOutput;
    report::PrintOptions EnvelopeOutput;

    db::Table DBlclient;      // LCLIENT: the address lines of the members

    QListWidget *MemberList = nullptr;   // "&Member List", sorted by text, several may be chosen
    QLabel *CopiesLabel = nullptr;
    QSpinBox *Copies = nullptr;          // "Print How Many?", labels only
    QPushButton *SetupBtn = nullptr, *PrintBtn = nullptr, *BatchBtn = nullptr, *CloseBtn = nullptr;

    void PrintBtnClick();
    void BatchBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    bool m_filled = false;
    void fill();
    bool anySelected();
    void queue(const QDate &date);
};
