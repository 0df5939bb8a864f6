// Grid looks and control scaling: what the user chose comes back when the window opens again.

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Answers the font and colour dialogs with what the test says, and counts them.
struct Choosers
{
    // While empty, the chooser returns no font, which is how a cancelled dialog is played. A font
    // put here answers each request until it is replaced or reset.
    std::optional<QFont> font;
    std::optional<QColor> color;
    QFont offeredFont;
    int asked = 0;
    Choosers()
    {
        // Both lambdas hold this object's address, so it must not be copied or moved while they
        // are installed; the destructor puts empty choosers in their place.
        ui::setLookChoosers(
            [this](const QFont &initial, QWidget *) {
                ++asked;
                // Kept so that a test can see which font the dialog would have opened on.
                offeredFont = initial;
                return font;
            },
            [this](const QColor &, QWidget *) {
                // Shares the counter of the font chooser, so two font requests and one colour
                // request give 3.
                ++asked;
                return color;
            });
    }
    ~Choosers() { ui::setLookChoosers({}, {}); }
};

// A window with an activity grid, kept under its own section.
class GridWindow : public QWidget
{
public:
    // The grid has its object name and model before the storage is activated and the looks are
    // attached. CancelledDialogsChangeNothing searches the section's keys for that object name.
    GridWindow(config::IniFile *ini, bool titleFontItem = true)
    {
        auto *layout = new QVBoxLayout(this);
        ActivityGrid = new QTableView(this);
        ActivityGrid->setObjectName("ActivityGrid");
        model.setHorizontalHeaderLabels({"Date", "Type"});
        ActivityGrid->setModel(&model);
        layout->addWidget(ActivityGrid);
        storage = new ui::FormStorage(this, "ClientWindow");
        storage->useIniFile(ini);
        storage->activate();
        looks = ui::attachGridLooks(ActivityGrid, storage, titleFontItem);
    }
    // Being a member, the model is destroyed before the QWidget base deletes the grid; the view
    // falls back to an empty model at that moment.
    QStandardItemModel model;
    QTableView *ActivityGrid;
    ui::FormStorage *storage;
    ui::GridLooks *looks;
};

QFont makeFont(const QString &family, int points, bool bold = false)
{
    QFont f(family, points);
    f.setBold(bold);
    return f;
}

} // namespace

// The inner scope destroys the first window before the second is built on the same IniFile, so the
// second has to take its looks from what was stored.
TEST(GridLooks, FontAndColoursSurviveClosingAndReopeningTheWindow)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    Choosers choosers;
    {
        GridWindow w(&ini);
        w.show();
        const QStringList items = {w.looks->ChangeFont->text(), w.looks->ChangeBackgroundColor->text(),
                                   w.looks->ChangeTitleFont->text()};
        EXPECT_EQ(items, (QStringList{"Change &Font", "Change &Background Color", "Change &Title Font"}));
        EXPECT_EQ(w.ActivityGrid->contextMenuPolicy(), Qt::CustomContextMenu);

        // The answer must be in place before the trigger, because the chooser runs inside it. The
        // grid font and the title font use the same slot, hence the new value before
        // ChangeTitleFont.
        choosers.font = makeFont("Liberation Serif", 14);
        w.looks->ChangeFont->trigger();
        EXPECT_EQ(w.ActivityGrid->font().family(), "Liberation Serif");
        choosers.color = QColor(255, 255, 204);
        w.looks->ChangeBackgroundColor->trigger();
        choosers.font = makeFont("Liberation Mono", 11, true);
        w.looks->ChangeTitleFont->trigger();
        EXPECT_EQ(choosers.asked, 3);
        w.close();
    }
    GridWindow again(&ini);
    EXPECT_EQ(again.ActivityGrid->font().family(), "Liberation Serif");
    EXPECT_EQ(again.ActivityGrid->font().pointSize(), 14);
    EXPECT_EQ(again.ActivityGrid->palette().color(QPalette::Base), QColor(255, 255, 204));
    EXPECT_EQ(again.ActivityGrid->horizontalHeader()->font().family(), "Liberation Mono");
    EXPECT_TRUE(again.ActivityGrid->horizontalHeader()->font().bold());
    // The font dialog opens on the grid's font as it is now.
    choosers.font.reset();
    // With no font to answer, this request counts as cancelled; what matters is the font that was
    // offered.
    again.looks->ChangeFont->trigger();
    EXPECT_EQ(choosers.offeredFont.family(), "Liberation Serif");
}

