#pragma once

// The exit confirmation window: lives for the whole run and is asked before the program ends,
// unless the user ticked "Don't ask me again". The tick is kept in the user configuration file,
// section "ExitProgramWindow", key "cbExitProgram_Checked", as "True" or "False".

#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;

class TfmExitProgram : public QDialog
{
    Q_OBJECT
public:
    // The tick is kept in the context's user configuration file of the moment.
    explicit TfmExitProgram(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmExitProgram() override;

    static constexpr const char *Section = "ExitProgramWindow";
    static constexpr const char *CheckedKey = "cbExitProgram_Checked";

    QLabel *lblQuestion = nullptr;
    QCheckBox *cbExitProgram = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnNo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    AppContext &m_ctx;
};

extern TfmExitProgram *fmExitProgram;
