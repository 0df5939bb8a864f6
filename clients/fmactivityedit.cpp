/*
 * Edits one ACTIVITY row, new when Tag is 0 and existing otherwise, beside a list of what is
 * already scheduled that day. The constructor only builds the controls; the first show fills the
 * lists and loads the values, and m_shown then lets change signals refresh hints and schedule. The
 * start time lives in m_start, because its control is a button that merely displays it. Saving
 * rounds the duration, checks for conflicts and writes to DSactivitye, and the dialog closes only
 * when all of that succeeds.
 */
#include "clients/fmactivityedit.h"

#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/fmclientlookup.h"
#include "clients/fmtimeget.h"
#include "fieldnames/clientdata.h"
#include "fieldnames/system.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/utils.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/schema/codedvalues.h"

using namespace schema; // the activity code texts

namespace {

// The time button and end time use StartPattern, the button after a pick uses PickedPattern, and
// the schedule rows use ScheduleTimePattern.
const QString StartPattern = QStringLiteral("h:mm AM/PM");
const QString PickedPattern = QStringLiteral("h:mm am/pm");
const QString ScheduleTimePattern = QStringLiteral("h:mmam/pm");
constexpr int ActivityDescriptionsTag = 10;
constexpr int ScheduleNameWidth = 80;

// The formatter takes a date and time, so the time rides on a fixed dummy date; patterns passed
// here must therefore hold no date parts. An invalid time gives an empty text, which is how "no
// start time" is shown.
QString timeText(const QString &pattern, const QTime &time)
{
    return time.isValid() ? os::formatDateTime(pattern, QDateTime(QDate(2000, 1, 1), time)) : QString();
}

// Texts are listed in code order from 0, so a combo box position equals the stored code. loadRow
// and writeRow rely on this when they use currentIndex as the code; sorting or inserting entries
// would change what is saved.
QStringList activityTexts(QString (*text)(int), int count)
{
    QStringList texts;
    for (int code = 0; code < count; ++code)
        texts << text(code);
    return texts;
}

// The buddy makes the "&" letter in the caption move the focus to the control.
QLabel *captionFor(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Nothing is read from the database here, and Tag is not looked at until the first show, so the
// opener can set the dialog up after constructing it.
TfmActivityEdit::TfmActivityEdit(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmActivityEdit"));
    setWindowTitle(QStringLiteral("New Activity"));
    resize(620, 560);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    LabelContactName = new QLabel(this);
    QFont bold = LabelContactName->font();
    bold.setBold(true);
    LabelContactName->setFont(bold);
    ContactBtn = new QPushButton(QStringLiteral("C&ontact"), this);
    ContactBtn->setToolTip(QStringLiteral("Click to change contact name"));
    top->addWidget(LabelContactName, 1);
    top->addWidget(ContactBtn);
    layout->addLayout(top);

    auto *form = new ui::FormPanel(nullptr, 2, this);
    DateEdit = new QDateEdit(form);
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(os::shortDateFormat());
    DateEdit->setDate(os::today());
    TimeEdit = new QPushButton(form);
    TimeEdit->setToolTip(QStringLiteral("Click to choose time and duration"));
    LabelEndTime = new QLabel(form);
    TimelessCheck = new QCheckBox(QStringLiteral("&Timeless"), form);
    TypeList = new QComboBox(form);
    // Only the first three types are offered at first; addSupportType appends the fourth when the
    // opener or the loaded row needs it.
    TypeList->addItems(activityTexts(&ActivityTypeText, 3));
    DescriptionList = new QComboBox(form);
    DescriptionList->setEditable(true);
    // Text typed by the user is saved with the activity but not added to the list; the list itself
    // is maintained through the "..." button.
    DescriptionList->setInsertPolicy(QComboBox::NoInsert);
    DescriptionList->lineEdit()->setMaxLength(64);
    DescriptionBtn = new QToolButton(form);
    DescriptionBtn->setText(QStringLiteral("..."));
    DescriptionBtn->setToolTip(QStringLiteral("Maintain Description List"));
    PriorityList = new QComboBox(form);
    PriorityList->addItems(activityTexts(&PriorityText, 4));
    DurationEdit = new QLineEdit(form);
    DurationEdit->setMaxLength(3);
    DurationEdit->setValidator(new QIntValidator(0, 999, DurationEdit));
    DurationEdit->setMaximumWidth(ui::FormPanel::charsWide(DurationEdit, 5));
    LeadTimeList = new QComboBox(form);
    LeadTimeList->addItems(activityTexts(&LeadTimeText, LeadTimeCount));
    RemindCheck = new QCheckBox(QStringLiteral("&Remind"), form);
    RemindCheck->setChecked(true);
    UserList = new QComboBox(form);
    UserList->setToolTip(QStringLiteral("The User's Account To Add To"));
    UserLabel = captionFor(form, QStringLiteral("Us&er"), UserList);

    form->put(0, 0, captionFor(form, QStringLiteral("&Date"), DateEdit), {DateEdit}, ui::FormCell::aligned(Qt::AlignLeft));
    form->put(0, 1, captionFor(form, QStringLiteral("T&ime"), TimeEdit), {TimeEdit, LabelEndTime}, ui::FormCell::packed());
    form->put(1, 0, nullptr, {TimelessCheck});
    form->put(1, 1, captionFor(form, QStringLiteral("T&ype"), TypeList), {TypeList});
    form->put(2, 0, captionFor(form, QStringLiteral("Descriptio&n"), DescriptionList), {DescriptionList, DescriptionBtn},
              ui::FormCell::spanning(2));
    form->put(3, 0, captionFor(form, QStringLiteral("&Priority"), PriorityList), {PriorityList});
    form->put(3, 1, captionFor(form, QStringLiteral("D&uration"), DurationEdit),
              {DurationEdit, new QLabel(QStringLiteral("minutes"), form)}, ui::FormCell::packed());
    form->put(4, 0, captionFor(form, QStringLiteral("&Lead Time"), LeadTimeList), {LeadTimeList});
    form->put(4, 1, nullptr, {RemindCheck});
    form->put(5, 0, UserLabel, {UserList});
    // The user choice stays hidden unless someone is logged in; fillUsers then fills it and shows
    // it.
    UserLabel->hide();
    UserList->hide();
    layout->addWidget(form);

    ScheduleGrid = new QTableWidget(0, 3, this);
    ScheduleGrid->setObjectName(QStringLiteral("ScheduleGrid"));
    ScheduleGrid->setToolTip(QStringLiteral("Current days scheduled activities"));
    ScheduleGrid->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Time"), QStringLiteral("Contact - Description")});
    ScheduleGrid->verticalHeader()->hide();
    ScheduleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The schedule is there to be read: no row stands out as chosen.
    ScheduleGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ScheduleGrid->setFocusPolicy(Qt::NoFocus);
    // Column widths are worked out by sizeScheduleColumns instead of being stretched or scrolled.
    // The filter sits on the viewport because its width also changes when the vertical scroll bar
    // comes or goes, without the dialog being resized.
    ScheduleGrid->horizontalHeader()->setStretchLastSection(false);
    ScheduleGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScheduleGrid->viewport()->installEventFilter(this);
    layout->addWidget(ScheduleGrid, 1);

    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // Cuts the connection the helper may have made to this dialog, so that a click on Save does
    // not close it before SaveBtnClick has checked and written the row. Cancel keeps what the
    // helper gave it.
    disconnect(SaveBtn, nullptr, this, nullptr);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmActivityEdit::SaveBtnClick);

    connect(ContactBtn, &QPushButton::clicked, this, &TfmActivityEdit::ContactBtnClick);
    connect(TimeEdit, &QPushButton::clicked, this, &TfmActivityEdit::TimeEditClick);
    // Uses clicked rather than toggled, so that setChecked in loadNew and loadRow does not run
    // TimelessClick, which would replace the loaded start time with the next quarter hour.
    connect(TimelessCheck, &QCheckBox::clicked, this, &TfmActivityEdit::TimelessClick);
    connect(DescriptionBtn, &QToolButton::clicked, this, &TfmActivityEdit::DescriptionBtnClick);
    connect(DurationEdit, &QLineEdit::editingFinished, this, &TfmActivityEdit::DurationEditExit);
    // Follows each keystroke as well as setText, so the end time moves while the duration is
    // typed; rounding waits until editing is finished.
    connect(DurationEdit, &QLineEdit::textChanged, this, [this] {
        showEndTime();
    });
    // Setting the date while loading also emits this signal. Until m_shown is set it is ignored,
    // which avoids querying the schedule for a half-loaded activity; showEvent fills it once at
    // the end.
    connect(DateEdit, &QDateEdit::dateChanged, this, [this] {
        if (!m_shown)
            return;
        showEndTime();
        showLeadTimeHint(StartPattern);
        FillSchedule();
    });
    connect(LeadTimeList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown && RemindCheck->isChecked())
            showLeadTimeHint(StartPattern);
    });
    // Filling and preselecting the user list changes the index too, hence the same m_shown guard.
    connect(UserList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            FillSchedule();
    });

    ui::attachPlacement(this, QStringLiteral("ActivityEditWindow"))->activate();
}

