/*
 * Lets the user edit the modem dialing settings and three lists of three-digit dialing codes, both
 * kept in one ini file. TfmDialerSetup holds the single-value settings and opens TfmDialPrefix
 * modally for one list at a time, picked by a tag from 0 to 2. Both dialogs hold the same IniFile
 * by reference, so it must outlive them, and they pass changes to each other only through it. Each
 * fills its widgets in load(), at construction and again on window activation, and writes them
 * back only in SaveClick().
 */
#include "clients/fmdialersetup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "clients/dialing.h"
#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

namespace {

// Both arrays are indexed by the same tag, so their order must stay in step with each other and
// with the EditList(0), EditList(1) and EditList(2) calls in TfmDialerSetup.
const char *const ListSections[3] = {LocalPrefixesSection, LocalAreaPrefixesSection, LocalAreaCodesSection};
const char *const ListCaptions[3] = {"Local Dial Prefixes", "Local Area Dial Prefixes", "Local Area Codes"};

QString dialerKey(const char *key)
{
    return QString::fromLatin1(key);
}

} // namespace

// --- TfmDialPrefix ---------------------------------------------------------------------------

TfmDialPrefix::TfmDialPrefix(config::IniFile &ini, int tag, QWidget *parent) : QDialog(parent), m_ini(ini), m_tag(qBound(0, tag, 2))
{
    // The tag was clamped to 0..2 in the initialiser list, so an out-of-range one still finds an
    // entry here: 5 opens the list of tag 2, and -1 that of tag 0.
    setWindowTitle(QString::fromLatin1(ListCaptions[m_tag]));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    cPrefix = new QLineEdit(this);
    cPrefix->setMaxLength(3);
    // The pattern has to accept fewer than three digits, or the field could not be typed into or
    // emptied. The full length is enforced by the Add button and by AddClick.
    cPrefix->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), cPrefix));
    auto *label = new QLabel(QStringLiteral("&Prefix"), this);
    label->setBuddy(cPrefix);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    AddBtn->setEnabled(false);
    row->addWidget(label);
    row->addWidget(cPrefix, 1);
    row->addWidget(AddBtn);
    layout->addLayout(row);
    cPrefixList = new QListWidget(this);
    // Key presses go to the list while it has the focus, so the dialog must filter them to see the
    // Delete key.
    cPrefixList->installEventFilter(this);
    layout->addWidget(cPrefixList, 1);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {"&Save", "&Close"}, .alignment = ui::FootAlignment::Right,
                                                           .leading = {"&Delete"}, .firstIsDefault = false});
    // The leading button comes first in the result, ahead of the captions. A change to either list
    // in the call above shifts these indexes.
    DeleteBtn = buttons[0];
    SaveBtn = buttons[1];
    CloseBtn = buttons[2];
    connect(cPrefix, &QLineEdit::textChanged, this, [this] { AddBtn->setEnabled(cPrefix->text().size() == 3); });
    connect(AddBtn, &QPushButton::clicked, this, &TfmDialPrefix::AddClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmDialPrefix::DeleteClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmDialPrefix::SaveClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

// load() and SaveClick() both take the section name from here, so a list is written back to the
// section it was read from.
QString TfmDialPrefix::section() const
{
    return QString::fromLatin1(ListSections[m_tag]);
}

void TfmDialPrefix::load()
{
    // addItems appends, so without this clear each activation would show the list once more below
    // itself. Entries added but not yet saved are dropped here too.
    cPrefixList->clear();
    cPrefixList->addItems(ReadDialList(m_ini, section()));
}

bool TfmDialPrefix::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        load();
    return QDialog::event(event);
}

bool TfmDialPrefix::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cPrefixList && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteClick();
        // Returning true ends the handling of the key, so the list widget does not act on it as
        // well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDialPrefix::AddClick()
{
    // The button is disabled for other lengths, but this method is public and can be called
    // without it.
    if (cPrefix->text().size() != 3)
        return;
    // The entry goes to the end of the widget's list only; the file is unchanged until SaveClick.
    cPrefixList->addItem(cPrefix->text());
    // Clearing emits textChanged, which disables the Add button again until three new digits are
    // typed.
    cPrefix->clear();
}

void TfmDialPrefix::DeleteClick()
{
    QListWidgetItem *item = cPrefixList->currentItem();
    if (!item || !ui::askYesNo(QStringLiteral("Delete selected, are you sure?"), this))
        return;
    delete item;
}

void TfmDialPrefix::SaveClick()
{
    // The whole list is rewritten in the order shown, so additions and deletions are stored
    // together. An emptied list is passed on as an empty one.
    QStringList values;
    for (int i = 0; i < cPrefixList->count(); ++i)
        values << cPrefixList->item(i)->text();
    if (!WriteDialList(m_ini, section(), values))
        ui::showError(QStringLiteral("The list could not be saved."), this);
}

// --- TfmDialerSetup --------------------------------------------------------------------------

