#include "shell/fmexitprogram.h"

TfmExitProgram *fmExitProgram = nullptr;

TfmExitProgram::TfmExitProgram(QWidget *parent) : QDialog(parent)
{
    fmExitProgram = this;
}

TfmExitProgram::~TfmExitProgram()
{
    if (fmExitProgram == this)
        fmExitProgram = nullptr;
}
