// The real message boxes (no scripted answers): what the user sees while a box waits.

#include <functional>
#include <optional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace {

// Waits for the modal box, notes what it shows and answers it.
struct BoxSeen
{
    // Tells a box that was answered from one that never appeared, in which case the other fields
    // mean nothing.
    bool shown = false;
    // Stays empty when no override cursor was set while the box was up.
    std::optional<Qt::CursorShape> cursor;
    QString text;
};

// Must be called before the box is opened, because the box blocks its caller; the timer then fires
// inside the box's own event loop. `seen` is held by reference and has to outlive the wait.
void answerWhenShown(BoxSeen &seen, std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, answer] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        // Stopped before answering, so that events handled during the answer cannot fire it again.
        // deleteLater is needed because the timer's own signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        seen.shown = true;
        if (const QCursor *c = QApplication::overrideCursor())
            seen.cursor = c->shape();
        if (auto *m = qobject_cast<QMessageBox *>(box))
            seen.text = m->text();
        if (auto *i = qobject_cast<QInputDialog *>(box))
            seen.text = i->labelText();
        answer(box);
    });
    timer->start(5);
}

} // namespace

TEST(MessageBoxes, BoxRaisedDuringBusyWorkShowsThePointerAndTheWorkGetsItsHourglassBack)
{
    ui::WaitCursor busy;

    BoxSeen error;
    answerWhenShown(error, [](QWidget *box) { static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); });
    // The carriage return must reach the user as a line feed, as the comparison of the text below
    // shows.
    ui::showError("ERROR Creating PELKW.INI\rSecond line");
    ASSERT_TRUE(error.shown);
    EXPECT_EQ(error.cursor, Qt::ArrowCursor);
    EXPECT_EQ(error.text, "ERROR Creating PELKW.INI\nSecond line");
    // With the box gone, the hourglass of `busy` must be the current override cursor again.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    BoxSeen question;
    answerWhenShown(question, [](QWidget *box) {
        auto *dlg = static_cast<QInputDialog *>(box);
        // Replaces the "start" the caller passed in; inputQuery hands the new text back through
        // the same variable.
        dlg->findChild<QLineEdit *>()->setText("typed");
        dlg->accept();
    });
    QString value = "start";
    EXPECT_TRUE(ui::inputQuery("Caption", "Name:", value));
    ASSERT_TRUE(question.shown);
    EXPECT_EQ(question.cursor, Qt::ArrowCursor);
    EXPECT_EQ(value, "typed");
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(MessageBoxes, BoxOutsideBusyWorkLeavesNoCursorBehind)
{
    BoxSeen seen;
    answerWhenShown(seen, [](QWidget *box) { static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(ui::askYesNo("Delete it?"));
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.cursor.has_value());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A box asked over a window that no longer holds the keyboard (a dialog before it closed and no
// window manager gave the keyboard back) hands the keyboard to that window when it closes, so that
// the window's shortcuts and Alt+letters answer again.
TEST(MessageBoxes, WindowTheBoxWasAskedOverHoldsTheKeyboardAfterwards)
{
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        QApplication::processEvents();
        // Plays the lost keyboard. The assertion after it makes sure the window is really
        // inactive, or the final check would prove nothing.
        QApplication::setActiveWindow(nullptr);
        ASSERT_FALSE(window.isActiveWindow());

        BoxSeen seen;
        answerWhenShown(seen, [](QWidget *box) {
            if (auto *m = qobject_cast<QMessageBox *>(box))
                m->button(QMessageBox::Ok)->click();
            else
                static_cast<QDialog *>(box)->accept();
        });
        if (input) {
            QString value;
            // The edit is passed, not its window, so the window to activate has to be found from a
            // control inside it.
            ui::inputQuery("Caption", "Name:", value, edit);
        } else {
            ui::showWarning("Save or Cancel Changes First", edit);
        }
        ASSERT_TRUE(seen.shown);
        // Activation may arrive with later events, so they are processed for up to two seconds
        // instead of checking just once.
        QDeadlineTimer deadline(2000);
        while (!window.isActiveWindow() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(window.isActiveWindow());
    }
}
