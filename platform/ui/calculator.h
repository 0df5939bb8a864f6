#pragma once

// The calculator dialog: a small desk calculator that the program offers from its menu and from
// the deposit and transaction dialogs. Nothing is copied back into a field; the result can be
// copied to the clipboard.
//
// The arithmetic lives in Calculator, apart from the window, so that it can be tested alone:
// numbers are typed digit by digit, an operator applies the pending one (left to right, as a desk
// calculator does), "=" repeats the last operation when pressed again, and a division by zero
// shows "Error" until cleared.

#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;
class QPushButton;

namespace ui {

class Calculator
{
public:
    // One key: '0'..'9', '.', '+', '-', '*', '/', '=', '%' (percent of the first operand),
    // 'n' (change sign), 'r' (square root), 'i' (1/x), 'b' (backspace), 'e' (clear entry),
    // 'c' (clear all). Unknown keys are ignored.
    void press(char key);
    // The display text.
    QString display() const;
    bool hasError() const { return m_error; }
    // The value on the display.
    double value() const;

private:
    void setValue(double v);
    bool applyPending();

    QString m_entry = QStringLiteral("0"); // what the display shows
    bool m_typing = false;                 // digits go on the end of m_entry
    double m_accumulator = 0;
    char m_pending = 0;                    // operator waiting for its second operand
    double m_lastOperand = 0;              // for "=" pressed again
    char m_lastOperator = 0;
    bool m_error = false;
};

class CalculatorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget *parent = nullptr);

    Calculator &calculator() { return m_calc; }
    QLabel *displayLabel() const { return m_display; }
    // The button of a key (see Calculator::press); nullptr when there is none.
    QPushButton *button(char key) const { return m_buttons.value(key); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void press(char key);

    Calculator m_calc;
    QLabel *m_display = nullptr;
    QHash<char, QPushButton *> m_buttons;
};

} // namespace ui
