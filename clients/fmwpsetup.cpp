/*
 * Edits the font, size and margins kept for each word-processing category in the user's ini file,
 * with Category naming the section. showEvent selects that category and fills the controls through
 * loadValues. Choosing another one replaces Category and loads again, which drops edits not yet
 * saved, and save writes the controls to the section Category names. Without an ini file the
 * dialog still opens but reads and writes nothing.
 */
#include "clients/fmwpsetup.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "clients/wpdefaults.h"
#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"

namespace {

// The installed font families, with the usual document fonts under their own names when the
// system draws them with a metric-compatible font (as it does Arial with Liberation Sans).
QStringList installedFonts()
{
    QStringList families = QFontDatabase::families();
    const std::pair<const char *, const char *> compatible[] = {
        {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
    for (const auto &[name, substitute] : compatible) {
        const QString n = QString::fromLatin1(name);
        // A name is added only if it is not listed itself, its substitute is installed and Qt
        // really resolves the name to that substitute. Where "Arial" resolves to some other font,
        // it stays out of the list.
        if (!families.contains(n, Qt::CaseInsensitive) && families.contains(QString::fromLatin1(substitute), Qt::CaseInsensitive)
            && QFontInfo(QFont(n)).family().compare(QString::fromLatin1(substitute), Qt::CaseInsensitive) == 0)
            families << n;
    }
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    return families;
}

QLineEdit *marginEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // One digit, the point, three digits; an unfilled place is a blank.
    e->setInputMask(QStringLiteral("0.000; "));
    return e;
}

} // namespace

TfmWPSetup::TfmWPSetup(QWidget *parent, config::IniFile *userIni)
    : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("Word Processing Defaults"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CategoryList = new QComboBox(this);
    CategoryList->setObjectName(QStringLiteral("CategoryList"));
    QStringList sections = WordProcessingSections();
    sections.sort();
    CategoryList->addItems(sections);
    form->addRow(QStringLiteral("Choose Category"), CategoryList);
    FontList = new QComboBox(this);
    FontList->setObjectName(QStringLiteral("FontList"));
    form->addRow(QStringLiteral("Font Name"), FontList);
    FontSize = new QLineEdit(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setMaxLength(2);
    // An empty size passes too, since the pattern allows zero digits.
    FontSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), FontSize));
    form->addRow(QStringLiteral("Font Size"), FontSize);
    LM = marginEdit(this, "LM");
    RM = marginEdit(this, "RM");
    TM = marginEdit(this, "TM");
    BM = marginEdit(this, "BM");
    form->addRow(QStringLiteral("Left Margin"), LM);
    form->addRow(QStringLiteral("Right Margin"), RM);
    form->addRow(QStringLiteral("Top Margin"), TM);
    form->addRow(QStringLiteral("Bottom Margin"), BM);
    layout->addLayout(form);
    std::tie(BitBtnOk, BitBtnCancel) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"));
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    connect(BitBtnOk, &QPushButton::clicked, this, &TfmWPSetup::save);
}

void TfmWPSetup::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A category not in the list selects nothing, but its section is still the one read and written.
    CategoryList->blockSignals(true);
    CategoryList->setCurrentIndex(CategoryList->findText(Category));
    CategoryList->blockSignals(false);
    // Connected only now because filling the list in the constructor already selects its first
    // entry, which would have replaced the caller's Category. UniqueConnection keeps a second show
    // from connecting again.
    connect(CategoryList, &QComboBox::currentIndexChanged, this, &TfmWPSetup::categoryChosen, Qt::UniqueConnection);
    // The fonts must be listed before loadValues looks up the saved one, and clearing first keeps
    // a repeated show from doubling them.
    FontList->clear();
    FontList->addItems(installedFonts());
    loadValues();
}

void TfmWPSetup::loadValues()
{
    if (!m_ini)
        return;
    // A font that is not in the list gives index -1, which leaves the box with nothing selected.
    FontList->setCurrentIndex(FontList->findText(m_ini->readString(Category, QStringLiteral("FontName"), QStringLiteral("Arial"))));
    FontSize->setText(m_ini->readString(Category, QStringLiteral("FontSize"), QStringLiteral("10")));
    LM->setText(m_ini->readString(Category, QStringLiteral("LeftMargin"), QStringLiteral("1.0")));
    RM->setText(m_ini->readString(Category, QStringLiteral("RightMargin"), QStringLiteral("1.0")));
    TM->setText(m_ini->readString(Category, QStringLiteral("TopMargin"), QStringLiteral("1.0")));
    BM->setText(m_ini->readString(Category, QStringLiteral("BottomMargin"), QStringLiteral("1.0")));
}

void TfmWPSetup::categoryChosen(int index)
{
    // The index is -1 when the selection is cleared; Category then keeps its last value.
    if (index < 0)
        return;
    Category = CategoryList->itemText(index);
    loadValues();
}

// Writes to the section in Category, which differs from what the box shows when the caller's
// category is not in the list.
void TfmWPSetup::save()
{
    if (m_ini) {
        m_ini->writeString(Category, QStringLiteral("FontName"), FontList->currentIndex() >= 0 ? FontList->currentText() : QString());
        m_ini->writeString(Category, QStringLiteral("FontSize"), FontSize->text());
        // displayText() keeps the mask's blanks where text() would strip them, so a margin of 1.0
        // is handed over as "1.0" and two blanks, always five characters.
        m_ini->writeString(Category, QStringLiteral("LeftMargin"), LM->displayText());
        m_ini->writeString(Category, QStringLiteral("RightMargin"), RM->displayText());
        m_ini->writeString(Category, QStringLiteral("TopMargin"), TM->displayText());
        m_ini->writeString(Category, QStringLiteral("BottomMargin"), BM->displayText());
    }
    accept();
}
