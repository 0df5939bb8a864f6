#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/ui/windowmnemonics.h"

namespace {

// A main window whose menu bar has "&Agent", and a child window with an "&Add" button.
struct Frame
{
    Frame()
    {
        agentMenu = main.menuBar()->addMenu("&Agent");
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        child = new QWidget;
        auto *layout = new QVBoxLayout(child);
        edit = new QLineEdit;
        add = new QPushButton("&Add");
        layout->addWidget(edit);
        layout->addWidget(add);
        QObject::connect(add, &QPushButton::clicked, [this] { ++clicks; });
        area->addSubWindow(child)->show();
        other = new QLineEdit;
        area->addSubWindow(other)->show();
        main.resize(600, 400);
        main.show();
        QApplication::setActiveWindow(&main);
        edit->setFocus();
        QApplication::processEvents();
    }

    QMainWindow main;
    QMenu *agentMenu = nullptr;
    QWidget *child = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *add = nullptr;
    int clicks = 0;
};

} // namespace

TEST(WindowMnemonics, ChildButtonAnswersItsLetterDespiteTheMainMenu)
{
    {
        Frame f;
        QTest::keyClick(f.edit, Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(f.clicks, 0) << "without priority the letter is ambiguous (the fault guarded against)";
    }
    Frame f;
    ui::giveMnemonicsPriority(f.child);
    QTest::keyClick(f.edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.edit->hasFocus()) << "the caret stays where the person types";

    // A disabled button, or the focus in another window, leaves the letter to the main window.
    f.add->setEnabled(false);
    QTest::keyClick(f.edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(f.clicks, 1);
    f.add->setEnabled(true);
    f.other->setFocus();
    QTest::keyClick(f.other, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(f.clicks, 1);
}

// Some window managers leave no window active after a message box closes, while the keys still
// reach the control with the caret: the letter still presses the child's button.
TEST(WindowMnemonics, ChildButtonAnswersItsLetterWhenNoWindowIsActive)
{
    Frame f;
    ui::giveMnemonicsPriority(f.child);
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(f.edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.edit->text(), "") << "the letter is not typed";
}
