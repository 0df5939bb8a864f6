/*
 * Works out which page ranges of the old document to keep around the new pages and has them
 * assembled into one PDF.
 */
#include "correspondence/pageplacement.h"

#include <algorithm>

#include "platform/pdf/pageops.h"

QByteArray PlacePages(const QByteArray &shown, int current, const QByteArray &newPages, PlacementMode mode)
{
    const int p = shown.isEmpty() ? 0 : pdf::pageCount(shown);
    const int n = pdf::pageCount(newPages);
    if (p < 1 || mode == PlacementMode::Overwrite)
        return pdf::assemble({{newPages}});
    // The page counted from 0 that the new pages go in front of.
    const int s = std::clamp(current, 1, p) - 1;
    switch (mode) {
    case PlacementMode::Append:
        return pdf::assemble({{shown}, {newPages}});
    case PlacementMode::Insert:
        return pdf::assemble({{shown, 0, s}, {newPages}, {shown, s, -1}});
    case PlacementMode::Overlay: {
        // With 5 old pages, current 2 and 3 new ones, s is 1 and behind is 1: old pages 1 and 5
        // stay. With 6 new pages the difference is negative and behind becomes 0.
        const int behind = std::max(0, p - (s + n));
        return pdf::assemble({{shown, 0, s}, {newPages}, {shown, s + n, behind}});
    }
    case PlacementMode::Overwrite:
        break;
    }
    return pdf::assemble({{newPages}});
}
