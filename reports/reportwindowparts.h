#pragma once

// Small pieces the report windows build their option panels from, so that a tag box or an age box
// behaves the same in every report window.

#include <exception>
#include <optional>

#include <QString>

class QHeaderView;
class QLabel;
class QLineEdit;
class QWidget;

namespace ui {
class FormStorage;
}

namespace reports {

// Shows what went wrong: the database's own message, or the exception's text.
void showFailure(const std::exception &e, QWidget *parent);

// A box for a comma list of tags, shown in capitals as it is typed (tags are compared that way).
QLineEdit *tagEdit(QWidget *parent);

// A box for an age of up to three digits.
QLineEdit *ageEdit(QWidget *parent, const QString &hint = {});

// The whole number in the box, or nothing when it holds none.
std::optional<int> wholeNumber(const QLineEdit *edit);

// A grid's column widths and order, kept under the window's stored settings. A stored layout that
// no longer fits the grid is ignored.
void restoreColumnLayout(ui::FormStorage &storage, QHeaderView *header);
void saveColumnLayout(ui::FormStorage &storage, const QHeaderView *header);

// A caption whose mnemonic moves the focus to `buddy`.
QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent);

} // namespace reports
