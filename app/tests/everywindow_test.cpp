// Every window the main window opens, opened once from its menu item or tool button as the user
// opens it, with every data control's binding checked against the dataset it shows: a field name
// that the table does not have fails here, not as a blank control in front of a user.

#include <exception>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/programwiring.h"
#include "platform/os/paths.h"
#include "platform/ui/datacontrols.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Closes every modal dialog that shows (message boxes are answered by ScriptedMessages), after
// checking its bindings; a dialog that refuses to close is asked again.
class ModalCloser
{
public:
    explicit ModalCloser(std::function<void(QWidget *)> check) : m_check(std::move(check))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    QStringList closed;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!m_checked.contains(modal)) {
            m_checked.insert(modal);
            closed << (modal->windowTitle().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                      : modal->windowTitle());
            m_check(modal);
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    std::function<void(QWidget *)> m_check;
    QSet<QWidget *> m_checked;
    QTimer m_timer;
};

class EveryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.method(0);
        QDir().mkpath(m.dir.file("data"));
        QDir().mkpath(m.dir.file("docs"));
        m.userIni("[Databases]\r\n\r\n[Defaults]\r\n\r\n[Directories]\r\nDocument=" + m.dir.file("docs").toUtf8() +
                  "\r\n");
        os::setProgramFolder(m.program());
        main = m.start();
        main->resize(1200, 900);
        main->show();
        // The start-up (System database, login) is not what this test is about: the databases
        // are made here, every one with all of its tables.
        main->SystemInitializationTimer->stop();
        QApplication::setActiveWindow(main.get());
        const QString system = m.dir.file("data/system.abs");
        schema::writeSystemDatabase(system, QStringLiteral("pw"), QStringLiteral(PELK_SYSTEMDATA_DIR));
        main->dbSYS.open(system, QStringLiteral("pw"));
        main->dbPELK.create(m.dir.file("data/pelk.abs"), 8192);
        CreateClientDataTables(main->dbPELK);
        main->dbVYK.create(m.dir.file("data/vyk.abs"), 8192);
        main->CreateFundDataTables();
        main->dbMM.create(m.dir.file("data/mm.abs"), 8192);
        for (const CommandWiring &wire : ProgramWiring())
            wire(*main);
        main->EnableMenus(true);
    }
    void TearDown() override
    {
        main.reset();
        os::setProgramFolder({});
    }

    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main;
};

TEST_F(EveryWindow, EveryBindingOfEveryWindowResolves)
{
    QString current;
    QStringList problems;
    const auto check = [&](QWidget *window) {
        for (const QString &text : ui::unresolvedBindings(window))
            problems << current + ": " + text;
    };
    ModalCloser closer(check);

    // The menu items, then the tool buttons that stand for no item.
    QList<std::pair<QString, std::function<void()>>> commands;
    QSet<const QToolButton *> buttonsOfItems;
    for (QAction *item : main->commandItems()) {
        if (item == main->Exit1)
            continue;
        if (QToolButton *button = main->buttonOf(item))
            buttonsOfItems.insert(button);
        if (!item->isEnabled() || !item->isVisible())
            continue;
        commands.push_back({item->text().remove(QLatin1Char('&')), [item] { item->trigger(); }});
    }
    for (QToolButton *button : main->ToolPanel->findChildren<QToolButton *>()) {
        if (buttonsOfItems.contains(button) || button == main->ExitSBtn || !button->isEnabled())
            continue;
        commands.push_back({button->text(), [button] { button->click(); }});
    }
    ASSERT_GT(commands.size(), 30);

    int windows = 0;
    for (const auto &[name, run] : commands) {
        current = name;
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        try {
            run();
        } catch (const std::exception &e) {
            problems << name + ": " + QString::fromUtf8(e.what());
        }
        QApplication::processEvents();
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList()) {
            ++windows;
            check(sub);
            sub->close();
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !before.contains(w) && w != main.get()) {
                ++windows;
                check(w);
                w->close();
            }
        }
        shelltest::waitUntil([&] { return main->MdiArea->subWindowList().isEmpty(); }, 2000);
        for (const QString &text : messages.texts())
            if (text.contains(QLatin1String("has no field")))
                problems << name + ": " + text;
        messages.clear();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(windows + closer.closed.size(), 30) << closer.closed.join(QLatin1Char('|')).toStdString();
}

} // namespace
