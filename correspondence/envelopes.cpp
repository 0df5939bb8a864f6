/*
 * Lays out and prints envelopes, one per page, with a delivery address and optionally a return
 * address and a logo. PrintEnvelopes drives the run: it takes the user's options, loads the
 * envelope style, sets up an EnvelopeDrawing and then draws each chosen index inside a print job.
 * Positions are held in inches and turned into device pixels at drawing time, shifted by an offset
 * that depends on how the envelope is fed into the printer. The logo must be set before the first
 * envelope is drawn. AgentReturnAddress and EnvelopeReportOptions supply a return address and
 * print settings.
 */
#include "correspondence/envelopes.h"

#include <cmath>

#include <QApplication>
#include <QImageReader>

#include "correspondence/fmenvelopeoptions.h"
#include "correspondence/printabortdlg.h"
#include "fieldnames/system.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/report/report.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/core/printstyles.h"

namespace {

int toPixels(float inches, double dpi)
{
    // Fractions of a pixel are cut, not rounded: 4.125 inches at 300 dpi is 1237.5 and gives 1237.
    return int(std::trunc(double(inches) * dpi));
}

// The four logo position texts as inches; false (reported) when one is no number.
bool logoPosition(const TfmEnvelopeOptions &dlg, float (&position)[4], QWidget *owner)
{
    // The order must match the left, top, width, height order in which the caller passes the
    // positions on to SetLogo.
    const std::pair<QLineEdit *, const char *> fields[] = {
        {dlg.LogoLeft, "Left"}, {dlg.LogoTop, "Top"}, {dlg.LogoWidth, "Width"}, {dlg.LogoHeight, "Height"}};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toFloat reads numbers with a decimal point whatever the system locale, so "1.5" passes
        // while "1,5" and an empty text are reported.
        position[i] = fields[i].first->text().trimmed().toFloat(&ok);
        if (!ok) {
            ui::showError(QStringLiteral("'%1' is not a valid number\r\rLogo Image Position: %2")
                              .arg(fields[i].first->text(), QString::fromLatin1(fields[i].second)), owner);
            return false;
        }
    }
    return true;
}

} // namespace

EnvelopeDrawing::EnvelopeDrawing(const TEnvelopeStyle &style) : m_style(style) {}

void EnvelopeDrawing::SetLogo(const QString &fileName, bool printLogo, float left, float top, float width, float height)
{
    m_logoFile = fileName;
    if (printLogo) {
        QImageReader reader(fileName);
        m_logo = reader.read();
        // An unreadable image ends the call without a message and leaves the position as it was;
        // PrintEnvelope sees the null image and prints the envelope without a logo.
        if (m_logo.isNull())
            return;
    }
    m_logoLeft = left;
    m_logoTop = top;
    m_logoWidth = width;
    m_logoHeight = height;
    m_printLogo = printLogo;
}

// freeX is the page width left over beside the envelope. With 3300 pixels of page and 2850 of
// envelope it is 450: methods 0, 1, 2 and 8 shift by 450 to the right edge, 7 centres with 225,
// and the rest stay at the left edge.
int feedOffsetX(int feedMethod, int freeX)
{
    switch (feedMethod) {
    case 0: case 1: case 2: case 8:
        return freeX;
    case 7:
        return freeX / 2;
    default:
        return 0;
    }
}

// The vertical counterpart: methods 1 and 4 centre the envelope, 2 and 3 put it at the bottom, and
// the others leave it at the top. Method 2 therefore means bottom right, since it also takes the
// full horizontal shift.
int feedOffsetY(int feedMethod, int freeY)
{
    switch (feedMethod) {
    case 1: case 4:
        return freeY / 2;
    case 2: case 3:
        return freeY;
    default:
        return 0;
    }
}

int EnvelopeDrawing::FeedOffsetX(int feedMethod, double dpiX, int pageWidthPx) const
{
    return feedOffsetX(feedMethod, pageWidthPx - toPixels(m_style.Width, dpiX));
}

int EnvelopeDrawing::FeedOffsetY(int feedMethod, double dpiY, int pageHeightPx) const
{
    return feedOffsetY(feedMethod, pageHeightPx - toPixels(m_style.Height, dpiY));
}

void EnvelopeDrawing::PrintEnvelope(report::Report &r, const QStringList &delivery, const QStringList &returnLines,
                                    bool printReturnAddress, int feedMethod)
{
    const double dpiX = r.dpiX();
    const double dpiY = r.dpiY();
    const int x0 = FeedOffsetX(feedMethod, dpiX, r.pageWidthPx());
    const int y0 = FeedOffsetY(feedMethod, dpiY, r.pageHeightPx());
    // The font height is scaled by the dpi and cut to whole pixels, so 0.125 at 300 dpi gives 37.
    // The minimum of 1 keeps successive lines from landing on the same spot.
    const int lineHeight = std::max(1, int(r.metrics().height() * dpiY));
    if (m_logo.isNull())
        m_printLogo = false;
    if (m_printLogo) {
        // Edges are fixed on the pixel grid first and then converted back to the report's own
        // units, the same way as the text below, so logo and addresses share one origin.
        const int left = x0 + toPixels(m_logoLeft, dpiX);
        const int top = y0 + toPixels(m_logoTop, dpiY);
        const int right = left + toPixels(m_logoWidth, dpiX);
        const int bottom = top + toPixels(m_logoHeight, dpiY);
        r.image(QRectF(QPointF(r.xFromPx(left), r.yFromPx(top)), QPointF(r.xFromPx(right), r.yFromPx(bottom))), m_logo);
    }
    // Both addresses go through this helper; an empty line in the list still takes up one line
    // height.
    auto writeLines = [&](const QStringList &lines, float fromLeft, float fromTop) {
        const int x = x0 + toPixels(fromLeft, dpiX);
        int y = y0 + toPixels(fromTop, dpiY);
        for (const QString &line : lines) {
            r.textAt(line, r.xFromPx(x), r.yFromPx(y));
            y += lineHeight;
        }
    };
    if (printReturnAddress)
        writeLines(returnLines, m_style.ReturnFromLeft, m_style.ReturnFromTop);
    writeLines(delivery, m_style.DeliveryFromLeft, m_style.DeliveryFromTop);
}

// Builds the lines from the first AGENT row only. Empty name and company are left out, but the
// address and city lines are added even when blank, so a found row gives at least two lines and an
// empty table gives none.
QStringList AgentReturnAddress(db::Database &systemDb, bool withCompany)
{
    db::Table agent(systemDb, QStringLiteral("AGENT"));
    agent.setReadOnly(true);
    agent.open();
    agent.first();
    QStringList lines;
    if (agent.isEmpty())
        return lines;
    auto text = [&agent](const QString &field) { return agent.field(field).asString(); };
    if (!text(AGENT::Name).isEmpty())
        lines << text(AGENT::Name);
    if (withCompany && !text(AGENT::Company).isEmpty())
        lines << text(AGENT::Company);
    lines << text(AGENT::Address);
    // All three values are filled in by one arg call, so a percent sign inside a city name is not
    // taken for a placeholder. The result looks like "Springfield  IL  62701-1234", or ends at the
    // zip code when PlusFour is empty.
    QString city = QStringLiteral("%1  %2  %3").arg(text(AGENT::City), text(AGENT::State), text(AGENT::ZipCode));
    if (!text(AGENT::PlusFour).isEmpty())
        city += QLatin1Char('-') + text(AGENT::PlusFour);
    lines << city;
    return lines;
}

