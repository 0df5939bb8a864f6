#pragma once

// The change of the key of the four data databases, all or none.
//
// One key (SYSTEMAE.Key1 of the System database) opens all four data files, so they must never
// disagree with it: a start-up that finds one file under another key cannot open it. The change
// therefore runs in three steps, and a cancel, a failure or a crash at any point leaves every file
// readable under the key the System database holds:
//
//   1. every file is copied under the new key into "<file>.newkey" (written as "<file>.rekey" and
//      renamed once it is complete, checked and on disk), while a write lock on each old file keeps
//      other users from changing what is being copied;
//   2. only when all four copies are complete is the new key stored (the point of no return);
//   3. each old file moves aside to "<file>.oldkey" and its copy takes its place; the old files are
//      removed at the end. A file that cannot be replaced (another workstation holds it open on a
//      file server) undoes the step: the old key is stored again and the old files come back.
//
// A crash in step 3 is finished at the next start by FinishInterruptedKeyChange, which keeps the
// version of each file that opens under the stored key and removes the others.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/database.h"

struct KeyChangeFile
{
    QString fileName;   // local path
    int pageSize = 0;   // of the file when keyed; 0: the sizes the program creates are tried
};

struct KeyChangeCallbacks
{
    // Before file `index` is copied.
    std::function<void(int index)> beginFile;
    // Percent of the current file; false cancels the whole change.
    db::ProgressCallback progress;
    // Stores `key` as the key of the data databases; throws db::Error when it cannot.
    std::function<void(const QString &key)> storeKey;
};

struct KeyChangeResult
{
    bool changed = false;     // every file is under the new key and the new key is stored
    bool cancelled = false;
    // The new key is what the System database holds: the change went through, or it could not be
    // undone after its point of no return (FinishInterruptedKeyChange then completes it).
    bool newKeyStored = false;
    // Indexes of the files that were not changed because of their own failure or because the
    // change stopped before them; empty when the failure lay elsewhere (storing the key, or
    // putting the copies in place).
    QList<int> failedFiles;
    QStringList errors;       // what went wrong, in the engine's words
};

// The suffixes of the files the change leaves beside a data file while it runs.
inline constexpr const char *KeyChangeCopySuffix = ".rekey";    // a copy being written
inline constexpr const char *KeyChangeNewSuffix = ".newkey";    // a complete copy under the new key
inline constexpr const char *KeyChangeOldSuffix = ".oldkey";    // the old file, moved aside

// Changes the key of `files` (all closed by the caller) from `oldKey` to `newKey` (empty: the
// encryption is removed), all or none, as above. A file named twice is changed once. Never throws.
KeyChangeResult ChangeDatabasesKey(const QList<KeyChangeFile> &files, const QString &oldKey, const QString &newKey,
                                   const KeyChangeCallbacks &callbacks);

// Finishes or undoes a key change that a crash interrupted, for one data file: of the file and
// the copies the change leaves beside it, the one that opens under `key` (the stored key) becomes
// the file and the others are removed. A file with nothing beside it is not touched. Never throws;
// a version that cannot be settled is left for the open to report.
void FinishInterruptedKeyChange(const QString &fileName, const QString &key, int pageSize = 0);