TfmActivityEdit::~TfmActivityEdit() = default;

// The count test makes repeated calls harmless: the entry is appended once, as the fourth, at
// position 3.
void TfmActivityEdit::addSupportType()
{
    if (TypeList->count() < 4)
        TypeList->addItem(ActivityTypeText(int(ActivityType::Support)));
}

// Changes the time together with both of its displays; an invalid time blanks the button and the
// end time. The lead time hint is not touched, so callers refresh it themselves where it is
// needed.
void TfmActivityEdit::setStartTime(const QTime &time)
{
    m_start = time;
    TimeEdit->setText(timeText(StartPattern, time));
    showEndTime();
}

int TfmActivityEdit::duration() const
{
    return DurationFromText(DurationEdit->text());
}

// An empty result means that nobody is logged in; the schedule is then not narrowed to a user.
// Otherwise the chosen user wins, and the login stands in when nothing is selected, as when the
// login name is missing from the list.
QString TfmActivityEdit::activityUser() const
{
    if (m_ctx.LoginUser.isEmpty())
        return {};
    const QString chosen = UserList->currentIndex() >= 0 ? UserList->currentText() : QString();
    return TrimRightStr(chosen.isEmpty() ? m_ctx.LoginUser : chosen);
}

// The list on screen and the conflict check both ask for this user, the same one writeRow stores,
// so they judge the day of the person who will get the activity.
QString TfmActivityEdit::scheduleUser() const
{
    return activityUser();
}

