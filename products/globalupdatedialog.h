#pragma once

// What the global-update dialogs share: a run goes with the progress window (a double-click on it
// asks to cancel), the dialog's buttons are off and closing it does nothing while it goes (the
// progress window lets clicks through between products, and a second run must not start inside the
// first), and the user is told how the run ended: the counts, or that a cancel changed nothing.

#include <functional>

#include <QDialog>
#include <QList>

#include "products/core/globalupdate.h"

class QPushButton;

namespace products {

class GlobalUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    bool running() const { return m_running; }

protected:
    // Runs `work` under the progress window showing `task`, with `buttons` off meanwhile. Nothing
    // happens while a run goes already. A database error that ends the run is shown.
    void runUpdate(const QString &task, const QList<QPushButton *> &buttons,
                   const std::function<GlobalRunResult(const RunProgress &)> &work);

    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_running = false;
};

} // namespace products