// The choosers are left without answers, so all three actions end as cancelled dialogs.
TEST(GridLooks, CancelledDialogsChangeNothing)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    Choosers choosers;
    GridWindow w(&ini);
    const QFont before = w.ActivityGrid->font();
    const QColor color = w.ActivityGrid->palette().color(QPalette::Base);
    w.looks->ChangeFont->trigger();
    w.looks->ChangeBackgroundColor->trigger();
    w.looks->ChangeTitleFont->trigger();
    EXPECT_EQ(w.ActivityGrid->font(), before);
    EXPECT_EQ(w.ActivityGrid->palette().color(QPalette::Base), color);
    // A cancelled dialog must not store the present look either, or the default would be frozen as
    // if it had been chosen.
    EXPECT_TRUE(ini.keys("ClientWindow").filter("ActivityGrid").isEmpty());
}

TEST(GridLooks, GridWithoutTitleFontItemHidesIt)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    GridWindow w(&ini, false);
    // QAction::isVisible reports the action's own flag, so the window need not be shown for these
    // checks.
    EXPECT_TRUE(w.looks->ChangeFont->isVisible());
    EXPECT_TRUE(w.looks->ChangeBackgroundColor->isVisible());
    EXPECT_FALSE(w.looks->ChangeTitleFont->isVisible());
}

// ---- control scaling -------------------------------------------------------------------------

namespace {

// Two panels alike in content and font, so that a test can tell a change to the clicked panel from
// a change to both.
class PanelWindow : public QWidget
{
public:
    PanelWindow(config::Registry *reg, ui::ScalingScope scope, ui::ScalingMessages messages = ui::ScalingMessages::boxes())
    {
        auto *layout = new QVBoxLayout(this);
        // The loop runs over the addresses of the two members, so the assignment through the
        // pointer fills PanelGeneral and PanelMore themselves.
        for (QWidget **panel : {&PanelGeneral, &PanelMore}) {
            *panel = new QWidget(this);
            auto *inner = new QVBoxLayout(*panel);
            inner->addWidget(new QLabel("Last Name", *panel));
            inner->addWidget(new QLineEdit(*panel));
            layout->addWidget(*panel);
        }
        PanelGeneral->setObjectName("PanelGeneral");
        PanelMore->setObjectName("PanelMore");
        // The 10 points are set before the scaling is attached, which gives a stored percentage a
        // known size to work on: 10 leads to 11 points, -20 to 8.
        PanelGeneral->setFont(makeFont("Liberation Sans", 10));
        PanelMore->setFont(makeFont("Liberation Sans", 10));
        storage = new ui::FormStorage(this, "PolicyEditWindow");
        storage->useRegistry(reg);
        storage->activate();
        scaling = ui::attachControlScaling(this, storage, {PanelGeneral, PanelMore}, scope, messages);
    }
    void doubleClick(QWidget *panel)
    {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack, and the input box and its messages are over when this returns.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), panel->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    }
    QWidget *PanelGeneral;
    QWidget *PanelMore;
    ui::FormStorage *storage;
    ui::ControlScaling *scaling;
};

} // namespace

// The value is typed over PanelMore but must be found on PanelGeneral too, which is what AllPanels
// means here.
TEST(ControlScaling, NewValueTakesEffectWhenTheWindowOpensAgain)
{
    testsupport::TempDir dir;
    config::Registry reg(dir.file("reg.ini"));
    testsupport::ScriptedMessages msgs;
    {
        PanelWindow w(&reg, ui::ScalingScope::AllPanels);
        EXPECT_EQ(w.PanelGeneral->font().pointSizeF(), 10);
        // Queued before the double click, since the question is asked and answered while the click
        // is being delivered.
        msgs.answerNextInput(QString("10"));
        w.doubleClick(w.PanelMore);
        ASSERT_EQ(msgs.inputsShown().size(), 1);
        EXPECT_EQ(msgs.inputsShown()[0].caption, "Change Control Scaling");
        EXPECT_EQ(msgs.inputsShown()[0].prompt, "Enter New Value");
        EXPECT_EQ(msgs.inputsShown()[0].value, "0");
        EXPECT_EQ(msgs.lastText(), "You must close this window and reopen before changes take effect");
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
        // Nothing changes until the window is opened again.
        EXPECT_EQ(w.PanelGeneral->font().pointSizeF(), 10);
    }
    PanelWindow again(&reg, ui::ScalingScope::AllPanels);
    EXPECT_EQ(again.scaling->value(again.PanelGeneral), 10);
    EXPECT_EQ(again.scaling->value(again.PanelMore), 10);
    // 10 points plus 10 percent is 11. The edit inside the other panel must follow its panel's
    // size.
    EXPECT_DOUBLE_EQ(again.PanelGeneral->font().pointSizeF(), 11);
    EXPECT_DOUBLE_EQ(again.PanelMore->findChild<QLineEdit *>()->font().pointSizeF(), 11);
}

