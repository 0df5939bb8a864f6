#pragma once

// "Word Processing Defaults": edits the font, size and margins of one word-processing section.
// The caller sets Category, shows the dialog modally and frees it; nothing is read back.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace config {
class IniFile;
}

class TfmWPSetup : public QDialog
{
    Q_OBJECT

public:
    // `userIni`: the user configuration file the defaults are kept in.
    explicit TfmWPSetup(QWidget *parent = nullptr, config::IniFile *userIni = nullptr);

    QString Category;

    QComboBox *CategoryList;
    QComboBox *FontList;
    QLineEdit *FontSize;
    QLineEdit *LM;
    QLineEdit *RM;
    QLineEdit *TM;
    QLineEdit *BM;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadValues();
    void categoryChosen(int index);
    void save();

    config::IniFile *m_ini;
};
