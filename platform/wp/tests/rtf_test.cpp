#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "docdump.h"
#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfreader.h"
#include "platform/wp/rtfwriter.h"

TEST(Rtf, Smoke)
{
    QTextDocument doc;
    wp::prepareDocument(doc);
    QTextCursor c(&doc);
    QTextCharFormat f = wp::defaultCharFormat("Arial", 12);
    c.insertText("Hello ", f);
    f.setFontWeight(QFont::Bold);
    c.insertText("World", f);
    wp::insertMergeField(c, {3, "LastName"});
    c.insertBlock();
    c.insertText("Second", f);
    c.insertTable(2, 2);
    QByteArray rtf = wp::writeRtf(doc);
    printf("%s\n", rtf.constData());
    QTextDocument back;
    ASSERT_TRUE(wp::readRtf(rtf, back));
    printf("%s\n----\n%s\n", qPrintable(wptest::dumpDocument(doc)), qPrintable(wptest::dumpDocument(back)));
}
