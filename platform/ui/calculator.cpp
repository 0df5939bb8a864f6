/*
 * Keeps the number on the display as text and calculates in double, converting at each operation.
 * Digits edit m_entry, an operator puts the value in m_accumulator and waits in m_pending, and the
 * next operator or "=" has applyPending combine the two. m_typing tells whether a digit extends
 * the entry or starts a new one, and m_error blocks every key but the two that clear. In the
 * dialog, buttons and keyboard both go through press, which hands the key to the calculator and
 * then refreshes the label.
 */
#include "platform/ui/calculator.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Enough digits for money and rates, few enough that binary fractions do not show (0.1 + 0.2).
constexpr int kSignificantDigits = 15;

QString formatNumber(double v)
{
    // Negative zero also compares equal to 0, so it loses its sign here.
    if (v == 0)
        return QStringLiteral("0");
    QString text = QString::number(v, 'g', kSignificantDigits);
    return text;
}

} // namespace

void Calculator::setValue(double v)
{
    // An overflow to infinity or a NaN turns into the error state, so the display does not hold a
    // text that value would have to read back as a number.
    if (!std::isfinite(v)) {
        m_error = true;
        m_entry = QStringLiteral("Error");
        return;
    }
    m_entry = formatNumber(v);
}

double Calculator::value() const
{
    // A result read back from the display has only the digits shown, while m_accumulator carries
    // the full double along a chain of operators.
    return m_error ? 0 : m_entry.toDouble();
}

QString Calculator::display() const
{
    return m_entry;
}

// Combines the accumulator with the displayed operand and leaves the result in both. It works
// strictly left to right: 2 + 3 * 4 = first makes 5 when "*" is pressed and then 20. False means
// the error state is set, and the caller must not go on to store a new operator.
bool Calculator::applyPending()
{
    const double operand = value();
    double result = operand;
    switch (m_pending) {
    case '+': result = m_accumulator + operand; break;
    case '-': result = m_accumulator - operand; break;
    case '*': result = m_accumulator * operand; break;
    case '/':
        if (operand == 0) {
            m_error = true;
            m_entry = QStringLiteral("Error");
            return false;
        }
        result = m_accumulator / operand;
        break;
    default: break;
    }
    // Kept for "=" pressed again, which needs the operator and operand after m_pending has been
    // cleared.
    if (m_pending) {
        m_lastOperator = m_pending;
        m_lastOperand = operand;
    }
    m_accumulator = result;
    setValue(result);
    return !m_error;
}

void Calculator::press(char key)
{
    if (m_error && key != 'c' && key != 'e')
        return;
    switch (key) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        // A lone zero is dropped as well, so 0 followed by 7 reads 7 and not 07.
        if (!m_typing || m_entry == QStringLiteral("0"))
            m_entry.clear();
        // The two extra places are for a sign and a decimal point, which leaves room for 15 digits
        // beside them.
        if (m_entry.size() < kSignificantDigits + 2)
            m_entry += QLatin1Char(key);
        m_typing = true;
        break;
    case '.':
        if (!m_typing) {
            m_entry = QStringLiteral("0");
            m_typing = true;
        }
        if (!m_entry.contains(QLatin1Char('.')))
            m_entry += QLatin1Char('.');
        break;
    case '+': case '-': case '*': case '/':
        // An operator pressed right after another one only replaces it: 5 + * 3 = gives 15.
        // Applying the pending one there would use the displayed first operand a second time.
        if (m_typing || !m_pending) {
            if (m_pending) {
                if (!applyPending())
                    return;
            } else {
                m_accumulator = value();
            }
        }
        m_pending = key;
        m_typing = false;
        break;
    case '=':
        if (m_pending) {
            applyPending();
            m_pending = 0;
        } else if (m_lastOperator) {
            // "=" again repeats the last operation on the result.
            m_accumulator = value();
            // After 5 + 3 = 8, another "=" gives 11. Typing 10 first gives 13, because the
            // accumulator is taken from the display.
            const double operand = m_lastOperand;
            m_pending = m_lastOperator;
            // The operand goes onto the display because applyPending reads it from there.
            m_entry = formatNumber(operand);
            applyPending();
            m_pending = 0;
        }
        m_typing = false;
        break;
    // With no operator pending the value is only divided by 100, so 10 % gives 0.1.
    case '%':
        // Percent of the first operand: 200 + 10 % gives 200 + 20.
        setValue(m_pending ? m_accumulator * value() / 100 : value() / 100);
        m_typing = false;
        break;
    case 'n':
        // The sign is changed in the text, so a number being typed keeps its trailing point or
        // zeros, as in 1.50. A plain 0 takes no sign.
        if (m_entry != QStringLiteral("0"))
            m_entry = m_entry.startsWith(QLatin1Char('-')) ? m_entry.mid(1) : QLatin1Char('-') + m_entry;
        break;
    case 'r':
        if (value() < 0) {
            m_error = true;
            m_entry = QStringLiteral("Error");
        } else {
            setValue(std::sqrt(value()));
        }
        m_typing = false;
        break;
    case 'i':
        if (value() == 0) {
            m_error = true;
            m_entry = QStringLiteral("Error");
        } else {
            setValue(1 / value());
        }
        m_typing = false;
        break;
    case 'b':
        // Only a number being typed can be shortened; a result stays whole. Removing the last
        // digit of -5 leaves a bare sign, which becomes 0.
        if (m_typing) {
            m_entry.chop(1);
            if (m_entry.isEmpty() || m_entry == QStringLiteral("-"))
                m_entry = QStringLiteral("0");
        }
        break;
    case 'e':
        // The accumulator and the pending operator survive, so 7 + 9, clear entry, 2 = gives 9.
        m_entry = QStringLiteral("0");
        m_error = false;
        m_typing = false;
        break;
    case 'c':
        *this = Calculator();
        break;
    default:
        break;
    }
}

