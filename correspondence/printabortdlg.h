#pragma once

// "Printing": the small window a print run shows while it works, with one line of text and a
// Cancel button. The run polls Aborted between items; Cancel also discards the pages of the job
// under way, so that nothing of a cancelled run comes out. It serves a report job as its status
// window, so the kit asks it between pages as well.
//
//   TPrintAbortDlg abort(this);
//   abort.setText(QStringLiteral("Printing Envelope(s)"));
//   options.status = &abort;                      // the job polls it too
//   abort.show();
//   for (...) { ...; QApplication::processEvents(); if (abort.Aborted) break; }

#include <QDialog>

#include "platform/report/status.h"

class QLabel;
class QPushButton;

class TPrintAbortDlg : public QDialog, public report::StatusObserver
{
    Q_OBJECT
public:
    explicit TPrintAbortDlg(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    bool Aborted = false;
    QLabel *TextLabel = nullptr;
    QPushButton *CancelBtn = nullptr;

    // As the job's status window: shown when the job starts; the caller closes it.
    void reportStarted(const QString &title) override;
    // Gone before a preview opens, or it would stand over the preview.
    void reportFinished() override { hide(); }
    bool cancelRequested() const override { return Aborted; }

protected:
    void reject() override;
};
