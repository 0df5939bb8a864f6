/*
 * Lets the user choose a default font and size for labels and for envelopes, each pair kept in its
 * own configuration section. The constructor builds two identical groups, loads the sizes, then
 * fills the font lists and selects the stored names; OKBtnClick writes the choices back. With a
 * null configuration pointer the defaults are shown and OK only rejects.
 */
#include "shell/fminiprintsetup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/report/fonts.h"
#include "platform/ui/footbuttons.h"
#include "shell/settingsfile.h"

namespace {

const QString kLabels = QStringLiteral("Labels");
const QString kEnvelopes = QStringLiteral("Envelopes");
const QString kFontName = QStringLiteral("FontName");
const QString kFontSize = QStringLiteral("FontSize");
const QString kDefaultFont = QStringLiteral("Arial");
constexpr int kDefaultSize = 10;

} // namespace

TfmIniPrintSetup::TfmIniPrintSetup(QWidget *parent, config::IniFile *userIni)
    : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("Print Defaults"));

    // The list and size are references to the member pointers, so one call both builds a group and
    // sets the members that the rest of the class uses.
    auto makeGroup = [&](const QString &title, QComboBox *&list, QSpinBox *&size) {
        auto *box = new QGroupBox(title, this);
        list = new QComboBox(box);
        list->setEditable(false);
        size = new QSpinBox(box);
        // The spin box clamps whatever is loaded later: a stored size of 50 shows as 36, and OK
        // then saves 36.
        size->setRange(4, 36);
        auto *form = new QFormLayout(box);
        form->addRow(QStringLiteral("Font"), list);
        form->addRow(QStringLiteral("Size"), size);
        return box;
    };
    LabelsBox = makeGroup(QStringLiteral("&Labels"), LabelFontList, LabelFontSize);
    EnvelopesBox = makeGroup(QStringLiteral("&Envelopes"), EnvelopeFontList, EnvelopeFontSize);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelsBox);
    layout->addWidget(EnvelopesBox);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    OKBtn->setToolTip(QStringLiteral("Save Changes & Exit"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Exit"));
    connect(OKBtn, &QPushButton::clicked, this, &TfmIniPrintSetup::OKBtnClick);

    LabelFontSize->setValue(m_ini ? m_ini->readInteger(kLabels, kFontSize, kDefaultSize) : kDefaultSize);
    EnvelopeFontSize->setValue(m_ini ? m_ini->readInteger(kEnvelopes, kFontSize, kDefaultSize) : kDefaultSize);
    FillFontLists(PrinterFonts());
}

QStringList TfmIniPrintSetup::PrinterFonts()
{
    // Printing renders through the same font engine as the screen, so the printer prints exactly
    // the installed families.
    return report::fontFamilies();
}

void TfmIniPrintSetup::FillFontLists(const QStringList &fonts)
{
    // Both lists are refilled before any selection, because clear() drops the current item and the
    // stored names have to be looked up again.
    for (QComboBox *list : {LabelFontList, EnvelopeFontList}) {
        list->clear();
        list->addItems(fonts);
    }
    selectStoredFont(LabelFontList, kLabels);
    selectStoredFont(EnvelopeFontList, kEnvelopes);
}

// findText returns -1 for a font not in the list, and setting that index clears the selection.
// This also undoes the first item that a combo box selects by itself when items are added to an
// empty list.
void TfmIniPrintSetup::selectStoredFont(QComboBox *list, const QString &section)
{
    const QString name = m_ini ? m_ini->readString(section, kFontName, kDefaultFont) : kDefaultFont;
    // Font names are matched as Windows matches them, without regard to letter case.
    list->setCurrentIndex(list->findText(name, Qt::MatchFixedString));
}

void TfmIniPrintSetup::OKBtnClick()
{
    if (!m_ini) {
        reject();
        return;
    }
    bool ok = true;
    // Index -1 means the stored font was not offered and none was picked. Writing then would
    // replace the stored name with empty text, so only the size is saved.
    if (LabelFontList->currentIndex() >= 0)
        ok = m_ini->writeString(kLabels, kFontName, LabelFontList->currentText()) && ok;
    ok = m_ini->writeInteger(kLabels, kFontSize, LabelFontSize->value()) && ok;
    if (EnvelopeFontList->currentIndex() >= 0)
        ok = m_ini->writeString(kEnvelopes, kFontName, EnvelopeFontList->currentText()) && ok;
    ok = m_ini->writeInteger(kEnvelopes, kFontSize, EnvelopeFontSize->value()) && ok;
    // One failed write keeps the dialog open, though the other values may already have been
    // written.
    if (!ok) {
        ReportSettingsNotSaved(*m_ini, this);
        return;
    }
    accept();
}
