#pragma once

// The frame of the windows that move and purge a person: a status text and a bar, no title-bar
// buttons and no way to close them while the work runs. The work starts as soon as the window is
// shown; the window closes itself when the work has reported.

#include <QDialog>

#include "clients/personwork.h"

class QLabel;
class QProgressBar;

class PersonWorkWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PersonWorkWindow(const QString &caption, QWidget *parent = nullptr);

    QLabel *StatusLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;

    bool isWorking() const { return m_working; }

protected:
    // The work of the window, run once after it is shown; its messages are its own.
    virtual void runWork() = 0;
    // What the work tells the window: it shows the step and the bar and repaints.
    PersonWorkProgress progress();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void start();

    bool m_started = false;
    bool m_working = false;
};
