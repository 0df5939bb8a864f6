#pragma once

// The two kinds of output a report is produced into: the page list (for the preview, the
// printer and PDF files) and an HTML page (for e-mail).

#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace report {

class DocumentSink final : public Sink
{
public:
    explicit DocumentSink(Document &document) : m_document(document) {}
    void beginPage(int number) override;
    void endPage() override {}
    void add(Item item) override;

private:
    Document &m_document;
};

// Writes what the report prints as HTML: every printed line becomes a table row whose cells are
// the tab stops (each as wide as its tab) and the texts printed at positions, in the font and
// colour they were printed in. Every text is escaped; only `Report::raw` reaches the file as
// markup. A tab stop's borders and shade become the cell's. Pages are kept as page breaks for
// printing from a browser.
class HtmlSink final : public Sink
{
public:
    explicit HtmlSink(const QString &title);
    void beginPage(int number) override;
    void endPage() override;
    void add(Item) override {}
    void cell(const TextItem &text, const TabStop *tab, Align align) override;
    void lineBreak() override;
    void raw(const QString &text) override;
    bool drawsItems() const override { return false; }

    // The whole page, head and body.
    QString html();

private:
    struct Cell
    {
        QString text;
        FontSpec font;
        double left = 0;
        double width = 0;
        Align align = Align::Left;
        int borders = NoBorder;   // the tab stop's lines, drawn as the cell's borders
        QColor shade;             // the tab stop's background
    };
    QString m_title;
    QString m_body;
    QList<Cell> m_row;
    void flushRow(bool lineEnded);
};

// Escapes a text for HTML element content and attribute values.
QString escapeHtml(const QString &text);

} // namespace report