CalculatorDialog::CalculatorDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculator"));
    auto *layout = new QVBoxLayout(this);
    m_display = new QLabel(m_calc.display(), this);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = m_display->font();
    f.setPointSize(f.pointSize() + 4);
    m_display->setFont(f);
    m_display->setMinimumHeight(32);
    layout->addWidget(m_display);

    auto *grid = new QGridLayout;
    struct Key
    {
        char key;
        const char *text;
        int row, column;
    };
    static const Key keys[] = {
        {'b', "Back", 0, 0}, {'e', "CE", 0, 1},  {'c', "C", 0, 2},   {'r', "sqrt", 0, 3}, {'i', "1/x", 0, 4},
        {'7', "7", 1, 0},    {'8', "8", 1, 1},   {'9', "9", 1, 2},   {'/', "/", 1, 3},    {'%', "%", 1, 4},
        {'4', "4", 2, 0},    {'5', "5", 2, 1},   {'6', "6", 2, 2},   {'*', "*", 2, 3},    {'n', "+/-", 2, 4},
        {'1', "1", 3, 0},    {'2', "2", 3, 1},   {'3', "3", 3, 2},   {'-', "-", 3, 3},
        {'0', "0", 4, 0},    {'.', ".", 4, 2},   {'+', "+", 4, 3},   {'=', "=", 3, 4},
    };
    for (const Key &k : keys) {
        auto *b = new QPushButton(QString::fromLatin1(k.text), this);
        // An auto-default button with the focus takes Return as a click on itself, so this is off
        // to let Return reach keyPressEvent as "=".
        b->setAutoDefault(false);
        // Without focus on the keypad, typed characters stay with the dialog and Space does not
        // press the button last clicked.
        b->setFocusPolicy(Qt::NoFocus);
        if (k.key == '0')
            grid->addWidget(b, k.row, k.column, 1, 2);
        else if (k.key == '=')
            grid->addWidget(b, k.row, k.column, 2, 1);
        else
            grid->addWidget(b, k.row, k.column);
        // A push button has a fixed height by default, so it needs this policy to fill both of its
        // rows.
        if (k.key == '=')
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const char key = k.key;
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
        m_buttons.insert(k.key, b);
    }
    layout->addLayout(grid);

    auto *copy = new QPushButton(QStringLiteral("&Copy"), this);
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_calc.hasError() ? QString() : m_calc.display()); });
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *foot = new QHBoxLayout;
    foot->addWidget(copy);
    foot->addStretch(1);
    foot->addWidget(close);
    layout->addLayout(foot);
}

void CalculatorDialog::press(char key)
{
    m_calc.press(key);
    m_display->setText(m_calc.display());
}

void CalculatorDialog::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace) {
        press('b');
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        press('e');
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press('=');
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_calc.hasError() ? QString() : m_calc.display());
        return;
    }
    if (text.size() == 1) {
        // A character outside Latin-1 becomes 0, matches nothing below and goes on to QDialog, as
        // Escape does to close the window.
        const char c = text.at(0).toLatin1();
        if (QStringLiteral("0123456789.+-*/=%").contains(QLatin1Char(c))) {
            press(c);
            return;
        }
        // The decimal key of some keyboard layouts types a comma.
        if (c == ',') {
            press('.');
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui
