// Pictures of the ZIP tool, the upload wizard and the portable-copy windows for a person to look
// at (written only when PELK_SHOTS names a folder).

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "backup/filecopy.h"
#include "backup/fmflashdriverestore.h"
#include "backup/fmflashdrivesetup.h"
#include "backup/fmzipbackup.h"
#include "backup/frmwizfirst.h"
#include "platform/config/inifile.h"
#include "testsupport/support/tempdir.h"

namespace {

// Shows the window and runs the pending events once, so that layout is done before grab() renders
// it. The name becomes the file stem in the PELK_SHOTS folder.
void shoot(QWidget &w, const QString &name)
{
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("PELK_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

TEST(BackupScreens, Pictures)
{
    // An unset variable and an empty one both read as empty here, so either skips the test.
    if (qEnvironmentVariable("PELK_SHOTS").isEmpty())
        GTEST_SKIP() << "PELK_SHOTS not set";
    testsupport::TempDir dir;
    dir.write("prog/STARTUP.INI", ("[Directories]\r\nUser=" + dir.file("prog") + "\r\n").toUtf8());
    dir.write("prog/PELKW.INI", ("[Directories]\r\nDataBackup=" + dir.file("backups") + "\r\n").toUtf8());
    dir.write("prog/client.abs", "x");
    dir.write("prog/notes.txt", "x");
    config::IniFile ini(dir.file("prog/PELKW.INI"));
    config::IniFile startup(dir.file("prog/STARTUP.INI"));

    // The window gets pointers to the two INI objects. They are declared before it and so are
    // destroyed after it.
    backup::TfmZipBackup zip({&ini, &startup, dir.file("prog")});
    shoot(zip, "zip-backup");
    zip.TNbackup->setCurrentIndex(1);
    shoot(zip, "zip-restore");
    backup::TfmZipProgress zipProgress;
    // No job runs here, so the labels and gauges are filled by hand to show a run in progress.
    zipProgress.StatusLabel->setText("client.abs");
    zipProgress.Gauge1->setValue(40);
    zipProgress.Gauge2->setValue(70);
    shoot(zipProgress, "zip-progress");

    backup::TfrmWizFirst wizard(dir.file("prog"));
    for (int page = 0; page < 3; ++page) {
        wizard.PageControl->setCurrentIndex(page);
        shoot(wizard, QStringLiteral("upload%1").arg(page + 1));
    }

    backup::PortableCopyContext context;
    context.userIni = &ini;
    context.programFolder = dir.file("prog");
    // One folder in the temp directory stands in for the drive list, so the pictures don't depend
    // on what is plugged in. The lambda holds dir by reference, which must outlive the context.
    context.listDrives = [&dir] { return QStringList{dir.file("stick")}; };
    backup::TfmFlashDriveSetup setup(context);
    shoot(setup, "flash-setup");
    backup::TfmFlashDriveRestore restore(context);
    shoot(restore, "flash-restore");
    backup::TFileProg copying;
    copying.FileLabel->setText(QDir::toNativeSeparators(dir.file("stick/quorvin7/Data/client.abs")));
    copying.Gauge->setValue(35);
    shoot(copying, "file-copy");
}

} // namespace
