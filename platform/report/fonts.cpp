/*
 * Turns report font descriptions into Qt fonts and measures text with them. toQFont and
 * TextMetrics both go through resolveFamily, so text is painted with the same face it was measured
 * with. Measuring uses a tiny image that claims the reference resolution, and dividing the pixel
 * results by that resolution gives inches. fontSpecOf goes the other way, from a Qt font or a
 * control back to a description.
 */
#include "platform/report/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QWidget>

namespace report {

namespace {

struct Alias
{
    const char *name;
    const char *family;
};

// Metric-compatible faces of fonts-liberation2. "MS Sans Serif" is an old bitmap face some
// layouts name; the sans face is the nearest we have.
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

// Built once and kept, since only its resolution is of interest. 720 dpi is 28346.46 dots per
// metre, stored as 28346, which still rounds back to 720 dpi.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(TextMetrics::referenceDpi / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return image;
}

} // namespace

QString resolveFamily(const QString &name)
{
    // The whole trimmed name has to match, whatever its case: " arial " resolves, while "Arial
    // Black" is returned as it is.
    const QString trimmed = name.trimmed();
    for (const Alias &a : kAliases)
        if (trimmed.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(a.family);
    return trimmed;
}

QFont toQFont(const FontSpec &spec)
{
    QFont f(resolveFamily(spec.name));
    // Qt doesn't accept a point size of zero or less, so such a size becomes 10.
    f.setPointSizeF(spec.size > 0 ? spec.size : 10);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

FontSpec fontSpecOf(const QFont &font, const QColor &color)
{
    FontSpec spec;
    spec.name = font.family();
    // Qt reports a negative point size for a font sized in pixels. 16 pixels then count as 16 * 72
    // / 96 = 12 points; with neither size set, the description keeps its default of 10.
    if (font.pointSizeF() > 0)
        spec.size = font.pointSizeF();
    else if (font.pixelSize() > 0)
        spec.size = font.pixelSize() * 72.0 / 96.0;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    spec.strikeOut = font.strikeOut();
    spec.color = color.isValid() ? color : QColor(Qt::black);
    return spec;
}

FontSpec fontSpecOf(const QWidget &holder)
{
    return fontSpecOf(holder.font(), holder.palette().color(holder.foregroundRole()));
}

QStringList fontFamilies()
{
    QStringList names = QFontDatabase::families();
    // An alias is offered only when the face it stands for is installed. A real font of the same
    // name may already be listed, hence the removal of duplicates below.
    for (const Alias &a : kAliases)
        if (names.contains(QLatin1String(a.family)))
            names << QString::fromLatin1(a.name);
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TextMetrics::TextMetrics(const FontSpec &spec) : m_spec(spec)
{
    m_fm = new QFontMetricsF(toQFont(spec), &referenceDevice());
    const double dpi = referenceDpi;
    m_ascent = m_fm->ascent() / dpi;
    m_descent = m_fm->descent() / dpi;
    m_height = m_fm->height() / dpi;
    m_lineSpacing = m_fm->lineSpacing() / dpi;
    m_avgChar = m_fm->averageCharWidth() / dpi;
}

TextMetrics::~TextMetrics()
{
    delete m_fm;
}

// Measures afresh from the description, because each object owns and deletes its own m_fm.
TextMetrics::TextMetrics(const TextMetrics &other) : TextMetrics(other.m_spec) {}

TextMetrics &TextMetrics::operator=(const TextMetrics &other)
{
    if (this != &other) {
        TextMetrics copy(other.m_spec);
        // After the swaps the temporary holds the old m_fm and deletes it on leaving the block.
        // Self-assignment is skipped as needless work.
        std::swap(m_spec, copy.m_spec);
        std::swap(m_fm, copy.m_fm);
        m_ascent = copy.m_ascent;
        m_descent = copy.m_descent;
        m_height = copy.m_height;
        m_lineSpacing = copy.m_lineSpacing;
        m_avgChar = copy.m_avgChar;
    }
    return *this;
}

double TextMetrics::width(const QString &text) const
{
    return text.isEmpty() ? 0.0 : m_fm->horizontalAdvance(text) / double(referenceDpi);
}

QString TextMetrics::fit(const QString &text, double maxWidth, double *fittedWidth) const
{
    const double full = width(text);
    // The small tolerance keeps text whose width equals the limit from being cut by rounding.
    if (full <= maxWidth + 1e-9) {
        if (fittedWidth)
            *fittedWidth = full;
        return text;
    }
    // Binary search on the prefix length: widths grow with the length.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounding up makes the loop end: with lo 3 and hi 4, rounding down would try 3 forever.
        // If 3 of 5 characters fit, it tries 3, then 4, and stops at 3. When not even one fits,
        // the result is empty.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(text.left(mid)) <= maxWidth + 1e-9)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (fittedWidth)
        *fittedWidth = width(text.left(lo));
    return text.left(lo);
}

} // namespace report
