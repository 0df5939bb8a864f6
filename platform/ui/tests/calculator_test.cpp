// The desk calculator's arithmetic and its window's keys.

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/calculator.h"

namespace {

// Each call starts with a fresh calculator, so cases cannot influence one another. Spaces are
// skipped, and an empty string gives the display before any key.
QString run(const char *keys)
{
    ui::Calculator c;
    for (const char *k = keys; *k; ++k)
        if (*k != ' ')
            c.press(*k);
    return c.display();
}

} // namespace

TEST(Calculator, KeysGiveTheDisplayADeskCalculatorGives)
{
    struct Case
    {
        const char *name;
        const char *keys;
        const char *display;
    };
    // Letters stand for the keys without a digit or sign: n changes the sign, r takes the root, i
    // the reciprocal, b is backspace, e clears the entry and c clears all. "5+2===" gives 7, then
    // adds the 2 twice more for 9 and 11. In "200+10%=" the percent turns 10 into 20, a tenth of
    // the first operand, hence 220.
    const Case cases[] = {
        {"start", "", "0"},
        {"leading zeros", "007", "7"},
        {"left to right, no precedence", "2+3*4=", "20"},
        {"pending result shows at the next operator", "2+3*", "5"},
        {"operator replaced before the second operand", "2+-3=", "-1"},
        {"equals again repeats the last operation", "5+2===", "11"},
        {"equals again after division", "81/3==", "9"},
        {"decimal point once", "1..5+1=", "2.5"},
        {"point first", ".5*4=", "2"},
        {"no binary fraction noise", "0.1+0.2=", "0.3"},
        {"money-sized product", "12345.67*3=", "37037.01"},
        {"percent of the first operand", "200+10%=", "220"},
        {"percent alone", "50%", "0.5"},
        {"change sign", "12n+20=", "8"},
        {"square root", "16r", "4"},
        {"reciprocal", "4i", "0.25"},
        {"backspace", "123bb4", "14"},
        {"backspace to nothing", "7b", "0"},
        {"clear entry keeps the pending operation", "9+5e3=", "12"},
        {"clear all", "9+5c3=", "3"},
        {"division by zero", "7/0=", "Error"},
        {"error holds until cleared", "7/0=5+1=", "Error"},
        {"clear after error", "7/0=c2+2=", "4"},
        {"root of a negative", "4nr", "Error"},
        {"reciprocal of zero", "0i", "Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.keys).toStdString(), c.display);
    }
}

TEST(Calculator, WindowTakesItsButtonsAndTheKeyboard)
{
    ui::CalculatorDialog dlg;
    dlg.button('1')->click();
    dlg.button('2')->click();
    dlg.button('+')->click();
    // The first operand stays on display after "+" until a digit of the second arrives.
    EXPECT_EQ(dlg.displayLabel()->text(), "12");
    // The comma after the 3 must not change the number: 12+3 still gives 15.
    for (const QString &text : {QString("3"), QString(",")}) {
        // The key code is 0, so the dialog can recognise these keys only by their text. Return
        // below is the reverse case: a key code and no text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&dlg, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_EQ(dlg.displayLabel()->text(), "15");
    // Enter is "=", not the dialog's default button: the calculator stays open.
    EXPECT_FALSE(dlg.result() == QDialog::Accepted);
}
