/*
 * Follows a telephone number from the settings and the typed text to the command that reaches the
 * modem, and checks the dialogs that keep those settings. The dialer talks over a pseudo-terminal
 * to a modem simulated on a thread of its own, so the tests keep the event loop running until an
 * expected command or status appears. An ini file in a temporary folder is what setup, lists and
 * dialer share.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "clients/dialerform.h"
#include "clients/dialing.h"
#include "clients/tests/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/serial/modem.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// The ini file is the whole input here: the area code, the prefix and three lists decide how much
// of a number is dialled.
TEST(Dialing, DialStringsByAreaCodeAndLocalLists)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    ini.writeString("Dialer Settings", "Area Code", "617");
    ini.writeString("Dialer Settings", "Dial Prefix", "9");
    WriteDialList(ini, "Local Prefixes", {"555"});
    WriteDialList(ini, "Local Area Prefixes", {"444"});
    WriteDialList(ini, "Local Area Codes", {"781"});
    // With area code 617 and prefix 9, 617-555 is in Local Prefixes and loses its area code.
    // 617-444 is in Local Area Prefixes and keeps it. 781 is a local area code, but only together
    // with 444 is it dialled without the 1; 781-555 and 212-555 get "1-" in front.
    const struct
    {
        const char *number;
        const char *dial;
    } cases[] = {
        {"617-555-1234", "9555-1234"},
        {"617-444-1234", "9617-444-1234"},
        {"781-444-1234", "9781-444-1234"},
        {"781-555-1234", "91-781-555-1234"},
        {"212-555-1234", "91-212-555-1234"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildDialString(c.number, &ini), c.dial) << c.number;

    // Without an area code every number is another area's.
    ini.writeString("Dialer Settings", "Area Code", "");
    EXPECT_EQ(BuildDialString("617-555-1234", &ini), "91-617-555-1234");
    // The lists still apply without an area code of one's own: 781 with 444 remains a local call.
    EXPECT_EQ(BuildDialString("781-444-1234", &ini), "9781-444-1234");

    // Saving an empty list removes its section.
    WriteDialList(ini, "Local Prefixes", {});
    EXPECT_FALSE(ini.sectionExists("Local Prefixes"));
    // Removing one list's section leaves the others alone.
    EXPECT_EQ(ReadDialList(ini, "Local Area Codes"), QStringList({"781"}));
}

TEST(Dialing, KeypadLettersAndWhatReachesTheModem)
{
    // FLOWERS becomes 3569377 letter by letter; digits and dashes stay as they are.
    EXPECT_EQ(KeypadToDigits("1-800-FLOWERS"), "1-800-3569377");
    // Q and Z have no digit here and pass through unchanged; lower-case letters convert like
    // capitals.
    EXPECT_EQ(KeypadToDigits("qz abc"), "qz 222");
    EXPECT_EQ(DialableText("9,1-800-356 9377"), "9,1-800-356 9377");
    // Semicolon, letters, carriage return and plus signs must not come through, or text in a
    // number could end the dial command and begin another.
    EXPECT_EQ(DialableText("555;ATH\r+++"), "555");
    EXPECT_EQ(DialableText("*70#"), "*70#");
}

// A modem on the far end of a pseudo-terminal: answers OK to every command and the scripted
// answer to each dial (an empty answer: silence).
class FakeModem
{
public:
    // The thread starts last, once the descriptors and the device name it depends on are ready.
    explicit FakeModem(QStringList dialAnswers) : m_answers(std::move(dialAnswers))
    {
        char name[256] = {};
        EXPECT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(m_slave, &t);
        // Raw mode stops the terminal from echoing replies and translating carriage returns, so
        // both ends see the exact bytes.
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        m_device = QString::fromLocal8Bit(name);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeModem()
    {
        // The loop must have ended before the descriptors it polls are closed; its short poll
        // keeps the join brief.
        m_stop = true;
        m_thread.join();
        close(m_master);
        close(m_slave);
    }
    QString device() const { return m_device; }
    QStringList commands()
    {
        // The list grows on the modem's thread, so it is copied under the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

private:
    void run()
    {
        QByteArray line;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            // The timeout of 20 ms lets the loop notice m_stop while no bytes arrive.
            if (poll(&p, 1, 20) <= 0)
                continue;
            char c = 0;
            if (read(m_master, &c, 1) != 1)
                continue;
            // Bytes are gathered until the carriage return that ends a command.
            if (c != '\r') {
                line += c;
                continue;
            }
            const QByteArray command = line.trimmed();
            line.clear();
            if (command.isEmpty())
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Recorded before the reply is sent, so a dialer that has its answer implies that
                // the command is already listed.
                m_commands << QString::fromLatin1(command);
            }
            QByteArray reply = "OK";
            // Each dial takes the next scripted answer; when they run out, the reply is OK.
            if (command.startsWith("ATD"))
                reply = m_answers.isEmpty() ? QByteArray("OK") : m_answers.takeFirst().toLatin1();
            // The four extra bytes are the line ends before and after the reply.
            if (!reply.isEmpty())
                (void)!write(m_master, "\r\n" + reply + "\r\n", reply.size() + 4);
        }
    }

    int m_master = -1;
    // Held open here so that the line does not hang up when the dialer closes its end.
    int m_slave = -1;
    QString m_device;
    QStringList m_answers;
    QStringList m_commands;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The dialer works on this thread's event loop, so the wait has to process events. The condition
// is evaluated repeatedly, and once more after the deadline, so it must have no side effects.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class DialerTest : public testing::Test
{
protected:
    std::unique_ptr<TDialerForm> dialer(const QString &device)
    {
        data.ctx().UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
        // Port 2 makes the dialer read its device from the key "COM2 Device".
        data.ctx().UserIni->writeInteger("Dialer Settings", "Port", 2);
        data.ctx().UserIni->writeString("Dialer Settings", "COM2 Device", device);
        auto d = std::make_unique<TDialerForm>(data.ctx());
        d->EditNumber->setText("1-800-FLOWERS");
        d->show();
        return d;
    }

    testsupport::TempDir dir;
    clienttest::ClientData data;
    testsupport::ScriptedMessages msgs;
};

TEST_F(DialerTest, DialsTheKeypadDigitsAfterTheConfiguration)
{
    // Declared before the dialer and so destroyed after it: the port is closed while the modem
    // still exists.
    FakeModem modem({"OK"});
    auto d = dialer(modem.device());
    ASSERT_TRUE(d->DialBtn->isEnabled()) << msgs.lastText().toStdString();
    d->DialBtn->click();
    EXPECT_EQ(d->CancelBtn->text(), "&Talk");
    ASSERT_TRUE(waitFor([&] { return modem.commands().size() >= 3 && !d->Modem->isDialling(); }));
    // Reset, then the configuration string, then the dial with letters turned into digits. The
    // closing semicolon returns a modem to command mode after dialling.
    EXPECT_EQ(modem.commands().mid(0, 3), QStringList({"ATZ", "ATS11=55", "ATDT1-800-3569377;"}));
    d->CancelBtn->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(DialerTest, ModemAnswersShowInTheStatusLine)
{
    const struct
    {
        const char *answer;
        const char *status;
    } cases[] = {{"NO DIALTONE", "No dialtone.  Check cables."}, {"ERROR", "The modem returned an error"}, {"BUSY", "Busy..."}};
    // A new modem and dialer for each answer, so no status is left over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        FakeModem modem({c.answer});
        auto d = dialer(modem.device());
        d->DialBtn->click();
        EXPECT_TRUE(waitFor([&] { return d->StatusLine->text() == c.status; })) << d->StatusLine->text().toStdString();
        EXPECT_TRUE(d->isVisible()); // the user may dial again or cancel
    }
}

TEST_F(DialerTest, BusyWithRetryDialsAgainAndSilenceTimesOut)
{
    // The first dial is answered BUSY, the second with silence, which leads to the retry and then
    // to the time-out.
    FakeModem modem({"BUSY", ""});
    auto d = dialer(modem.device());
    d->CheckBoxRetry->setChecked(true);
    d->RetryTimer->setInterval(50); // ten seconds in the program
    d->Modem->setDialTimeout(2);
    d->DialBtn->click();
    // The wording is fixed: it says 10 seconds although the timer was shortened above.
    EXPECT_TRUE(waitFor([&] { return d->StatusLine->text() == "Busy...Retrying in 10 seconds"; }));
    d->EditNumber->setText("555-0000"); // the retry dials what the edit holds then
    EXPECT_TRUE(waitFor([&] { return modem.commands().contains("ATDT555-0000;"); }));
    EXPECT_TRUE(waitFor([&] { return d->StatusLine->text() == "Time out"; }, 6000)) << d->StatusLine->text().toStdString();
}

TEST_F(DialerTest, APortThatCannotBeOpenedLeavesOnlyCancel)
{
    auto d = dialer(dir.file("no-such-port"));
    // Creating and showing the form is enough to try the port; nothing has been clicked yet.
    EXPECT_EQ(msgs.lastText(), "Unable to open COM Port");
    EXPECT_FALSE(d->DialBtn->isEnabled());
}

} // namespace

#include "clients/fmdialersetup.h"
#include "clients/fmquickdial.h"
#include <QButtonGroup>
#include <QListWidget>
#include <QTableView>
#include "platform/db/datasetmodel.h"
#include "testsupport/support/modal.h"

namespace {

TEST(DialerSetup, ListEditorSavesInOrderAndTheSetupRereadsTheFile)
{
    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    config::IniFile ini(dir.file("PELKW.INI"));
    TfmDialerSetup setup(ini);
    // The file is still empty, so these are the defaults.
    EXPECT_EQ(setup.InitString->text(), "ATS11=55");
    EXPECT_EQ(setup.PortButtons->checkedId(), 0);
    setup.PortButtons->button(2)->setChecked(true);
    setup.AreaCode->setText("617");
    setup.DialPrefix->setText("9,");

    // Set up before EditList(), which runs the list editor modally and returns once it is closed.
    testsupport::whenModal<TfmDialPrefix>([](TfmDialPrefix *editor) {
        EXPECT_EQ(editor->windowTitle(), "Local Dial Prefixes");
        editor->cPrefix->setText("55");
        // Two digits are not enough for a prefix; the third enables Add.
        EXPECT_FALSE(editor->AddBtn->isEnabled());
        editor->cPrefix->setText("555");
        editor->AddBtn->click();
        editor->cPrefix->setText("444");
        editor->AddBtn->click();
        EXPECT_TRUE(editor->cPrefix->text().isEmpty());
        editor->SaveBtn->click();
        editor->CloseBtn->click();
    });
    setup.EditList(0);
    // Kept in the order of entry, not sorted.
    EXPECT_EQ(ReadDialList(ini, "Local Prefixes"), QStringList({"555", "444"}));
    // The typed values gave way to the file.
    EXPECT_EQ(setup.AreaCode->text(), "");

    // Typed again, because the re-read after the list editor discarded the unsaved values.
    setup.AreaCode->setText("617");
    setup.PortButtons->button(2)->setChecked(true);
    setup.SaveClick();
    EXPECT_EQ(ini.readString("Dialer Settings", "Area Code"), "617");
    // Button ids count from 0 and stored ports from 1, so button 2 is saved as 3.
    EXPECT_EQ(ini.readInteger("Dialer Settings", "Port", 0), 3);

    // Deleting asks; the list is written only by Save.
    TfmDialPrefix editor(ini, 0);
    editor.cPrefixList->setCurrentRow(0);
    msgs.answerNext(ui::MsgButton::Yes);
    editor.DeleteClick();
    EXPECT_EQ(msgs.lastText(), "Delete selected, are you sure?");
    // The row is gone from the editor only; the file still has both.
    EXPECT_EQ(ReadDialList(ini, "Local Prefixes"), QStringList({"555", "444"}));
    // With 555 removed, row 0 is now 444. Deleting it empties the list, and saving an empty list
    // removes the section.
    editor.cPrefixList->setCurrentRow(0);
    msgs.answerNext(ui::MsgButton::Yes);
    editor.DeleteClick();
    editor.SaveClick();
    EXPECT_FALSE(ini.sectionExists("Local Prefixes"));
}

TEST_F(DialerTest, QuickDialDialsTheNumberAsItStands)
{
    data.addRow("QDIAL", {{"Name", "Florist"}, {"Number", "1-800-FLOWERS"}});
    FakeModem modem({"OK"});
    data.ctx().UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
    // No port is stored, so the dialer falls back on COM1.
    data.ctx().UserIni->writeString("Dialer Settings", "COM1 Device", modem.device());
    // An area code is set, so a dial-string rule, if applied, would have something to work with.
    data.ctx().UserIni->writeString("Dialer Settings", "Area Code", "617");
    auto *w = new TfmQuickDial(data.ctx());
    w->show();
    EXPECT_EQ(w->cNumber->text(), "1-800-FLOWERS");
    testsupport::whenModal<TDialerForm>([&](TDialerForm *d) {
        EXPECT_EQ(d->EditNumber->text(), "1-800-FLOWERS"); // no dial-string rule here
        d->DialBtn->click();
        // The dialer is closed only after the modem has answered, so the command checked below has
        // been received.
        waitFor([&] { return !d->Modem->isDialling(); });
        d->CancelBtn->click();
    });
    w->DialClick();
    // Only the letters are converted on the way to the modem; no prefix is put in front.
    EXPECT_TRUE(modem.commands().contains("ATDT1-800-3569377;"));
    w->close();
}

} // namespace
