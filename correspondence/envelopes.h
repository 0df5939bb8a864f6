#pragma once

// Envelopes: where an envelope of the current style ([Envelopes] CurrentStyle, a row of ENVELOPE
// in the System database) lies on the printer's page for each of the nine ways of feeding it,
// how one envelope is drawn (logo, return address, delivery address), and the envelope print
// run that every envelope printer of the program goes through.
//
// Positions are printer pixels from the top-left corner of the page's printable area, as the
// printer counts them; a length in inches becomes pixels by multiplying with the resolution and
// truncating.

#include <functional>

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/report/printjob.h"

class AppContext;
class QWidget;
class TEnvelopeStyle;

namespace db {
class Database;
}
namespace report {
class Report;
}

// Feed methods 6 to 8 lie upright on a portrait page, 0 to 5 across a landscape one.
inline bool feedIsPortrait(int feedMethod)
{
    return feedMethod >= 6;
}

// Where the envelope's corner lies for a feed method, given the room the page leaves beside it
// (page less envelope, in pixels): at the start, in the middle or at the end.
int feedOffsetX(int feedMethod, int freeX);
int feedOffsetY(int feedMethod, int freeY);

// The drawing side of an envelope style: the style's geometry with a logo.
class EnvelopeDrawing
{
public:
    explicit EnvelopeDrawing(const TEnvelopeStyle &style);

    // Loads the picture when it is to be printed. A file that is no readable picture leaves no
    // logo and keeps position and flag as they were.
    void SetLogo(const QString &fileName, bool printLogo, float left, float top, float width, float height);
    bool hasLogoPicture() const { return !m_logo.isNull(); }
    bool printsLogo() const { return m_printLogo; }

    // The envelope's top-left corner on a page `pagePx` pixels wide (X) or high (Y).
    int FeedOffsetX(int feedMethod, double dpiX, int pageWidthPx) const;
    int FeedOffsetY(int feedMethod, double dpiY, int pageHeightPx) const;

    // Draws one envelope on the report's current page in the report's font.
    void PrintEnvelope(report::Report &report, const QStringList &delivery, const QStringList &returnLines,
                       bool printReturnAddress, int feedMethod);

private:
    const TEnvelopeStyle &m_style;
    QImage m_logo;
    QString m_logoFile;
    bool m_printLogo = false;
    float m_logoLeft = 0, m_logoTop = 0, m_logoWidth = 0, m_logoHeight = 0;
};

// The return address of the agency record (AGENT): name, company (when wanted), address and
// "City  ST  Zip[-Four]" (two blanks each side of the state). Database errors reach the caller.
QStringList AgentReturnAddress(db::Database &systemDb, bool withCompany);

// The envelope print run of `count` envelopes: asks for the print options ("Envelope Print
// Options") and the output (printer, preview or PDF, unless `output` says where without asking),
// then prints envelope i with `deliveryLines(i)`, each on its own page, under the "Printing"
// window, whose Cancel stops before the next envelope and discards the job. False when nothing
// went out (cancelled, or an error that was reported).
// `take(i)`, when given, is asked just before envelope i is drawn; false passes it over (no page).
// `abortText`: what the "Printing" window says while the run works.
bool PrintEnvelopes(AppContext &ctx, QWidget *owner, report::PrintOptions output, int count,
                    const std::function<QStringList(int index)> &deliveryLines,
                    const std::function<bool(int index)> &take = {},
                    const QString &abortText = QStringLiteral("Printing Envelope(s)"));

// The envelope job's options: "Envelope Report" on the printer's page, no margins of its own.
report::PrintOptions EnvelopeReportOptions(QWidget *parent);
