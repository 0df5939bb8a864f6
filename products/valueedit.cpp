/*
 * Keeps a number as the text of a line edit and switches that text between a plain form for
 * editing and a formatted one for display. There is no separate numeric field: value() parses
 * whatever text is showing, so TypedValue must be able to read both forms.
 */
#include "products/valueedit.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpressionValidator>

#include "products/core/productformat.h"

namespace products {

double TypedValue(const QString &text, int decimals)
{
    QString t = text;
    t.remove(QLatin1Char('$')).remove(QLatin1Char('%')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return 0;
    // Typing "$1,234.56789" with 4 decimals gives 1234.56789, scaled to 12345678.9, rounded to
    // 12345679 and returned as 1234.5679.
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

ValueEdit::ValueEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(20);
    setAlignment(Qt::AlignRight);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[$%]?-?[0-9,]*\\.?[0-9]*$")), this));
}

void ValueEdit::setDisplayFormat(const QString &picture, int decimals)
{
    m_picture = picture;
    m_decimals = decimals;
    if (!hasFocus())
        showFormatted();
}

double ValueEdit::value() const
{
    return TypedValue(text(), m_decimals);
}

void ValueEdit::setValue(double value)
{
    setText(QString::number(value, 'f', m_decimals));
    if (!hasFocus())
        showFormatted();
}

void ValueEdit::focusInEvent(QFocusEvent *event)
{
    // The plain number, for editing.
    const double v = value();
    // The text is replaced before the base class handles the focus, because setText would drop the
    // selection made there on tabbing in.
    setText(text().isEmpty() ? QString() : QString::number(v, 'f', m_decimals));
    QLineEdit::focusInEvent(event);
}

void ValueEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showFormatted();
}

void ValueEdit::showFormatted()
{
    if (text().isEmpty())
        return;
    setText(FormatNumber(m_picture, value()));
}

} // namespace products
