#pragma once

// "Print Defaults": the font of labels and of envelopes (sections [Labels] and [Envelopes] of the
// user configuration file). The lists hold the fonts the printer can print; a stored font the
// list does not hold is left unselected, and OK then leaves that font name as it is stored.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace config {
class IniFile;
}

class TfmIniPrintSetup : public QDialog
{
    Q_OBJECT
public:
    // `userIni`: the user configuration file to edit (the context's).
    explicit TfmIniPrintSetup(QWidget *parent = nullptr, config::IniFile *userIni = nullptr);

    QGroupBox *LabelsBox = nullptr;
    QComboBox *LabelFontList = nullptr;
    QSpinBox *LabelFontSize = nullptr;
    QGroupBox *EnvelopesBox = nullptr;
    QComboBox *EnvelopeFontList = nullptr;
    QSpinBox *EnvelopeFontSize = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Fills both font lists with `fonts` and selects the stored names again. The dialog fills them
    // with the printable fonts when it is made.
    void FillFontLists(const QStringList &fonts);
    // The fonts offered: the installed families, with the names printed layouts use (Arial, Times
    // New Roman, Courier New) where a face stands in for them.
    static QStringList PrinterFonts();

    void OKBtnClick();

private:
    void selectStoredFont(QComboBox *list, const QString &section);

    config::IniFile *m_ini;
};
