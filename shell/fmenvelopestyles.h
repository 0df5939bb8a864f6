#pragma once

// "Envelope Styles": the envelope styles (ENVELOPE of the System database) to browse, add, change
// and delete, and the style envelopes print on ([Envelopes] CurrentStyle of the user
// configuration file), which OK sets to the style the grid stands on.

#include "shell/stylelistdialog.h"

class TfmEnvelopestyles : public StyleListDialog
{
    Q_OBJECT
public:
    // `systemDb`: the System database; `userIni`: the user configuration file (the context's).
    explicit TfmEnvelopestyles(QWidget *parent = nullptr, db::Database *systemDb = nullptr,
                               config::IniFile *userIni = nullptr);

    db::Table *DBenvstyle = nullptr;
};
