// The hint delays from the Setup menu: applied at once, kept only when valid.

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/ui/hints.h"
#include "shell/hintsettings.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

// Runs the two hint delay commands against scripted input boxes and compares the delays in force
// with those stored in the INI file. One table of cases is played in order on the same file and
// the same delays, so each row starts from what the row before it left.
TEST(HintSettings, TypedDelaysApplyAtOnceAndInvalidOnesFallBackUnstored)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    testsupport::ScriptedMessages msgs;
    ui::setHintDelays(200, 2500);
    struct Case
    {
        const char *name;
        void (*command)(config::IniFile *, QWidget *);
        QString caption;
        std::optional<QString> typed;
        int pause, hidePause;
        // Stored values can differ from those in force: after "letters" the pause in force is 200,
        // while the file still holds the 500 from the first row.
        int storedPause, storedHidePause; // -1: not written
        QString message;
    } cases[] = {
        {"pause of 500", SetPopupHintDelay, "Set Popup Hint Pause", QString("500"), 500, 2500, 500, -1, ""},
        {"hide pause of 4000", SetPopupHintHidePause, "Set Popup Hint Hide Pause", QString("4000"), 500, 4000, 500, 4000, ""},
        {"letters", SetPopupHintDelay, "Set Popup Hint Pause", QString("soon"), 200, 4000, 500, 4000,
         "Invalid Value, default value used"},
        {"negative", SetPopupHintHidePause, "Set Popup Hint Hide Pause", QString("-5"), 200, 2500, 500, 4000,
         "Invalid Value, default value used"},
        {"cancelled", SetPopupHintDelay, "Set Popup Hint Pause", std::nullopt, 200, 2500, 500, 4000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        // No value stands for a cancelled box, which leaves both delays as they were.
        msgs.answerNextInput(c.typed);
        c.command(&ini, nullptr);
        ASSERT_EQ(msgs.inputsShown().size(), 1);
        EXPECT_EQ(msgs.inputsShown()[0].caption, c.caption);
        EXPECT_EQ(msgs.inputsShown()[0].prompt, "Delay in Milliseconds:");
        EXPECT_EQ(ui::hintPause(), c.pause);
        EXPECT_EQ(ui::hintHidePause(), c.hidePause);
        EXPECT_EQ(ini.readInteger("Defaults", "HintPause", -1), c.storedPause);
        EXPECT_EQ(ini.readInteger("Defaults", "HintHidePause", -1), c.storedHidePause);
        EXPECT_EQ(msgs.lastText(), c.message);
    }
    // The box offers the delay in force.
    msgs.clear();
    msgs.answerNextInput(std::nullopt);
    SetPopupHintHidePause(&ini, nullptr);
    // The hide pause fell back to 2500 in the "negative" case, so that is offered and not the 4000
    // still in the file.
    EXPECT_EQ(msgs.inputsShown()[0].value, "2500");
}
