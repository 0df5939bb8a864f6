#pragma once

// Wires the main window's items of the clients subsystem: the client screen, the activity
// calendar and reminder, the agent's notes, the dialler's setup and quick dial, and the
// correspondence the client screen and the main window open. One of the program's command
// wirings (shell/program.h).

class TfmMain;

// Opens the client screen from the main window's "&Clients" item and its tool button.
void WireClientScreen(TfmMain &main);
// Opens the reminder from the main window's "Activity &Reminder" item.
void WireActivityReminder(TfmMain &main);
// Opens the calendar from the main window's "Activity &Calendar" item and its tool button; its
// "go to the client" opens the client screen when it is not open.
void WireActivityCalendar(TfmMain &main);
// Opens the notes from the main window's "&Notes" item and its "Agent Notes" tool button.
void WireAgentNotes(TfmMain &main);
// "&Autodial Setup" opens the setup; "&Quick Dial" is wired by WireQuickDial.
void WireDialerSetup(TfmMain &main);
// Opens the window from the main window's "&Quick Dial" item and its tool button.
void WireQuickDial(TfmMain &main);
// The correspondence windows: the client screen's "&Quick Write...", "&Labels...", "&Envelopes...",
// "Import &Utility...", "&Import ..." and "E&xport...", its own e-mail ("Send Mail..."), the notes'
// "Quick Merge" and "Send Note As E-Mail", the document containers' Add, Edit and Open (the
// document editor), and the main window's "&Mass Mailing" (the list editor), "&Word Processing",
// "&Imaging" (the imaging browser) and its three batch queues.
void WireCorrespondence(TfmMain &main);
