#pragma once

// Wires the main window's items of the shell's shared windows and services: the seven lookup
// lists, "&Create Tables", "Minimize and &Lock", the event reminder of the status bar with its
// Setup items, and the two hint delays. One of the program's command wirings (program.h).

class TfmMain;
class TEventReminder;
class TAppLock;

void WireSharedWindows(TfmMain &main);

// The reminder and the lock the wiring gave the main window; nullptr before.
TEventReminder *EventReminderOf(const TfmMain &main);
TAppLock *AppLockOf(const TfmMain &main);
