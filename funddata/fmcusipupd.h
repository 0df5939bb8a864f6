#pragma once

// "CUSIP Table Import/Update": loads the CUSIP list file "cusip.csv" of the program folder into
// the CUSIP table, counting the funds added ("New:") and brought up to date ("Updated:"). "OK"
// runs the load and closes the dialog when it has ended; "Cancel" closes it, and during a run
// stops the run after the line in hand, keeping the lines done.

#include <QDialog>

class AppContext;
class QLabel;
class QProgressBar;
class QPushButton;

namespace funddata {

class TfmCusipUpd : public QDialog
{
    Q_OBJECT
public:
    // `listPath` empty: "cusip.csv" in the program folder.
    explicit TfmCusipUpd(AppContext &ctx, QWidget *parent = nullptr, const QString &listPath = {});

    // The dialog, or nullptr after the message when the list or the table cannot be opened.
    static TfmCusipUpd *Open(AppContext &ctx, QWidget *parent = nullptr, const QString &listPath = {});

    QLabel *NewCount = nullptr;      // after "New:"
    QLabel *UpdatedCount = nullptr;  // after "Updated:"
    QProgressBar *Gauge = nullptr;
    QLabel *Hint = nullptr;          // "Working...", skipped lines
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    QString ListPath;
    bool Running = false;

    void OKBtnClick();

protected:
    void reject() override;

private:
    AppContext &m_ctx;
    bool m_stop = false;
};

} // namespace funddata
