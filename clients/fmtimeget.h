#pragma once

// "Pick a time": the time-and-duration picker of the activity editor. A list of the day's times
// five minutes apart; the first entry picked is the start, and dragging over further entries sets
// the duration (each entry after the first adds five minutes).
//
//   TfmTimeGet dlg(ctx, this);
//   dlg.PickDate = date;  dlg.PickTime = start;  dlg.PickDuration = minutes;
//   if (dlg.exec() == QDialog::Accepted) { start = dlg.PickTime; minutes = dlg.PickDuration; }
//
// OK with nothing picked keeps the time and the duration as they were.

#include <QDate>
#include <QDialog>
#include <QTime>

class AppContext;
class QListWidget;
class QPushButton;

class TfmTimeGet : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTimeGet(AppContext &ctx, QWidget *parent = nullptr);

    QDate PickDate;        // in
    QTime PickTime;        // in and out
    int PickDuration = 0;  // in and out, minutes

    QListWidget *ListBoxTime = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
};