// The lists are filled before the values are loaded, because loading selects entries in them.
// m_shown is set after loading, so the signals fired by loading are ignored, and FillSchedule is
// then called once by hand. A later show event changes nothing and keeps what was typed.
void TfmActivityEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    fillDescriptions();
    if (!m_ctx.LoginUser.isEmpty())
        fillUsers();
    showContactName();
    if (Tag == 0)
        loadNew();
    else
        loadRow();
    showLeadTimeHint(ScheduleTimePattern);
    m_shown = true;
    FillSchedule();
    sizeScheduleColumns();
    DateEdit->setFocus();
}

void TfmActivityEdit::fillDescriptions()
{
    ui::WaitCursor wait;
    // Kept because clearing and refilling the list disturbs the edit text.
    const QString typed = DescriptionList->currentText();
    DescriptionList->clear();
    try {
        db::Query q(m_ctx.dbPELK, QStringLiteral("SELECT Description FROM ADESCR ORDER BY Description"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            DescriptionList->addItem(q.field(ADESCR::Description).asString());
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // A combo box that was empty selects the first item added to it. The selection is removed and
    // the typed text put back last, so that reloading does not slip in the first description; this
    // also happens after a failed query.
    DescriptionList->setCurrentIndex(-1);
    DescriptionList->setEditText(typed);
}

void TfmActivityEdit::fillUsers()
{
    UserList->clear();
    try {
        db::Query q(m_ctx.dbSYS, QStringLiteral("SELECT UserLogin FROM SYSTEMA ORDER BY UserLogin"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString login = q.field(SYSTEMA::UserLogin).asString();
            // The Administrator account is left out whatever its letter case, so activities cannot
            // be assigned to it from this list.
            if (login.compare(QStringLiteral("Administrator"), Qt::CaseInsensitive) != 0)
                UserList->addItem(login);
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // MatchFixedString compares without regard to case. If the login is not in the list, the index
    // becomes -1 and activityUser falls back to the login itself.
    UserList->setCurrentIndex(UserList->findText(m_ctx.LoginUser, Qt::MatchFixedString));
    UserLabel->show();
    UserList->show();
}

// A DependentID other than 0 makes the contact a dependent, looked up by both ids; 0 means the
// client. Both queries return a column called SearchName, so one field name reads either. A
// contact that is not found, or a failed query, leaves the caption empty.
void TfmActivityEdit::showContactName()
{
    if (ContactClientID <= 0) {
        LabelContactName->setText(QStringLiteral("unknown client"));
        return;
    }
    QString name;
    try {
        const bool dependent = ContactDependentID != 0;
        db::Query q(m_ctx.dbPELK, dependent ? QStringLiteral("SELECT SearchName FROM DEPEND WHERE ClientID = :ClientID AND DependentID = :DependentID")
                                            : QStringLiteral("SELECT SearchName FROM CLIENT WHERE ClientID = :ClientID"));
        q.setParam(QStringLiteral("ClientID"), ContactClientID);
        if (dependent)
            q.setParam(QStringLiteral("DependentID"), ContactDependentID);
        q.open();
        if (!q.isEmpty())
            name = q.field(CLIENT::SearchName).asString();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    LabelContactName->setText(name);
}

void TfmActivityEdit::loadNew()
{
    const QDateTime next = NextQuarterHour(os::now());
    // Past 23:45 the next quarter hour is tomorrow's first; an activity for today moves with it.
    if (next.date() > os::today() && DateEdit->date() == os::today())
        DateEdit->setDate(next.date());
    TimelessCheck->setChecked(false);
    DurationEdit->setText(QStringLiteral("0"));
    // Date and duration are already set at this point, so the end time is computed from the new
    // values.
    setStartTime(next.time());
    LeadTimeList->setCurrentIndex(0);
    RemindCheck->setChecked(true);
    DescriptionList->setCurrentIndex(-1);
    DescriptionList->setEditText(QString());
    // With three entries, a default type of 3 adds the support type and selects it. A value still
    // outside the list after that, such as -1, selects the first type.
    if (m_defaultType >= TypeList->count())
        addSupportType();
    TypeList->setCurrentIndex(m_defaultType >= 0 && m_defaultType < TypeList->count() ? m_defaultType : 0);
    PriorityList->setCurrentIndex(int(ActivityPriority::Low));
    if (!m_ctx.LoginUser.isEmpty())
        UserList->setCurrentIndex(UserList->findText(m_ctx.LoginUser, Qt::MatchFixedString));
}

// Fills the controls from the current row of the opener's table and remembers its id, date, time
// and duration, which conflictFree later compares with the screen. Without an active, non-empty
// table it returns and leaves the controls as they are.
void TfmActivityEdit::loadRow()
{
    if (!DSactivitye || !DSactivitye->isActive() || DSactivitye->isEmpty())
        return;
    db::DataSet &row = *DSactivitye;
    m_storedId = row.field(ACTIVITY::UniqueID).asLargeInt();
    m_storedDate = row.field(ACTIVITY::ADate).asDate();
    // A null time is kept as an invalid QTime, which stays distinct from midnight, a valid start
    // time.
    m_storedTime = row.field(ACTIVITY::ATime).isNull() ? QTime() : row.field(ACTIVITY::ATime).asTime();
    m_storedDuration = row.field(ACTIVITY::Duration).asInteger();

    DateEdit->setDate(m_storedDate.isValid() ? m_storedDate : os::today());
    // Despite its name, NotUsed1 holds the timeless flag; writeRow stores it and FillSchedule
    // reads it.
    const bool timeless = row.field(ACTIVITY::NotUsed1).asBoolean();
    TimelessCheck->setChecked(timeless);
    DurationEdit->setText(QString::number(m_storedDuration));
    setStartTime(timeless ? QTime() : m_storedTime);
    // Repeats the enabling done in TimelessClick, which does not run when the box is set from
    // code.
    RemindCheck->setEnabled(!timeless);
    TimeEdit->setEnabled(!timeless);
    DurationEdit->setEnabled(!timeless);
    const int lead = row.field(ACTIVITY::LeadTime).asInteger();
    // A stored code outside the list shows as the first entry, instead of leaving nothing
    // selected; type and priority are treated the same way.
    LeadTimeList->setCurrentIndex(lead >= 0 && lead < LeadTimeCount ? lead : 0);
    RemindCheck->setChecked(row.field(ACTIVITY::Remind).asBoolean());
    DescriptionList->setCurrentIndex(-1);
    DescriptionList->setEditText(row.field(ACTIVITY::Description).asString());
    // A support activity keeps its type even where the opener offers no support type.
    const int type = row.field(ACTIVITY::AType).asInteger();
    if (type == int(ActivityType::Support))
        addSupportType();
    TypeList->setCurrentIndex(type >= 0 && type < TypeList->count() ? type : 0);
    const int priority = row.field(ACTIVITY::Priority).asInteger();
    PriorityList->setCurrentIndex(priority >= 0 && priority < PriorityList->count() ? priority : 0);
    if (!m_ctx.LoginUser.isEmpty())
        UserList->setCurrentIndex(UserList->findText(TrimRightStr(row.field(ACTIVITY::UserName).asString()), Qt::MatchFixedString));
}

// The sum wraps at midnight: 11:50 PM plus 30 minutes shows as 12:20 AM, with no sign of the next
// day.
void TfmActivityEdit::showEndTime()
{
    if (!m_start.isValid()) {
        LabelEndTime->clear();
        return;
    }
    LabelEndTime->setText(timeText(StartPattern, m_start.addSecs(duration() * 60)));
}

// The tooltip of the lead time list names the moment the reminder would fall due for the date,
// start and lead time on screen. A timeless activity or an invalid start has no such moment, so
// the tooltip is cleared. The first show passes the compact schedule pattern, later changes the
// one with a blank.
void TfmActivityEdit::showLeadTimeHint(const QString &timePattern)
{
    if (TimelessCheck->isChecked() || !m_start.isValid()) {
        LeadTimeList->setToolTip(QString());
        return;
    }
    const QDateTime moment = ReminderMoment(QDateTime(DateEdit->date(), m_start), LeadTimeList->currentIndex());
    LeadTimeList->setToolTip(moment.isValid() ? os::formatDateTime(QStringLiteral("mmm d,yyyy"), moment) + QStringLiteral(" - ") +
                                                    os::formatDateTime(timePattern, moment)
                                              : QString());
}

// Rebuilds the list from scratch for the date on screen. The left joins keep activities whose
// client or dependent row is missing, and the names come back under C and D prefixes so that both
// sets fit in one row. HasNotes brings only a 0 or 1 instead of the notes text. If reading fails
// midway, the rows already added stay.
void TfmActivityEdit::FillSchedule()
{
    ScheduleGrid->setRowCount(0);
    QString sql = QStringLiteral(
        "SELECT A.AType, A.ADate, A.ATime, A.Duration, A.Description, A.Priority, A.ClientID, A.DependentID, "
        "A.Status, A.NotUsed1, CASE WHEN A.Notes IS NULL OR A.Notes = '' THEN 0 ELSE 1 END AS HasNotes, "
        "C.LastName AS CLastName, C.FirstName AS CFirstName, C.MI AS CMI, C.Company AS CCompany, "
        "D.LastName AS DLastName, D.FirstName AS DFirstName, D.MI AS DMI, D.Company AS DCompany "
        "FROM ACTIVITY A LEFT JOIN CLIENT C ON C.ClientID = A.ClientID "
        "LEFT JOIN DEPEND D ON D.ClientID = A.ClientID AND D.DependentID = A.DependentID "
        "WHERE A.ADate = :ADate");
    const QString user = scheduleUser();
    // The condition and its parameter depend on the same test and have to stay in step, since the
    // parameter exists in the text only when a user is given.
    if (!user.isEmpty())
        sql += QStringLiteral(" AND A.UserName = :UserName");
    sql += QStringLiteral(" ORDER BY A.ADate, A.ATime");
    try {
        db::Query q(m_ctx.dbPELK, sql);
        q.setParam(QStringLiteral("ADate"), DateEdit->date());
        if (!user.isEmpty())
            q.setParam(QStringLiteral("UserName"), user);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const bool dependent = q.field(ACTIVITY::DependentID).asInteger() != 0;
            // The prefix picks the matching set of name columns: "DLastName" for a dependent,
            // "CLastName" when DependentID is 0.
            const QString p = dependent ? QStringLiteral("D") : QStringLiteral("C");
            auto text = [&q, &p](const char *name) { return q.field(p + QString::fromLatin1(name)).asString(); };
            QString contact = FormatDisplayName({text("LastName"), text("FirstName"), text("MI"), text("Company")})
                                  .left(ScheduleNameWidth);
            const QString description = q.field(ACTIVITY::Description).asString();
            // The limit is applied again to the joined text: a name of 30 characters and the 3 of
            // the separator leave 47 for the description.
            if (!description.isEmpty())
                contact = (contact + QStringLiteral(" - ") + description).left(ScheduleNameWidth);

            QString time;
            const QTime start = q.field(ACTIVITY::ATime).isNull() ? QTime() : q.field(ACTIVITY::ATime).asTime();
            const int minutes = q.field(ACTIVITY::Duration).asInteger();
            // The timeless flag is tested first, then the length. A start at 2:00 in the afternoon
            // with 45 minutes gives "2:00pm - 2:45pm"; with 0 minutes just the start is shown.
            if (q.field(ACTIVITY::NotUsed1).asBoolean())
                time = QStringLiteral("Timeless");
            else if (minutes < 1)
                time = timeText(ScheduleTimePattern, start);
            else
                time = timeText(ScheduleTimePattern, start) + QStringLiteral(" - ") +
                       timeText(ScheduleTimePattern, start.addSecs(minutes * 60));

            const int row = ScheduleGrid->rowCount();
            ScheduleGrid->insertRow(row);
            // The text colour tells the activity's status and bold type tells that it has notes;
            // both are set on each cell, so the whole row looks alike.
            const QColor color(ActivityStatusColorName(q.field(ACTIVITY::Status).asInteger()));
            const bool hasNotes = q.field(QStringLiteral("HasNotes")).asInteger() != 0;
            const QStringList cells{ActivityTypeText(q.field(ACTIVITY::AType).asInteger()), time, contact};
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setForeground(color);
                if (hasNotes) {
                    QFont f = ScheduleGrid->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                ScheduleGrid->setItem(row, c, item);
            }
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

// Only reacts to the resize and passes the event on, so the table still handles it itself.
bool TfmActivityEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScheduleGrid->viewport() && event->type() == QEvent::Resize)
        sizeScheduleColumns();
    return QDialog::eventFilter(watched, event);
}

// The shares add up to 100 percent, and integer division rounds down: a width of 501 gives 60, 125
// and 315, so the columns never exceed the viewport, where no horizontal scroll bar would help.
void TfmActivityEdit::sizeScheduleColumns()
{
    const int width = ScheduleGrid->viewport()->width();
    ScheduleGrid->setColumnWidth(0, width * 12 / 100);
    ScheduleGrid->setColumnWidth(1, width * 25 / 100);
    ScheduleGrid->setColumnWidth(2, width * 63 / 100);
}

// Going timeless drops the start time and the reminder, which needs a time to count from.
// Unticking does not bring the former values back: the time becomes the next quarter hour from
// now, and Remind is enabled but stays unticked.
void TfmActivityEdit::TimelessClick()
{
    const bool timeless = TimelessCheck->isChecked();
    if (timeless)
        RemindCheck->setChecked(false);
    RemindCheck->setEnabled(!timeless);
    TimeEdit->setEnabled(!timeless);
    DurationEdit->setEnabled(!timeless);
    setStartTime(timeless ? QTime() : NextQuarterHour(os::now()).time());
    showLeadTimeHint(StartPattern);
}

// Writes the text back only if rounding changed it, so the field does not signal a change without
// need.
void TfmActivityEdit::DurationEditExit()
{
    const int rounded = RoundDurationDown(duration());
    if (DurationEdit->text() != QString::number(rounded))
        DurationEdit->setText(QString::number(rounded));
}

void TfmActivityEdit::TimeEditClick()
{
    TfmTimeGet picker(m_ctx, this);
    picker.PickDate = DateEdit->date();
    picker.PickTime = m_start;
    picker.PickDuration = duration();
    if (picker.exec() != QDialog::Accepted)
        return;
    // m_start and the button are set directly, because setStartTime would use StartPattern instead
    // of PickedPattern. Nothing is taken over from a cancelled picker.
    m_start = picker.PickTime;
    TimeEdit->setText(timeText(PickedPattern, m_start));
    DurationEdit->setText(QString::number(picker.PickDuration));
    // Needed even though a new duration text already updates the end time: if only the start was
    // changed, the duration field emits no signal.
    showEndTime();
    showLeadTimeHint(StartPattern);
}

// Both ids are taken over together, as a DependentID has meaning only with its client. The row
// itself is not touched until Save.
void TfmActivityEdit::ContactBtnClick()
{
    TfmClientLookup lookup(m_ctx, this);
    lookup.EditSearch->setText(LabelContactName->text());
    if (lookup.exec() != QDialog::Accepted)
        return;
    ContactClientID = lookup.ClientID;
    ContactDependentID = lookup.DependentID;
    showContactName();
}

void TfmActivityEdit::DescriptionBtnClick()
{
    TfmLookupEditFromBtn editor(m_ctx, this);
    editor.setTag(ActivityDescriptionsTag);
    const bool ok = editor.exec() == QDialog::Accepted;
    // Checked apart from the dialog's result, because entries may have changed even if the editor
    // was cancelled. The typed description is replaced only by a non-empty selection that was
    // accepted.
    if (editor.ItemsChanged)
        fillDescriptions();
    if (ok && !editor.SelectedItem().isEmpty())
        DescriptionList->setEditText(editor.SelectedItem());
}

// Returns false after warning the user. An activity without a start time cannot collide and passes
// at once. Database errors are not caught here; SaveBtnClick deals with them.
bool TfmActivityEdit::conflictFree()
{
    const bool timeless = TimelessCheck->isChecked();
    if (timeless || !m_start.isValid())
        return true;
    // Without this, an activity that already overlaps another could not have its description or
    // priority changed.
    if (Tag == 1 && DateEdit->date() == m_storedDate && duration() == m_storedDuration && m_start == m_storedTime)
        return true; // only what does not move the activity changed
    const QList<ScheduledActivity> day = ScheduledActivitiesOn(m_ctx.dbPELK, DateEdit->date(), scheduleUser());
    // An edited row is left out by its stored id, so it does not conflict with itself; -1 stands
    // for a new activity, which has no stored row yet.
    if (!ActivityConflicts(QDateTime(DateEdit->date(), m_start), duration(), day, Tag == 1 ? m_storedId : -1))
        return true;
    ui::showWarning(QStringLiteral("An event is already scheduled at this date and time"), this);
    return false;
}

// Writes the controls to the opener's table, inserting for Tag 0 and editing the current row
// otherwise. That row must still be the one loadRow read, as it is not looked up again. The result
// tells SaveBtnClick whether the dialog may close.
bool TfmActivityEdit::writeRow()
{
    if (!DSactivitye) {
        ui::showError(QStringLiteral("No activity table to write to"), this);
        return false;
    }
    db::DataSet &row = *DSactivitye;
    try {
        if (Tag == 0)
            row.insert();
        else
            row.edit();
        const bool timeless = TimelessCheck->isChecked();
        row.field(ACTIVITY::ADate).setDate(DateEdit->date());
        if (timeless)
            row.field(ACTIVITY::ATime).clear();
        else
            row.field(ACTIVITY::ATime).setTime(m_start);
        row.field(ACTIVITY::NotUsed1).setBoolean(timeless);
        row.field(ACTIVITY::ClientID).setInteger(ContactClientID);
        row.field(ACTIVITY::DependentID).setInteger(ContactDependentID);
        row.field(ACTIVITY::GroupID).setInteger(ContactGroupID);
        // A combo box without a selection reports -1; max turns that into code 0, here and for
        // lead time and priority.
        row.field(ACTIVITY::AType).setInteger(std::max(TypeList->currentIndex(), 0));
        row.field(ACTIVITY::Description).setString(DescriptionList->currentText());
        row.field(ACTIVITY::Duration).setInteger(duration());
        row.field(ACTIVITY::LeadTime).setInteger(std::max(LeadTimeList->currentIndex(), 0));
        row.field(ACTIVITY::Priority).setInteger(std::max(PriorityList->currentIndex(), 0));
        const bool remind = RemindCheck->isChecked();
        row.field(ACTIVITY::Remind).setBoolean(remind);
        // Only a new activity gets a status; editing leaves the stored one as it is.
        if (Tag == 0)
            row.field(ACTIVITY::Status).setInteger(int(ActivityStatus::Incomplete));
        row.field(ACTIVITY::LastChanged).setDateTime(os::now());
        // The reminder moment is worked out anew at each save, so it follows changes of date,
        // start or lead time. With no reminder, a timeless activity or no start, the zero date and
        // midnight are stored instead of nulls.
        const QDateTime moment = remind && !timeless && m_start.isValid() ? ReminderMoment(QDateTime(DateEdit->date(), m_start), LeadTimeList->currentIndex())
                                        : QDateTime();
        row.field(ACTIVITY::RemindDate).setDate(moment.isValid() ? moment.date() : ZeroReminderDate());
        row.field(ACTIVITY::RemindTime).setTime(moment.isValid() ? moment.time() : QTime(0, 0));
        row.field(ACTIVITY::UserName).setString(activityUser());
        row.post();
        return true;
    } catch (const std::exception &e) {
        // Nothing half-written stays in the opener's table; what was typed stays on screen.
        if (row.isEditing()) {
            // A failure of cancel itself is swallowed, so that the user sees the error that
            // stopped the save and the function still returns false.
            try {
                row.cancel();
            } catch (const std::exception &) {
            }
        }
        ui::showError(FailureText(e), this);
        return false;
    }
}

// Rounding comes first, so that the conflict check and the stored row use the same duration even
// if the field has not finished editing. A conflict or a failed check keeps the dialog open with
// its contents. writeRow reports its own errors and therefore stands outside the try block.
void TfmActivityEdit::SaveBtnClick()
{
    DurationEditExit();
    ui::WaitCursor wait;
    try {
        if (!conflictFree())
            return;
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return;
    }
    if (writeRow())
        accept();
}
