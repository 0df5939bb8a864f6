#pragma once

// "Label Styles": the label sheet styles (LABELS of the System database) to browse, add, change
// and delete, and the style labels print on ([Labels] CurrentStyle of the user configuration
// file), which OK sets to the style the grid stands on.

#include "shell/stylelistdialog.h"

class TfmLabelStyles : public StyleListDialog
{
    Q_OBJECT
public:
    // `systemDb`: the System database; `userIni`: the user configuration file (the context's).
    explicit TfmLabelStyles(QWidget *parent = nullptr, db::Database *systemDb = nullptr,
                            config::IniFile *userIni = nullptr);

    db::Table *DBlblstyle = nullptr;
    // The grid's computed column "Label Type" (LabelType as text).
    static constexpr int FeedTypeColumn = 2;
};
