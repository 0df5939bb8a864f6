#pragma once

// The number edit of the global updates: a rate, a price or a unit value typed with a fixed number
// of decimals. While it has the focus it shows the plain number to edit; when it loses it, the
// number in its display picture ("$,0.0000", "%,0.0000"; see core/productformat.h). Only a number
// can be typed: digits, one sign, one decimal point, thousands commas and the picture's symbol.

#include <QLineEdit>

namespace products {

class ValueEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ValueEdit(QWidget *parent = nullptr);

    // The picture of the number when the edit is left, and the decimals it is rounded to.
    void setDisplayFormat(const QString &picture, int decimals);
    QString displayFormat() const { return m_picture; }
    int decimals() const { return m_decimals; }

    // The number typed, rounded to the decimals; 0 for an empty edit.
    double value() const;
    void setValue(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFormatted();

    QString m_picture = QStringLiteral(",0.0000");
    int m_decimals = 4;
};

// The number of a typed text with blanks, "$", "%" and thousands commas left out, rounded to
// `decimals`; 0 for a text without a number.
double TypedValue(const QString &text, int decimals);

} // namespace products
