// The foot row: what a user sees (equal widths, the place in the row) and what Enter and Cancel do.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/ui/footbuttons.h"

namespace {

// A dialog with one line edit, to which a test adds its foot row. Showing is a separate step, so
// that the row is in the layout before any size or position is measured. The dialog owns the
// layout and the edit.
struct Shown
{
    explicit Shown(int width)
    {
        layout = new QVBoxLayout(&dialog);
        edit = new QLineEdit(&dialog);
        layout->addWidget(edit);
        dialog.resize(width, 120);
    }
    void show()
    {
        dialog.show();
        // Lets the layout settle; before this the buttons' geometry means nothing.
        QApplication::processEvents();
    }

    QDialog dialog;
    QVBoxLayout *layout = nullptr;
    QLineEdit *edit = nullptr;
};

} // namespace

TEST(FootButtons, ShortAndLongCaptionsGetOneWidthInEveryAlignment)
{
    for (ui::FootAlignment alignment : {ui::FootAlignment::Right, ui::FootAlignment::Centre, ui::FootAlignment::Fill}) {
        SCOPED_TRACE(int(alignment));
        Shown s(500);
        // The returned row starts with the leading buttons, so "&Help" is at 0 and the captions
        // follow at 1 and 2.
        const auto row = ui::addFootButtons(&s.dialog, s.layout,
                                            {.captions = {"&OK", "Close This Window Now"}, .alignment = alignment,
                                             .leading = {"&Help"}});
        s.show();
        ASSERT_EQ(row.size(), 3);
        EXPECT_EQ(row.at(0)->text(), "&Help");
        // A filled row shares out its last pixels one by one.
        EXPECT_NEAR(row.at(0)->width(), row.at(1)->width(), 1);
        EXPECT_NEAR(row.at(1)->width(), row.at(2)->width(), 1);
        EXPECT_GE(row.at(1)->width(), row.at(2)->sizeHint().width()) << "the long caption is not cut";
    }
}

TEST(FootButtons, RightRowStandsAgainstTheRightEdgeAndCentredRowInTheMiddle)
{
    Shown right(600);
    const auto [ok, cancel] = ui::addAcceptCancel(&right.dialog, right.layout);
    right.show();
    EXPECT_LT(ok->x(), cancel->x());
    // The 30 pixels leave room for the layout's margin.
    EXPECT_GT(cancel->geometry().right(), 600 - 30);

    Shown centred(600);
    const auto pair = ui::addAcceptCancel(&centred.dialog, centred.layout, "&OK", "&Cancel", ui::FootAlignment::Centre);
    centred.show();
    const int left = pair.first->x();
    // QRect::right() is the last pixel inside, x + width - 1, hence the extra 1. A button at x 500
    // with width 80 ends at 579, which leaves a gap of 600 - 579 - 1 = 20.
    const int rightGap = 600 - pair.second->geometry().right() - 1;
    EXPECT_NEAR(left, rightGap, 2);
    EXPECT_EQ(pair.second->x() - pair.first->geometry().right() - 1, 10);
}

TEST(FootButtons, EnterPressesTheAcceptingButtonAndCancelRejects)
{
    Shown s(400);
    const auto [ok, cancel] = ui::addAcceptCancel(&s.dialog, s.layout, "&Save");
    int saves = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++saves; });
    s.show();
    s.edit->setFocus();
    // The key goes to the line edit, not to a button, so it reaches "&Save" only because that is
    // the dialog's default.
    QTest::keyClick(s.edit, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(s.dialog.isVisible()) << "what accepting does is the caller's";

    // No handler is connected to this button here; addAcceptCancel already makes it reject the
    // dialog.
    cancel->click();
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.result(), QDialog::Rejected);
}

TEST(FootButtons, RowWithoutDefaultLeavesEnterToTheWindow)
{
    Shown s(400);
    const auto row = ui::addFootButtons(&s.dialog, s.layout, {.captions = {"&Add", "&Close"}, .firstIsDefault = false});
    int adds = 0;
    QObject::connect(row.at(0), &QPushButton::clicked, [&] { ++adds; });
    s.show();
    // Even with the focus on "&Add" itself Enter must not press it. A push button in a QDialog is
    // auto-default unless told otherwise, and would react.
    row.at(0)->setFocus();
    QTest::keyClick(row.at(0), Qt::Key_Return);
    EXPECT_EQ(adds, 0);
    EXPECT_FALSE(row.at(0)->isDefault());
}