report::PrintOptions EnvelopeReportOptions(QWidget *parent)
{
    report::PrintOptions o;
    o.title = QStringLiteral("Envelope Report");
    o.showSetupDialog = true;
    o.setupTitle = QStringLiteral("Output Options");
    o.previewTitle = QStringLiteral("Envelope Preview");
    // With no margins, placement is left to the feed offset and the style's distances.
    o.leftMargin = o.topMargin = o.rightMargin = o.bottomMargin = 0;
    o.parent = parent;
    return o;
}

// Returns true only when the job ran to its end; a cancelled dialog, a missing style, a bad logo
// position or an abort gives false. A null `take` prints every index from 0 to count - 1.
bool PrintEnvelopes(AppContext &ctx, QWidget *owner, report::PrintOptions output, int count,
                    const std::function<QStringList(int index)> &deliveryLines,
                    const std::function<bool(int index)> &take, const QString &abortText)
{
    TfmEnvelopeOptions options(ctx, owner);
    if (options.exec() != QDialog::Accepted)
        return false;
    const config::IniFile *ini = ctx.UserIni.get();
    const QString section = QStringLiteral("Envelopes");
    // There may be no user settings file, so the style here and the font below have defaults for
    // that case as well as for a missing key.
    const QString styleName = ini ? ini->readString(section, QStringLiteral("CurrentStyle"), QStringLiteral("Size 10"))
                                  : QStringLiteral("Size 10");
    std::unique_ptr<TEnvelopeStyle> style;
    try {
        style = std::make_unique<TEnvelopeStyle>(ctx.dbSYS, styleName);
    } catch (const db::Error &e) {
        ui::showError(e.message(), owner);
        return false;
    }
    if (!style->Found) {
        ui::showError(QStringLiteral("Envelope style \"%1\" is not in the System database.\r"
                                     "Choose a style under Setup, Envelope Styles.").arg(styleName), owner);
        return false;
    }
    const QString fontName = ini ? ini->readString(section, QStringLiteral("FontName"), QStringLiteral("Arial")) : QStringLiteral("Arial");
    const int fontSize = ini ? ini->readInteger(section, QStringLiteral("FontSize"), 10) : 10;

    EnvelopeDrawing drawing(*style);
    const bool printLogo = options.PrintLogo->isChecked();
    float position[4] = {0, 0, 0, 0};
    // The position matters only for a logo that is printed.
    if (printLogo && !logoPosition(options, position, owner))
        return false;
    drawing.SetLogo(options.LogoFileName->text(), printLogo, position[0], position[1], position[2], position[3]);
    const QStringList returnLines = options.ReturnLines();
    const bool printReturn = options.PrintReturnAddress->isChecked();
    const int feed = options.FeedMethod();

    // The orientation depends on the feed method and has to be set before the job is built from
    // these options.
    output.orientation = feedIsPortrait(feed) ? QPageLayout::Portrait : QPageLayout::Landscape;
    report::PrintJob job(output);
    if (output.showSetupDialog && !job.setup())
        return false;
    // Setup has already been shown by this point, so the flag is cleared to keep the run from
    // asking again.
    job.options().showSetupDialog = false;

    TPrintAbortDlg abortDlg(owner);
    abortDlg.setText(abortText);
    job.options().status = &abortDlg;
    const report::JobResult result = job.run([&](report::Report &r) {
        r.setFont(fontName, fontSize);
        r.setColor(Qt::black);
        bool first = true;
        for (int i = 0; i < count; ++i) {
            if (take && !take(i))
                continue;
            // The break comes before every printed envelope except the first, so indexes refused
            // by `take` leave no blank pages: with 3 indexes and the first refused, there are two
            // pages and one break.
            if (!first)
                r.newPage();
            first = false;
            drawing.PrintEnvelope(r, deliveryLines(i), returnLines, printReturn, feed);
            // The loop holds the interface thread, so events are pumped after each envelope to let
            // a click in the abort dialog arrive before Aborted is tested.
            QApplication::processEvents();
            if (abortDlg.Aborted)
                throw report::Cancelled{};
        }
    });
    return result == report::JobResult::Done;
}
