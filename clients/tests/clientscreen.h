/*
 * Each test gets a freshly built database: SetUp creates the tables and the client's rows, open()
 * shows the screen over them, and the other helpers act on the screen or read the tables and the
 * printed pages back. The window and the printer chooser both refer to the fixture's members, so
 * TearDown disposes of them while those members still exist.
 */
#pragma once

// The client screen on an application context of its own (no main window), over a client-data
// file in a temporary folder with client 7 "Jones Ted" (company "Acme"), prints going to a PDF
// file: what the tests of the screen's tabs share.

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTest>
#include <QtPdf/QPdfDocument>

#include <gtest/gtest.h>

#include "clients/fmclient.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace clienttest {

// A stored note: `text` with, when `locked`, the comment that locks it.
inline QString storedNote(const QString &text, bool locked = false, const QList<wp::MergeField> &fields = {})
{
    // The text passes through a real editor, so the note has the same stored form as one typed on
    // the screen. Merge fields follow the text in list order.
    wp::Editor editor;
    editor.insertTextAtCaret(text);
    for (const wp::MergeField &f : fields)
        editor.insertMergeField(f);
    if (locked) {
        wp::DocumentInfo info = editor.documentInfo();
        info.comment = QStringLiteral("L");
        editor.setDocumentInfo(info);
    }
    return editor.storageText();
}

inline const QDateTime ScreenNow(QDate(2026, 3, 15), QTime(9, 30, 5));

class ClientScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctx.setRegistry(&registry);
        ctx.UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
        ctx.dbPELK.setDatabaseFileName(dir.file("pelk.abs"));
        ctx.dbPELK.createDatabase();
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
            ctx.dbPELK.createTable(t);
        ctx.dbPELK.execute(schema::clientIdSeedSql());
        // DependentID 0 marks the client's own row. LCLIENT mirrors CLIENT and needs the same row.
        for (const char *table : {"CLIENT", "LCLIENT"})
            ctx.dbPELK.execute(QString("INSERT INTO %1 (ClientID, DependentID, LastName, FirstName, Company, "
                                       "ReportCompany, SearchName) VALUES (7, 0, 'Jones', 'Ted', 'Acme', 0, 'Jones Ted ')")
                                   .arg(table));
        // Returning true accepts the print with no dialog, which would otherwise block the test.
        wp::setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.file("printed.pdf"));
            return true;
        });
    }
    void TearDown() override
    {
        // The chooser's lambda holds this fixture, so it must not outlive it.
        wp::setPrinterChooser({});
        if (fmClient) {
            // A test may end in the middle of an edit; cancelling first keeps unsaved changes out
            // of the window's destruction.
            for (db::Table *t : {&fmClient->DBclient, &fmClient->DBcnote})
                if (t->isActive() && t->isEditing())
                    t->cancel();
            delete fmClient;
        }
    }

    void addNote(const QString &description, const QString &text, int dependent = 0)
    {
        ctx.dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (7, :d, :n, :t)",
                           {{"d", dependent}, {"n", description}, {"t", text}});
    }
    QString storedText(const QString &description)
    {
        return ctx.dbPELK.scalar("SELECT NoteText FROM CNOTE WHERE NoteDesc = :n", {{"n", description}}).toString();
    }
    QStringList descriptions()
    {
        // The inner query fixes the order before the names are joined. Skipping empty parts makes
        // "no notes" an empty list instead of a list with one empty string.
        return ctx.dbPELK.scalar("SELECT group_concat(NoteDesc, '|') FROM (SELECT NoteDesc FROM CNOTE ORDER BY NoteDesc)")
            .toString()
            .split('|', Qt::SkipEmptyParts);
    }

    TfmClient &open()
    {
        auto *w = new TfmClient(ctx);
        // Closing the window schedules its deletion; one still open at the end is deleted by
        // TearDown.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(1100, 700);
        w->show();
        QApplication::processEvents();
        w->Notebook->setCurrentIndex(TfmClient::pgNotes);
        QApplication::processEvents();
        return *w;
    }

    QStringList printedPages()
    {
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(dir.file("printed.pdf")), QPdfDocument::Error::None);
        QStringList pages;
        for (int i = 0; i < pdf.pageCount(); ++i)
            pages << pdf.getAllText(i).text().simplified();
        // Removing the file makes the next call depend on a new print instead of reading these
        // pages again.
        QFile::remove(dir.file("printed.pdf"));
        return pages;
    }

    static void typeInto(wp::Editor *editor, const QString &text)
    {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // Declared first because the registry and the context take their paths from it, and so
    // destroyed last.
    testsupport::TempDir dir;
    testsupport::ScriptedMessages messages;
    os::FixedClock clock{ScreenNow};
    config::Registry registry{dir.file("registry.ini")};
    AppContext ctx{dir.path()};
};

} // namespace clienttest
