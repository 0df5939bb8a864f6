#include "clients/wpdefaults.h"

#include <cmath>
#include <optional>

#include <QLocale>

#include <QTextCharFormat>
#include <QTextCursor>

#include "platform/config/inifile.h"
#include "platform/ui/messages.h"
#include "platform/wp/editor.h"

namespace {

// A margin as the file holds it, in inches; nullopt when it is no number.
std::optional<double> marginValue(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

const QStringList &WordProcessingSections()
{
    static const QStringList sections = {
        "ActivityNotes", "AgentAppointmentNotes", "AgentNotes", "AnnuityNotes", "ClientNotes", "CommissionAgentNotes",
        "DependentNotes", "Email", "MassMailingNotes", "OtherAssetsNotes", "PolicyCommentsNotes", "PolicyCoverageNotes",
        "QuickWrite", "StockCommentsNotes", "UnderwritingNotes", "VariableAnnuityNotes", "VariableLifeNotes",
        "WordProcessing",
    };
    return sections;
}

void ApplyWPDefaults(wp::Editor *editor, config::IniFile *userIni, const QString &section)
{
    if (!editor || !userIni)
        return;
    // 1. The font of the text typed next (an empty name is applied as it is read).
    QTextCharFormat font;
    font.setFontFamilies(QStringList{userIni->readString(section, QStringLiteral("FontName"), QStringLiteral("Arial"))});
    const int size = userIni->readInteger(section, QStringLiteral("FontSize"), 8);
    font.setFontPointSize(size > 0 ? std::min(size, 1638) : 8);
    QTextCursor caret = editor->textCursor();
    caret.clearSelection();
    editor->setTextCursor(caret);
    editor->mergeCurrentCharFormat(font);

    // 2. The text is about to change: a bound editor puts its row into edit.
    if (!editor->beginChange())
        return;

    // 3. The margins, one by one; the first that is no number stops here.
    wp::PageSetup page = editor->pageSetup();
    const std::pair<const char *, int wp::PageSetup::*> margins[] = {
        {"LeftMargin", &wp::PageSetup::leftMargin},
        {"RightMargin", &wp::PageSetup::rightMargin},
        {"TopMargin", &wp::PageSetup::topMargin},
        {"BottomMargin", &wp::PageSetup::bottomMargin},
    };
    for (const auto &[key, member] : margins) {
        const QString text = userIni->readString(section, QString::fromLatin1(key), QStringLiteral("1.0"));
        const std::optional<double> inches = marginValue(text);
        if (!inches) {
            ui::showError(QStringLiteral("'%1' is not a valid floating point value").arg(text), editor);
            return;
        }
        page.*member = wp::inchesToTwips(*inches);
        editor->setPageSetup(page);
    }
    // 4. Re-format.
    editor->viewport()->update();
}
