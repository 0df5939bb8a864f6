/*
 * Builds a row of push buttons in two passes: the first creates them and finds the widest size
 * hint, the second gives each that minimum width and places it. The order matters because the
 * common width is known only once the last caption has been made. addAcceptCancel() builds its
 * pair through addFootButtons() and connects just the rejecting button.
 */
#include "platform/ui/footbuttons.h"

#include <algorithm>

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace ui {

QList<QPushButton *> addFootButtons(QWidget *owner, QBoxLayout *layout, const FootRow &row)
{
    const bool fill = row.alignment == FootAlignment::Fill;
    QList<QPushButton *> leading, main;
    int width = 0;
    auto make = [&](const QString &caption, QList<QPushButton *> &into) {
        auto *button = new QPushButton(caption, owner);
        // Without a default button Enter stays with the window's list or field, even on a
        // button that has the focus.
        if (!row.firstIsDefault)
            button->setAutoDefault(false);
        if (fill)
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        width = std::max(width, button->sizeHint().width());
        into << button;
    };
    for (const QString &caption : row.leading)
        make(caption, leading);
    for (const QString &caption : row.captions)
        make(caption, main);
    // A row with leading buttons alone gets no default here, and first() must not be called on an
    // empty list.
    if (row.firstIsDefault && !main.isEmpty())
        main.first()->setDefault(true);

    auto *line = new QHBoxLayout;
    if (row.alignment == FootAlignment::Centre)
        line->setSpacing(10);
    auto add = [&](QPushButton *button) {
        button->setMinimumWidth(width);
        // Equal stretch keeps the widths equal at every size of a filled row.
        line->addWidget(button, fill ? 1 : 0);
    };
    for (QPushButton *button : leading)
        add(button);
    // For Right this one stretch pushes the main buttons to the edge; Centre adds a second after
    // them, so both share the spare room.
    if (!fill)
        line->addStretch();
    for (QPushButton *button : main)
        add(button);
    if (row.alignment == FootAlignment::Centre)
        line->addStretch();
    layout->addLayout(line);
    return leading + main;
}

std::pair<QPushButton *, QPushButton *> addAcceptCancel(QDialog *dialog, QBoxLayout *layout, const QString &acceptText,
                                                        const QString &cancelText, FootAlignment alignment)
{
    const QList<QPushButton *> row = addFootButtons(dialog, layout, {.captions = {acceptText, cancelText}, .alignment = alignment});
    // Index 1 is the cancel button because two captions and no leading ones were passed; accepting
    // is left for the caller to connect.
    QObject::connect(row.at(1), &QPushButton::clicked, dialog, &QDialog::reject);
    return {row.at(0), row.at(1)};
}

} // namespace ui
