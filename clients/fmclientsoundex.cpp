#include "clients/fmclientsoundex.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/personsearch.h"
#include "shell/core/appcontext.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/waitcursor.h"

namespace {

constexpr int PersonRole = Qt::UserRole;
constexpr int SearchValueWidth = 40;

} // namespace

TfmClientSoundex::TfmClientSoundex(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_db(ctx.dbPELK)
{
    setWindowTitle(QStringLiteral("Phonetic Search"));
    resize(420, 380);
    auto *layout = new QVBoxLayout(this);

    auto *searchRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Search Value"), this);
    EditSearch = new QLineEdit(this);
    EditSearch->setMaxLength(SearchValueWidth);
    EditSearch->setToolTip(QStringLiteral("Enter the value to search, then press the Tab Key"));
    label->setBuddy(EditSearch);
    ShowBtn = new QToolButton(this);
    ShowBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ShowBtn->setToolTip(QStringLiteral("Display Matching Names"));
    searchRow->addWidget(label);
    searchRow->addWidget(EditSearch, 1);
    searchRow->addWidget(ShowBtn);
    layout->addLayout(searchRow);

    auto *by = new QGroupBox(QStringLiteral("Search &By"), this);
    auto *byLayout = new QHBoxLayout(by);
    ByName = new QRadioButton(QStringLiteral("&Name"), by);
    ByCompany = new QRadioButton(QStringLiteral("C&ompany"), by);
    ByName->setChecked(true);
    byLayout->addWidget(ByName);
    byLayout->addWidget(ByCompany);
    layout->addWidget(by);

    ResultList = new QListWidget(this);
    ResultList->setEnabled(false);
    layout->addWidget(ResultList, 1);

    const auto buttons = ui::addFootButtons(this, layout,
                                            {.captions = {QStringLiteral("&Go To"), QStringLiteral("&Cancel")},
                                             .leading = {QStringLiteral("&Help")}});
    HelpBtn = buttons.at(0);
    GoToBtn = buttons.at(1);
    CancelBtn = buttons.at(2);
    // "Go To" is the one button Enter presses, and only once there is a result to go to; no
    // other button takes Enter over by having had the focus.
    for (QPushButton *b : buttons)
        b->setAutoDefault(false);
    GoToBtn->setEnabled(false);
    // Tab from the value reaches the show button first.
    setTabOrder(EditSearch, ShowBtn);

    connect(ShowBtn, &QToolButton::clicked, this, [this] { ShowBtnClick(); });
    EditSearch->installEventFilter(this);
    // As the hint says: a value typed and left with the Tab key is searched at once. A value
    // already searched is not searched again when the focus moves on (to the results, to "Go To"),
    // which would lose the result chosen.
    connect(EditSearch, &QLineEdit::editingFinished, this, [this] {
        if (EditSearch->isModified())
            ShowBtnClick();
    });
    connect(GoToBtn, &QPushButton::clicked, this, [this] { goTo(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(ResultList, &QListWidget::itemDoubleClicked, this, [this] { goTo(); });
}

void TfmClientSoundex::ShowBtnClick()
{
    EditSearch->setModified(false);
    ResultList->clear();
    {
        ui::WaitCursor hourglass;
        const SoundexSearchBy by = ByCompany->isChecked() ? SoundexSearchBy::Company : SoundexSearchBy::Name;
        for (const SoundexMatch &m : SoundexSearch(m_db, EditSearch->text(), by)) {
            auto *item = new QListWidgetItem(m.text, ResultList);
            item->setData(PersonRole, QVariantList{m.person.ClientID, m.person.DependentID});
        }
    }
    const bool found = ResultList->count() > 0;
    ResultList->setEnabled(found);
    GoToBtn->setEnabled(found);
    if (found) {
        ResultList->setCurrentRow(0);
        ResultList->setFocus();
    }
}

bool TfmClientSoundex::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the value searches, and goes no further: the dialog would take it for its
    // default button.
    if (watched == EditSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmClientSoundex::goTo()
{
    QListWidgetItem *item = ResultList->currentItem();
    if (!item)
        return;
    const QVariantList key = item->data(PersonRole).toList();
    ClientID = key.value(0).toInt();
    DependentID = key.value(1).toInt();
    accept();
}