TfmDialerSetup::TfmDialerSetup(config::IniFile &ini, QWidget *parent) : QDialog(parent), m_ini(ini)
{
    setWindowTitle(QStringLiteral("Dialer Setup"));
    auto *layout = new QVBoxLayout(this);
    auto *ports = new QGroupBox(QStringLiteral("Communications &Port"), this);
    auto *portRow = new QHBoxLayout(ports);
    PortButtons = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QStringLiteral(" COM&%1").arg(i + 1), ports);
        // Button ids run from 0 to 3 while captions and the stored value run from 1 to 4, so
        // load() subtracts one and SaveClick() adds one.
        PortButtons->addButton(b, i);
        portRow->addWidget(b);
    }
    layout->addWidget(ports);

    auto *grid = new QGridLayout;
    // Builds one labelled row and returns its edit. The label's buddy makes the caption's &
    // shortcut move the focus to the field.
    auto field = [&](int row, const char *caption, const QString &hint) {
        auto *edit = new QLineEdit(this);
        edit->setMaxLength(64);
        edit->setToolTip(hint);
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    const QString pause = QStringLiteral("\nCommas will pause dialing for about 1 second");
    InitString = field(0, "&Modem Initialization String", QStringLiteral("Additional control codes to send to the modem during initialization."));
    AreaCode = field(1, "Your &Area Code", QStringLiteral("Helps determine how to make long distance calls."));
    // Replaces the general limit of 64 characters that field() has just set.
    AreaCode->setMaxLength(3);
    DialPrefix = field(2, "Dial &Prefix", QStringLiteral("Numbers to dial before the telephone number") + pause);
    DialSuffix = field(3, "Dial S&uffix", QStringLiteral("Numbers to dial after the telephone number") + pause);
    layout->addLayout(grid);

    auto *lists = new QHBoxLayout;
    LocalPrefixesBtn = new QPushButton(QStringLiteral("&Local Prefixes"), this);
    LocalAreaPrefixesBtn = new QPushButton(QStringLiteral("Local Area Prefixes"), this);
    LocalAreaCodesBtn = new QPushButton(QStringLiteral("Local Area Codes"), this);
    for (QPushButton *b : {LocalPrefixesBtn, LocalAreaPrefixesBtn, LocalAreaCodesBtn})
        lists->addWidget(b);
    layout->addLayout(lists);
    connect(LocalPrefixesBtn, &QPushButton::clicked, this, [this] { EditList(0); });
    connect(LocalAreaPrefixesBtn, &QPushButton::clicked, this, [this] { EditList(1); });
    connect(LocalAreaCodesBtn, &QPushButton::clicked, this, [this] { EditList(2); });

    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // Removes whatever the helper connected from Save to this dialog, so that only SaveClick
    // decides when it closes. This must stay ahead of the connect below, which it would otherwise
    // remove too.
    disconnect(SaveBtn, nullptr, this, nullptr);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmDialerSetup::SaveClick);
    // Runs last because load() writes to the port buttons and all four edits, which must exist by
    // then.
    load();
}

void TfmDialerSetup::load()
{
    const QString s = QString::fromLatin1(DialerSection);
    const int port = m_ini.readInteger(s, dialerKey("Port"), 1);
    // A port outside the four choices picks the nearest one: a stored 7 becomes 4 and checks id 3,
    // a stored 0 becomes 1 and checks id 0. The file keeps its own value until the user saves.
    if (QAbstractButton *b = PortButtons->button(qBound(1, port, 4) - 1))
        b->setChecked(true);
    // The section and key names here must match those in SaveClick, or a saved setting would not
    // come back.
    InitString->setText(m_ini.readString(s, dialerKey("Initialization String"), QString::fromLatin1(DefaultInitString)));
    AreaCode->setText(m_ini.readString(s, dialerKey("Area Code")));
    DialPrefix->setText(m_ini.readString(s, dialerKey("Dial Prefix")));
    DialSuffix->setText(m_ini.readString(s, dialerKey("Dial Suffix")));
}

bool TfmDialerSetup::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        load();
    return QDialog::event(event);
}

void TfmDialerSetup::EditList(int tag)
{
    // The result of exec() is not needed, since the editor writes its list to the file itself and
    // Close only ends it.
    TfmDialPrefix editor(m_ini, tag, this);
    editor.exec();
    // What was typed here and not saved gives way to the file, as on every activation.
    load();
}

void TfmDialerSetup::SaveClick()
{
    const QString s = QString::fromLatin1(DialerSection);
    // checkedId() is -1 when no button is checked; max turns that into 0, so port 1 is stored. The
    // third button, id 2, is stored as 3, and load() turns it back into id 2.
    bool ok = m_ini.writeInteger(s, dialerKey("Port"), std::max(PortButtons->checkedId(), 0) + 1);
    // The write stands before && ok so that it runs even when an earlier one failed; with ok
    // first, one failure would skip the remaining settings. Once false, ok stays false.
    ok = m_ini.writeString(s, dialerKey("Initialization String"), InitString->text()) && ok;
    ok = m_ini.writeString(s, dialerKey("Area Code"), AreaCode->text()) && ok;
    ok = m_ini.writeString(s, dialerKey("Dial Prefix"), DialPrefix->text()) && ok;
    ok = m_ini.writeString(s, dialerKey("Dial Suffix"), DialSuffix->text()) && ok;
    if (!ok) {
        ui::showError(QStringLiteral("The settings could not be saved."), this);
        // The dialog stays open for another try. Settings whose own write succeeded are not rolled
        // back.
        return;
    }
    accept();
}
