#pragma once

// The section fonts of a statement window: one hidden label per printed section, whose whole font
// (typeface, size, colour, bold, italic, underline, strike-out) the printing code gives the page
// before it prints that section. Each window has its own design fonts; the fonts are kept with
// the window's stored settings, and a stored font wins over the design.
//
//   SectionFonts fonts(this, assetAllocationFonts());
//   fonts.restore(storage);                 // when the window is made
//   fonts.apply(r, Section::ReportTitle);   // before printing the title
//   fonts.save(storage);                    // when the window closes

#include <array>
#include <optional>

#include <QString>

#include "platform/report/fonts.h"

class QLabel;
class QWidget;

namespace report {
class Report;
}
namespace ui {
class FormStorage;
}

namespace reportcenter {

enum class Section {
    ReportTitle,
    BodyHeader,
    Totals,
    Body,
    AgentInformation,
    brokerInformation,
    clientInformation,
    subTotals,   // kept with the others; no report prints with it
};
inline constexpr int SectionCount = 8;

// The name of a section's label, which is also its name in the stored settings.
QString sectionName(Section section);

// A window's design fonts, by section.
using SectionFontDesign = std::array<report::FontSpec, SectionCount>;
// The design of the asset allocation windows, which most statements share.
SectionFontDesign assetAllocationFonts();

// A font as the stored settings hold it ("Arial;14;BI;#000000"), and back; nullopt for a text that
// is no font (the design font stays).
QString fontToStoredText(const report::FontSpec &font);
std::optional<report::FontSpec> fontFromStoredText(const QString &text);

class SectionFonts
{
public:
    // Makes the hidden labels, children of `window`.
    SectionFonts(QWidget *window, const SectionFontDesign &design);

    QLabel *label(Section section) const { return m_labels[int(section)]; }
    report::FontSpec font(Section section) const;
    void setFont(Section section, const report::FontSpec &font);
    // Gives the page the section's whole font.
    void apply(report::Report &r, Section section) const;

    // Each section's stored font, where one is stored and readable.
    void restore(const ui::FormStorage &storage);
    void save(ui::FormStorage &storage) const;

private:
    std::array<QLabel *, SectionCount> m_labels {};
};

} // namespace reportcenter
