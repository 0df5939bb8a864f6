#pragma once

// The row of buttons at a window's foot ("&OK" and "&Cancel", "&Save" and "&Cancel", "&OK" and
// "Close", ...). Every button of a row has the width of the widest caption, so that no row looks
// ragged, and the first of `captions` is the default button that Enter presses:
//
//   std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);          // "&OK", "&Cancel"
//   connect(OKBtn, &QPushButton::clicked, this, &TfmFaxSetup::OKBtnClick);
//
//   const auto row = ui::addFootButtons(this, layout, {.captions = {"&OK", "Close"}});

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace ui {

enum class FootAlignment {
    Right,  // against the right edge, the usual place
    Centre, // centred as a group, 10 pixels apart, however the window is sized
    Fill,   // sharing the whole width of the row equally
};

struct FootRow
{
    QStringList captions;
    FootAlignment alignment = FootAlignment::Right;
    // Buttons against the left edge, apart from the others ("&New" beside "&OK" and "&Cancel").
    QStringList leading;
    // Off where Enter belongs to the window's list, not to a button.
    bool firstIsDefault = true;
};

// Adds the row to `layout`, the buttons children of `owner`, and returns them left to right
// (leading ones first). What each button does is the caller's.
QList<QPushButton *> addFootButtons(QWidget *owner, QBoxLayout *layout, const FootRow &row);

// The accepting button and the one that rejects `dialog` (already connected), in that order.
std::pair<QPushButton *, QPushButton *> addAcceptCancel(QDialog *dialog, QBoxLayout *layout,
                                                        const QString &acceptText = QStringLiteral("&OK"),
                                                        const QString &cancelText = QStringLiteral("&Cancel"),
                                                        FootAlignment alignment = FootAlignment::Right);

} // namespace ui