TEST(ControlScaling, ProductEditorsChangeOnlyTheClickedPanel)
{
    testsupport::TempDir dir;
    config::Registry reg(dir.file("reg.ini"));
    testsupport::ScriptedMessages msgs;
    {
        PanelWindow w(&reg, ui::ScalingScope::ClickedPanel, ui::ScalingMessages::plain());
        msgs.answerNextInput(QString("-20"));
        w.doubleClick(w.PanelMore);
        EXPECT_EQ(msgs.lastText(), "You must close this window for new scaling to take effect");
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Plain);
    }
    PanelWindow again(&reg, ui::ScalingScope::ClickedPanel, ui::ScalingMessages::plain());
    EXPECT_EQ(again.scaling->value(again.PanelGeneral), 0);
    EXPECT_EQ(again.scaling->value(again.PanelMore), -20);
    EXPECT_DOUBLE_EQ(again.PanelGeneral->font().pointSizeF(), 10);
    // 10 points less 20 percent is 8, while the panel that was not clicked keeps its 10.
    EXPECT_DOUBLE_EQ(again.PanelMore->font().pointSizeF(), 8);
}

TEST(ControlScaling, InvalidValuesChangeNothing)
{
    testsupport::TempDir dir;
    config::Registry reg(dir.file("reg.ini"));
    testsupport::ScriptedMessages msgs;
    // The expected kind goes with the message set: boxes() reports an error box, plain() a plain
    // one, with the same text.
    struct Case
    {
        const char *name;
        QString typed;
        ui::ScalingMessages messages;
        ui::MsgKind kind;
    } cases[] = {
        {"letters, client screen", "abc", ui::ScalingMessages::boxes(), ui::MsgKind::Error},
        {"letters, editor", "ten", ui::ScalingMessages::plain(), ui::MsgKind::Plain},
        {"decimal", "1.5", ui::ScalingMessages::boxes(), ui::MsgKind::Error},
        {"a panel shrunk to nothing", "-100", ui::ScalingMessages::boxes(), ui::MsgKind::Error},
    };
    // The cases share one registry, so each also relies on the earlier ones having stored nothing:
    // its window must still start from 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelWindow w(&reg, ui::ScalingScope::AllPanels, c.messages);
        msgs.answerNextInput(c.typed);
        w.doubleClick(w.PanelGeneral);
        EXPECT_EQ(msgs.lastText(), "Invalid Scaling Value");
        EXPECT_EQ(msgs.lastKind(), c.kind);
        EXPECT_EQ(w.scaling->value(w.PanelGeneral), 0);
        EXPECT_FALSE(reg.readInteger("Software\\Pelkw7\\PolicyEditWindow", "PanelGeneral.Tag").has_value());
    }
    // A value stored earlier that would hide the panel for good is not applied.
    reg.writeInteger("Software\\Pelkw7\\PolicyEditWindow", "PanelGeneral.Tag", -100);
    PanelWindow w(&reg, ui::ScalingScope::AllPanels);
    EXPECT_DOUBLE_EQ(w.PanelGeneral->font().pointSizeF(), 10);
}

TEST(ControlScaling, HandPlacedControlsKeepTheirProportions)
{
    QWidget panel;
    panel.resize(200, 100);
    auto *edit = new QLineEdit(&panel);
    edit->setGeometry(20, 10, 100, 20);
    ui::scaleWidget(&panel, 1.5);
    EXPECT_EQ(edit->geometry(), QRect(30, 15, 150, 30));
    EXPECT_EQ(panel.size(), QSize(300, 150));
    // The factor applies to the present geometry, not to the first one: 1.0 leaves the enlarged
    // 30, 15, 150, 30 instead of bringing back 20, 10, 100, 20.
    ui::scaleWidget(&panel, 1.0);
    EXPECT_EQ(edit->geometry(), QRect(30, 15, 150, 30));
}

TEST(ColumnShares, ColumnsKeepTheirShareOfTheGridAsItIsResized)
{
    QStandardItemModel model(1, 2);
    QTableView grid;
    grid.setModel(&model);
    ui::keepColumnShares(&grid, {70, 25}, 4);
    grid.show();
    for (int width : {400, 250, 900}) {
        grid.resize(width, 200);
        // Lets the pending resize and layout events arrive before the widths are read.
        QApplication::processEvents();
        // The 4 pixels given to keepColumnShares are taken off before the shares, and the division
        // drops fractions: a viewport of 254 leaves 250, so the columns get 175 and 62. The shares
        // add up to 95, leaving the rest unused.
        const int room = grid.viewport()->width() - 4;
        EXPECT_EQ(grid.columnWidth(0), room * 70 / 100) << width;
        EXPECT_EQ(grid.columnWidth(1), room * 25 / 100) << width;
    }
}
