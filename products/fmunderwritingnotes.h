#pragma once

// The notes of one tracking item (UNDERW.Notes) in the shared notes editor. The window opens its
// own UNDERW table; the opener finds the item in it by its key (findItem), sets the caption and
// shows the window modally. "Save Changes" and "Cancel Changes" leave the window open; closing
// with changes asks "Save Changes?" (Yes: saved, OK; No: dropped, Cancel). The result is OK when
// the notes were saved while the window was open, so that the opener shows them.

#include "clients/fmactivitynotes.h"
#include "platform/db/table.h"

namespace products {
struct TrackingItemKey;
}

class TfmUnderwritingNotes : public TfmActivityNotes
{
    Q_OBJECT

public:
    explicit TfmUnderwritingNotes(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmUnderwritingNotes() override;

    db::Table DBunderw; // UNDERW in key order, open for the window's life

    // Puts the table on the item; false when there is none (or the table could not be read: the
    // error has been shown).
    bool findItem(const products::TrackingItemKey &key);
};
