#pragma once

// Fonts of printed reports. Layouts are measured in inches with Arial, Times New Roman and
// Courier New; those names are resolved here to their metric-compatible Liberation faces, so that
// line counts and cut texts come out the same on every machine whatever fontconfig would pick.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QFontMetricsF;
class QWidget;

namespace report {

struct FontSpec
{
    QString name = QStringLiteral("Arial");
    double size = 10;                 // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const FontSpec &other) const = default;
};

// The installed family that stands in for `name` ("Arial" -> "Liberation Sans"); other names
// are returned unchanged.
QString resolveFamily(const QString &name);

// The font to paint with: resolved family, size in points, no hinting (so that widths scale
// linearly with the resolution and the measurement below holds on every device).
QFont toQFont(const FontSpec &spec);

// The whole font of a control or a font dialog as a report prints it: family, size, bold, italic,
// underline, strike-out and `color`. A size set in pixels (as a control's font may carry) counts
// at 96 pixels per inch.
FontSpec fontSpecOf(const QFont &font, const QColor &color = Qt::black);
// The font and text colour of a control that holds a section's font (a hidden label).
FontSpec fontSpecOf(const QWidget &holder);

// Font names to offer in font lists: the installed families and the names resolved above,
// sorted case-insensitively without duplicates.
QStringList fontFamilies();

// Metrics of one font, in inches, measured at a fixed reference resolution so that they do not
// depend on the output device.
class TextMetrics
{
public:
    explicit TextMetrics(const FontSpec &spec = {});
    ~TextMetrics();
    TextMetrics(const TextMetrics &other);
    TextMetrics &operator=(const TextMetrics &other);

    const FontSpec &spec() const { return m_spec; }
    double width(const QString &text) const;
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double height() const { return m_height; }            // ascent + descent (the "X" height of a text cell)
    double lineSpacing() const { return m_lineSpacing; }  // height plus leading
    double averageCharWidth() const { return m_avgChar; }
    // `text` cut character by character from its end until it fits `width` (no ellipsis).
    // `fittedWidth`, when given, receives the width of the result.
    QString fit(const QString &text, double maxWidth, double *fittedWidth = nullptr) const;

    // The resolution at which metrics are taken: a multiple of 72, so that every size in tenths
    // of a point becomes a whole number of pixels (the font engines round pixel sizes).
    static constexpr int referenceDpi = 720;

private:
    FontSpec m_spec;
    QFontMetricsF *m_fm = nullptr;
    double m_ascent = 0, m_descent = 0, m_height = 0, m_lineSpacing = 0, m_avgChar = 0;
};

} // namespace report
