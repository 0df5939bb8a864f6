#include "shell/stylelistdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/fmmain.h"
#include "shell/settingsfile.h"

namespace {

const QString kCurrentStyle = QStringLiteral("CurrentStyle");

// The grid's model: computed columns show a value but are never edited.
class ComputedColumnsModel : public db::DataSetModel
{
public:
    ComputedColumnsModel(db::DataSet *ds, QSet<int> computed, QObject *parent)
        : db::DataSetModel(ds, parent), m_computed(std::move(computed))
    {
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = db::DataSetModel::flags(index);
        if (m_computed.contains(index.column()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    QSet<int> m_computed;
};

} // namespace

StyleListDialog::StyleListDialog(QWidget *parent, db::Database *systemDb, config::IniFile *userIni, Setup setup)
    : QDialog(parent), m_setup(std::move(setup)), m_ini(SettingsFile(userIni))
{
    setWindowTitle(m_setup.caption);

    SelectedPanel = new QLabel(QStringLiteral("Style Not Selected"), this);
    SelectedPanel->setFrameShape(QFrame::Panel);
    SelectedPanel->setFrameShadow(QFrame::Sunken);
    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Navigator = new ui::DBNavigator(this);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(OKBtn, &QPushButton::clicked, this, &StyleListDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &StyleListDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addSpacing(10);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SelectedPanel);
    layout->addWidget(Grid, 1);
    layout->addWidget(Navigator, 0, Qt::AlignLeft);
    layout->addLayout(buttons);
    resize(640, 400);

    openTable(systemDb);

    if (fmMain) {
        m_storage = fmMain->attachFormStorage(this, m_setup.placement);
        m_storage->activate();
    }
}

StyleListDialog::~StyleListDialog()
{
    // The grid lets go of the table before the table closes.
    Grid->setModel(nullptr);
    delete StyleModel;
    StyleModel = nullptr;
    delete StyleTable;
    StyleTable = nullptr;
}

void StyleListDialog::openTable(db::Database *systemDb)
{
    if (!systemDb)
        systemDb = db::Database::byName(QStringLiteral("dbSYS"));
    if (!systemDb) {
        ui::showError(QStringLiteral("The System database is not open."), this);
        return;
    }
    StyleTable = new db::Table(*systemDb, m_setup.table);
    StyleModel = new ComputedColumnsModel(StyleTable, m_setup.computedColumns, this);
    try {
        StyleTable->setIndexName(QStringLiteral("idxPrimaryKey"));
        // A style is chosen and stored by its name: a row without one could never be chosen.
        StyleTable->beforePost = [key = m_setup.keyField](db::DataSet &ds) {
            if (ds.field(key).asString().trimmed().isEmpty())
                throw db::Error(QStringLiteral("Field '%1' must have a value").arg(key));
        };
        StyleTable->open();
        StyleModel->setColumns(m_setup.columns);
        StyleModel->attachView(Grid);
        connect(StyleModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
        Navigator->setDataSet(StyleTable);
        if (StyleTable->findKey({StoredStyle()}))
            SelectedPanel->setText(m_setup.selectedText(*StyleTable));
    } catch (const db::Error &e) {
        // The dialog still opens, empty.
        ui::showError(e.message(), this);
        StyleTable->close();
        StyleModel->attachView(Grid);
        Navigator->setDataSet(StyleTable);
    }
}

QString StyleListDialog::StoredStyle() const
{
    return m_ini ? m_ini->readString(m_setup.section, kCurrentStyle, m_setup.defaultStyle) : m_setup.defaultStyle;
}

void StyleListDialog::OKBtnClick()
{
    QString style;
    bool haveStyle = false;
    if (StyleTable && StyleTable->isActive()) {
        try {
            // A new row nothing was typed into is dropped, as the grid drops it when it is left.
            if (StyleTable->state() == db::DataSet::State::Insert && !StyleTable->isModified())
                StyleTable->cancel();
            StyleTable->checkBrowseMode();
            if (!StyleTable->isEmpty()) {
                style = StyleTable->field(m_setup.keyField).asString();
                haveStyle = true;
            }
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
            return;
        }
    }
    if (haveStyle && m_ini && !m_ini->writeString(m_setup.section, kCurrentStyle, style)) {
        ReportSettingsNotSaved(*m_ini, this);
        return;
    }
    accept();
}

void StyleListDialog::reject()
{
    if (StyleTable && StyleTable->isEditing()) {
        try {
            StyleTable->cancel();
        } catch (const db::Error &) {
        }
    }
    QDialog::reject();
}
