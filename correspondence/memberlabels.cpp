/*
 * Supplies a label printer with three callbacks sharing one position: first rewinds it and says
 * whether there is anything to print, print draws the label it points at, and next moves it on.
 */
#include "correspondence/memberlabels.h"

#include <memory>

#include <QApplication>

#include "correspondence/addresslines.h"

report::LabelPrinter memberLabelPrinter(db::Table &persons, const QList<MemberKey> &members, int copies)
{
    struct State
    {
        int member = 0;       // the member being printed
        int printed = 0;      // labels printed of that member
    };
    auto state = std::make_shared<State>();
    report::LabelPrinter p;
    p.first = [state, members, copies] {
        *state = State{};
        return copies > 0 && !members.isEmpty();
    };
    // The table is captured by reference and must outlive the printer; the members are a copy.
    p.print = [state, members, &persons](report::Report &r, const QRectF &area) {
        const MemberKey &key = members.at(state->member);
        QStringList lines;
        BuildAddressLines(lines, persons, key.ClientID, key.DependentID);
        report::printLabelLines(r, area, lines);
        QApplication::processEvents();
    };
    p.next = [state, members, copies] {
        // With 2 copies of 2 members the four calls return true, true, true, false.
        if (++state->printed < copies)
            return true;
        state->printed = 0;
        return ++state->member < members.size();
    };
    return p;
}
