/*
 * Binds UNDERW to the inherited notes editor as its data source; findItem() then moves that table
 * to one tracking item, so it has to be called before the notes are shown.
 */
#include "products/fmunderwritingnotes.h"

#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "products/core/tracking.h"
#include "shell/core/appcontext.h"

TfmUnderwritingNotes::TfmUnderwritingNotes(AppContext &ctx, QWidget *parent)
    : TfmActivityNotes(ctx,
                       {QStringLiteral("fmUnderwritingNotes"), QString(), QStringLiteral("UnderwritingNotes"),
                        QStringLiteral("ProductTrackingNotesWindow"), false,
                        QStringLiteral("Clear Selected\rSelecting Yes will purge the contents of the current document\r\r"
                                       "Are you sure?")},
                       parent),
      DBunderw(ctx.dbPELK, QStringLiteral("UNDERW"))
{
    Tag = 1;
    try {
        DBunderw.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBunderw.open();
        // Reached only if open() succeeded; after a failure the editor is not given this table.
        DSactivitynotes = &DBunderw;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

TfmUnderwritingNotes::~TfmUnderwritingNotes() = default;

bool TfmUnderwritingNotes::findItem(const products::TrackingItemKey &key)
{
    // The constructor has already reported a failed open, so the answer here is false without a
    // second message.
    if (!DBunderw.isActive())
        return false;
    try {
        return DBunderw.findKey(key.values());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
}
