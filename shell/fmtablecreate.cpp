#include "shell/fmtablecreate.h"

#include <optional>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/waitcursor.h"
#include "shell/admincontrols.h"
#include "shell/core/fmprogress.h"
#include "shell/schema/catalogue.h"

namespace {

const QString kClientIdTable = QStringLiteral("CLIENTID");

// The counter row is checked and written under the write lock, so that two users running the tool
// at once cannot both see an empty table and give it two rows.
void seedClientIdRow(db::Database &db)
{
    db::Transaction tx(db);
    const QVariant rows = db.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "CLIENTID")"));
    if (rows.toLongLong() == 0)
        db.execute(schema::clientIdSeedSql());
    tx.commit();
}

} // namespace

QStringList CreateClientDataTables(db::Database &dbPELK, const std::function<void(int gauge)> &gauge)
{
    QStringList created;
    int position = 0;
    for (const QStringList &group : schema::createTablesGroups()) {
        for (const QString &name : group) {
            const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, name);
            if (!def)
                throw db::Error(QStringLiteral("The table %1 is not known").arg(name));
            if (dbPELK.createTable(*def))
                created << def->name;
            if (def->name == kClientIdTable)
                seedClientIdRow(dbPELK);
        }
        // The gauge stops at 100 however many groups there are.
        if (position < 100)
            position += 10;
        if (gauge)
            gauge(position);
    }
    return created;
}

TfmTableCreate::TfmTableCreate(db::Database &dbPELK, config::IniFile *userIni, QWidget *parent)
    : QDialog(parent), m_dbPELK(dbPELK), m_userIni(userIni)
{
    setWindowTitle(QStringLiteral("Create Tables"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("NOTE! Existing tables will not be overwritten."), this));

    DatabaseRadioGroup = new QGroupBox(QStringLiteral("Select Database"), this);
    auto *radios = new QVBoxLayout(DatabaseRadioGroup);
    ClientDataButton = new QRadioButton(QStringLiteral("C&lient Data"), DatabaseRadioGroup);
    MassMailButton = new QRadioButton(QStringLiteral("Mass Mailing"), DatabaseRadioGroup);
    radios->addWidget(ClientDataButton);
    radios->addWidget(MassMailButton);
    auto *group = new QButtonGroup(this);
    group->addButton(ClientDataButton, ClientData);
    group->addButton(MassMailButton, MassMailing);
    ClientDataButton->setChecked(true);
    layout->addWidget(DatabaseRadioGroup);

    layout->addWidget(new QLabel(QStringLiteral("Folder location for tables"), this));
    dbPath = new QLineEdit(this);
    dbPath->setReadOnly(true);
    layout->addWidget(dbPath);

    std::tie(OKBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("Cr&eate"), QStringLiteral("Close"));
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            showPath();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TfmTableCreate::OKBtnClick);
    setMinimumWidth(420);
}

TfmTableCreate::~TfmTableCreate() = default;

int TfmTableCreate::itemIndex() const
{
    return MassMailButton->isChecked() ? MassMailing : ClientData;
}

void TfmTableCreate::setItemIndex(int index)
{
    (index == MassMailing ? MassMailButton : ClientDataButton)->setChecked(true);
}

void TfmTableCreate::showPath()
{
    // Read when the choice is made, so that a configuration changed meanwhile shows as it is now.
    const QString key = itemIndex() == MassMailing ? QStringLiteral("MassMail") : QStringLiteral("Data");
    // Shown where the file is on this system, not as the configuration spells it ("C:\\...").
    const QString stored = m_userIni ? m_userIni->readString(QStringLiteral("Databases"), key) : QString();
    dbPath->setText(QDir::toNativeSeparators(os::toLocalPath(stored.trimmed())));
}

void TfmTableCreate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::centreOnScreen(this);
    showPath();
    (itemIndex() == MassMailing ? MassMailButton : ClientDataButton)->setFocus();
}

void TfmTableCreate::OKBtnClick()
{
    m_created.clear();
    StatusBar->clearMessage();
    {
        // The window and the hourglass go in every case, also when a statement fails.
        TfmProgress progress(this);
        progress.start(QStringLiteral("Creating Tables"));
        ui::WaitCursor hourglass;
        // The mass-mailing database holds one table per mailing list; the mailing-list window
        // makes them as they are needed, so there is nothing to create here.
        if (itemIndex() != ClientData) {
            progress.setPosition(100);
            StatusBar->showMessage(QStringLiteral("No tables created: each mailing list makes its own table"));
            return;
        }
        try {
            m_created = CreateClientDataTables(m_dbPELK, [&progress](int position) {
                progress.setPosition(position);
                QApplication::processEvents();
            });
        } catch (const db::Error &e) {
            progress.close();
            StatusBar->showMessage(QStringLiteral("Table creation stopped by an error; Create again to go on"));
            ui::showError(e.message(), this);
            return;
        }
    }
    StatusBar->showMessage(m_created.isEmpty()
                               ? QStringLiteral("No tables created: the database has every table already")
                               : CountText(m_created.size(), "table", "tables") + QStringLiteral(" created"));
}
