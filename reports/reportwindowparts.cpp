/*
 * Builds the input boxes and labels of an option panel, reads numbers back from them, shows errors
 * and keeps a grid's column layout in the form storage. Each widget is created under the parent
 * the caller passes in. saveColumnLayout() and restoreColumnLayout() share one storage key and one
 * encoding, so a change to either must be made in both.
 */
#include "reports/reportwindowparts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "platform/db/errors.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

namespace reports {

void showFailure(const std::exception &e, QWidget *parent)
{
    const auto *dbError = dynamic_cast<const db::Error *>(&e);
    ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), parent);
}

QLineEdit *tagEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(40);
    // textEdited fires for the user's typing and not for setText(), so the handler does not call
    // itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        // setText() moves the cursor to the end; putting it back lets the user type in mid-text.
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
    return edit;
}

QLineEdit *ageEdit(QWidget *parent, const QString &hint)
{
    auto *edit = new QLineEdit(parent);
    // {0,3} also admits an empty text, so the age can be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 7);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    return edit;
}

std::optional<int> wholeNumber(const QLineEdit *edit)
{
    bool ok = false;
    // Empty text or a number beyond int fails here and gives nothing, while 0 is a value.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace {
const QString kColumnLayout = QStringLiteral("GridColumns");
}

void restoreColumnLayout(ui::FormStorage &storage, QHeaderView *header)
{
    const QByteArray state = QByteArray::fromBase64(storage.readString(kColumnLayout).toLatin1());
    if (state.isEmpty())
        return;
    // A damaged layout or one of another grid leaves the design's.
    const QByteArray design = header->saveState();
    if (!header->restoreState(state))
        header->restoreState(design);
}

void saveColumnLayout(ui::FormStorage &storage, const QHeaderView *header)
{
    storage.writeString(kColumnLayout, QString::fromLatin1(header->saveState().toBase64()));
}

QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace reports
