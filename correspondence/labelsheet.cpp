/*
 * Gathers what a label print needs in a fixed order: output options, label style, start position,
 * font, then the labels. PrintLabelReport drives the steps, SetupLabelSheet reads the user
 * configuration and the System database, and LabelSheetOf turns the style into sheet measures. If
 * the options are cancelled or the style cannot be read, the job does not run.
 */
#include "correspondence/labelsheet.h"

#include <exception>

#include "correspondence/fmlabelposition.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/core/printstyles.h"

report::LabelSheet LabelSheetOf(const TLabelStyle &style, int startRow, int startColumn, double pageHeight)
{
    // Pin-fed styles may leave the count down and the horizontal pitch at 0. On a page 11 high,
    // labels 1.5 high then give int(7.33) = 7 down; a label height of 0 skips the division and
    // keeps the count.
    const bool pinFed = style.LabelType == 0;
    report::LabelSheet s;
    s.startRow = startRow;
    s.startColumn = startColumn;
    s.labelHeight = style.LabelHeight;
    s.labelWidth = style.LabelWidth;
    s.across = style.NumberAcross;
    // A pin-fed strip without a count has as many labels on a page as fit its height.
    s.down = pinFed && style.NumberDown == 0 && style.LabelHeight > 0 ? int(pageHeight / style.LabelHeight)
                                                                      : style.NumberDown;
    s.topSpacing = style.TopMargin;
    s.leftSpacing = style.SideMargins;
    s.vertPitch = style.VertPitch;
    // A pin-fed pitch of 0 becomes the label width, which puts the columns edge to edge.
    s.horizPitch = pinFed && style.HorizPitch == 0 ? style.LabelWidth : style.HorizPitch;
    return s;
}

std::optional<LabelSetup> SetupLabelSheet(AppContext &ctx, QWidget *owner, double pageHeight)
{
    const config::IniFile *ini = ctx.UserIni.get();
    const QString section = QStringLiteral("Labels");
    const QString styleName = ini ? ini->readString(section, QStringLiteral("CurrentStyle"), QStringLiteral("5160"))
                                  : QStringLiteral("5160");
    LabelSetup setup;
    try {
        const TLabelStyle style(ctx.dbSYS, styleName);
        if (!style.Found) {
            ui::showError(QStringLiteral("Label style \"%1\" is not in the System database.\r"
                                         "Choose a style under Setup, Label Styles.").arg(styleName), owner);
            return std::nullopt;
        }
        const LabelStart start = AskStartPosition(style, owner);
        setup.sheet = LabelSheetOf(style, start.row, start.column, pageHeight);
    } catch (const db::Error &e) {
        ui::showError(e.message(), owner);
        return std::nullopt;
    }
    // Without a configuration LabelSetup's own defaults stay, the same Arial 10 that stands in for
    // missing entries.
    if (ini) {
        setup.fontName = ini->readString(section, QStringLiteral("FontName"), QStringLiteral("Arial"));
        setup.fontSize = ini->readInteger(section, QStringLiteral("FontSize"), 10);
    }
    return setup;
}

report::JobResult PrintLabelReport(AppContext &ctx, QWidget *owner, report::PrintJob &job, const report::LabelPrinter &printer)
{
    // The output is settled first because the chosen paper and orientation give the page height
    // for the sheet.
    if (job.options().showSetupDialog && !job.setup())
        return report::JobResult::SetupCancelled;
    // Cleared so that the question answered above is not asked again by run.
    job.options().showSetupDialog = false;
    const std::optional<LabelSetup> setup = SetupLabelSheet(ctx, owner, report::orientedPaper(job.options()).height());
    if (!setup)
        return report::JobResult::SetupCancelled;
    return job.run([&](report::Report &r) {
        setup->applyFont(r);
        report::printLabels(r, setup->sheet, printer);
    });
}

report::PrintOptions LabelReportOptions(QWidget *parent)
{
    report::PrintOptions o;
    o.title = QStringLiteral("Label Report");
    // Makes PrintLabelReport call the job's setup; a caller that clears it goes straight to the
    // label style.
    o.showSetupDialog = true;
    o.setupTitle = QStringLiteral("Output Options");
    o.previewTitle = QStringLiteral("Label Preview");
    o.leftMargin = o.topMargin = o.rightMargin = o.bottomMargin = 0;
    o.parent = parent;
    return o;
}
