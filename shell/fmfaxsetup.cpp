/*
 * Edits the fax settings of one configuration section. The constructor builds the fields and calls
 * load(), which fills them from the file or from defaults; OKBtnClick validates the numbers,
 * writes all the settings back and closes the dialog only if every write succeeded. The
 * configuration pointer may be null: the dialog then shows defaults, and OK acts as a cancel.
 */
#include "shell/fmfaxsetup.h"

#include <optional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/settingsfile.h"

TfmFaxSetup::TfmFaxSetup(QWidget *parent, config::IniFile *userIni) : QDialog(parent), m_ini(userIni)
{
    setWindowTitle(QStringLiteral("Fax Setup"));

    EditStationID = new QLineEdit(this);
    EditHeader = new QLineEdit(this);
    EditDialAttempts = new QLineEdit(this);
    EditRetryWait = new QLineEdit(this);
    UseEnhText = new QCheckBox(QStringLiteral("Use Enhanced Text for Fax Headers and Cover Page"), this);

    auto *form = new QFormLayout;
    auto addRow = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("Station &ID:"), EditStationID);
    addRow(QStringLiteral("Fax &header:"), EditHeader);
    addRow(QStringLiteral("Dial a&ttempts:"), EditDialAttempts);
    addRow(QStringLiteral("Retry &wait:"), EditRetryWait);

    FaxClassBox = new QGroupBox(QStringLiteral("Fax &class"), this);
    FaxClass = new QButtonGroup(this);
    auto *classes = new QVBoxLayout(FaxClassBox);
    const char *names[] = {"auto detect", "class 1", "class 2", "class 2.0"};
    // The loop index becomes the button id, and that id is the number stored under "Class".
    // Reordering the names would change the meaning of values already saved.
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(names[i]), FaxClassBox);
        FaxClass->addButton(b, i);
        classes->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(UseEnhText);
    layout->addWidget(FaxClassBox);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmFaxSetup::OKBtnClick);

    // Must come last, since it fills the fields and checks a button by id.
    load();
}

void TfmFaxSetup::load()
{
    const QString s = QString::fromLatin1(Section);
    // Falls back to the default both when the key gives no value and when there is no file, so the
    // number fields are never left blank.
    auto readInteger = [&](const char *key, int def) { return m_ini ? m_ini->readInteger(s, key, def) : def; };
    if (m_ini) {
        EditStationID->setText(m_ini->readString(s, QStringLiteral("StationID")));
        EditHeader->setText(m_ini->readString(s, QStringLiteral("Header")));
        UseEnhText->setChecked(m_ini->readBool(s, QStringLiteral("UseEnhancedText"), false));
    }
    EditDialAttempts->setText(QString::number(readInteger("DialAttempts", 3)));
    EditRetryWait->setText(QString::number(readInteger("RetryWait", 60)));
    const int faxClass = readInteger("Class", 0);
    // An id outside 0 to 3 finds no button, and none is checked. A stored 7 therefore shows no
    // class, and OK then saves 0, because checkedId() returns -1 and is raised to 0.
    if (QAbstractButton *b = FaxClass->button(faxClass))
        b->setChecked(true);
}

void TfmFaxSetup::OKBtnClick()
{
    if (!m_ini) {
        reject();
        return;
    }
    // Both numbers are checked before anything is written, so a refused one never leaves half of
    // the settings saved.
    int numbers[2] = {};
    QLineEdit *edits[2] = {EditDialAttempts, EditRetryWait};
    for (int i = 0; i < 2; ++i) {
        // Surrounding blanks are ignored, so " 5 " is taken as 5, while an empty field or "3x" is
        // refused. Only whole-number form is checked, not a range.
        const std::optional<int> n = config::ini::parseInteger(edits[i]->text().trimmed());
        if (!n) {
            ui::showError(QStringLiteral("'%1' is not a valid integer value").arg(edits[i]->text()), this);
            // Focus and selection go to the refused field, so typing replaces the bad text. The
            // first bad field ends the check.
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
        numbers[i] = *n;
    }
    const QString s = QString::fromLatin1(Section);
    bool ok = m_ini->writeString(s, QStringLiteral("StationID"), EditStationID->text());
    // The write stands to the left of && ok, so it is attempted even after an earlier one failed;
    // with ok first, the rest would be skipped.
    ok = m_ini->writeString(s, QStringLiteral("Header"), EditHeader->text()) && ok;
    ok = m_ini->writeInteger(s, QStringLiteral("DialAttempts"), numbers[0]) && ok;
    ok = m_ini->writeInteger(s, QStringLiteral("RetryWait"), numbers[1]) && ok;
    ok = m_ini->writeBool(s, QStringLiteral("UseEnhancedText"), UseEnhText->isChecked()) && ok;
    ok = m_ini->writeInteger(s, QStringLiteral("Class"), std::max(0, FaxClass->checkedId())) && ok;
    if (!ok) {
        // The dialog stays open with the user's entries, so OK can be pressed again.
        ReportSettingsNotSaved(*m_ini, this);
        return;
    }
    accept();
}
