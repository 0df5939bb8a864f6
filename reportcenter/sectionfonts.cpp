/*
 * Keeps one font per printed section in hidden labels and converts those fonts to and from a text
 * for the stored settings. The labels are the only place the fonts are held: setFont() writes a
 * label's font and palette, and font() reads them back for printing and saving. The section number
 * indexes the names, the design fonts and the labels alike, so all three must keep the order of
 * the enum.
 */
#include "reportcenter/sectionfonts.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "platform/report/report.h"
#include "platform/ui/formstorage.h"

namespace reportcenter {

namespace {

// These names also form the storage keys, such as "Totals.Font". Renaming one would orphan the
// fonts users have already stored under it.
const char *const kNames[SectionCount] = {"ReportTitle",      "BodyHeader",        "Totals",            "Body",
                                          "AgentInformation", "brokerInformation", "clientInformation", "subTotals"};

QString storedKey(Section section)
{
    return sectionName(section) + QStringLiteral(".Font");
}

report::FontSpec spec(const char *name, double size, bool bold = false, bool italic = false)
{
    report::FontSpec f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

} // namespace

QString sectionName(Section section)
{
    return QString::fromLatin1(kNames[int(section)]);
}

SectionFontDesign assetAllocationFonts()
{
    // Listed by position in the order of Section, from ReportTitle to subTotals.
    return {spec("Arial", 14, true, true), spec("Arial", 10, true), spec("Arial", 10, true), spec("Arial", 10),
            spec("Arial", 9, true),        spec("Arial", 9, true),  spec("Arial", 10, true), spec("MS Sans Serif", 8)};
}

QString fontToStoredText(const report::FontSpec &font)
{
    QString style;
    if (font.bold)
        style += QLatin1Char('B');
    if (font.italic)
        style += QLatin1Char('I');
    if (font.underline)
        style += QLatin1Char('U');
    if (font.strikeOut)
        style += QLatin1Char('S');
    // The style part may be empty but its separator stays, so there are four parts either way:
    // plain 10 point black Arial gives "Arial;10;;#000000", and bold underlined gives
    // "Arial;10;BU;#000000".
    return QStringList{font.name, QString::number(font.size), style, font.color.name()}.join(QLatin1Char(';'));
}

std::optional<report::FontSpec> fontFromStoredText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    // The split keeps empty parts, so a font without styles still has four. A typeface name
    // containing a semicolon would give five and be refused.
    if (parts.size() != 4 || parts.at(0).trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double size = parts.at(1).toDouble(&ok);
    // Sizes a statement can print with; anything else is a damaged value.
    if (!ok || size < 1 || size > 200)
        return std::nullopt;
    // One unknown letter, lower case included, rejects the whole text instead of being ignored. An
    // empty style passes.
    for (QChar c : parts.at(2))
        if (!QStringLiteral("BIUS").contains(c))
            return std::nullopt;
    const QColor color = QColor::fromString(parts.at(3));
    if (!color.isValid())
        return std::nullopt;
    report::FontSpec f;
    f.name = parts.at(0).trimmed();
    f.size = size;
    f.bold = parts.at(2).contains(QLatin1Char('B'));
    f.italic = parts.at(2).contains(QLatin1Char('I'));
    f.underline = parts.at(2).contains(QLatin1Char('U'));
    f.strikeOut = parts.at(2).contains(QLatin1Char('S'));
    f.color = color;
    return f;
}

SectionFonts::SectionFonts(QWidget *window, const SectionFontDesign &design)
{
    for (int i = 0; i < SectionCount; ++i) {
        // The window owns the labels as its children, and m_labels only points to them, so this
        // object must not be used after the window is gone.
        auto *label = new QLabel(window);
        label->setObjectName(QString::fromLatin1(kNames[i]));
        label->setText(QString::fromLatin1(kNames[i]));
        label->hide();
        m_labels[i] = label;
        setFont(Section(i), design[i]);
    }
}

report::FontSpec SectionFonts::font(Section section) const
{
    return report::fontSpecOf(*label(section));
}

void SectionFonts::setFont(Section section, const report::FontSpec &font)
{
    QLabel *l = label(section);
    QFont f(font.name);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    l->setFont(f);
    // Starting from the label's own palette changes the text colour alone. An invalid colour is
    // stored as black.
    QPalette palette = l->palette();
    palette.setColor(l->foregroundRole(), font.color.isValid() ? font.color : QColor(Qt::black));
    l->setPalette(palette);
}

void SectionFonts::apply(report::Report &r, Section section) const
{
    r.setFontSpec(font(section));
}

void SectionFonts::restore(const ui::FormStorage &storage)
{
    // A section with nothing stored reads as an empty text, which has one part instead of four, so
    // its present font stays. One damaged entry does not affect the others.
    for (int i = 0; i < SectionCount; ++i)
        if (const auto stored = fontFromStoredText(storage.readString(storedKey(Section(i)))))
            setFont(Section(i), *stored);
}

void SectionFonts::save(ui::FormStorage &storage) const
{
    for (int i = 0; i < SectionCount; ++i)
        storage.writeString(storedKey(Section(i)), fontToStoredText(font(Section(i))));
}

} // namespace reportcenter
