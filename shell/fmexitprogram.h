#pragma once

// The exit confirmation window: lives for the whole run, asked before the program ends.

#include <QDialog>

class TfmExitProgram : public QDialog
{
    Q_OBJECT
public:
    explicit TfmExitProgram(QWidget *parent = nullptr);
    ~TfmExitProgram() override;
};

extern TfmExitProgram *fmExitProgram;
