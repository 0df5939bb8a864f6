/*
 * Edits the field mapping of one import schema as lines of the form target=import field. The
 * constructor fills three lists: the targets for the import kind, the column names in the schema
 * file, and the lines already in the .MAP file next to it. Add joins the current entries of the
 * first two into a new line of the third, which Edit and Remove change in memory. The file changes
 * only when Save writes all lines; closing drops unsaved ones without asking.
 */
#include "correspondence/fmmapedit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace {

// A list under its caption, in one panel of the splitter.
QListWidget *captionedList(QSplitter *splitter, const QString &caption)
{
    // Panels are added left to right, and their order is the index used later for the splitter
    // sizes. The buddy makes the caption's shortcut key focus the list.
    auto *panel = new QWidget(splitter);
    auto *list = new QListWidget(panel);
    auto *label = new QLabel(caption, panel);
    label->setBuddy(list);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(list);
    splitter->addWidget(panel);
    return list;
}

} // namespace

TfmMapEdit::TfmMapEdit(AppContext &ctx, const QString &schemaPath, ImportKind kind, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmMapEdit"));
    setWindowTitle(QStringLiteral("Mapping Table Editor"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    TargetList = captionedList(Splitter, kind == ImportKind::Clients ? QStringLiteral("Cl&ient Fields")
                                                                      : QStringLiteral("&Mass Mailing Fields"));
    ImportFieldList = captionedList(Splitter, QStringLiteral("&Import Fields"));
    MapList = captionedList(Splitter, QStringLiteral("&Field Maps"));
    TargetList->addItems(ImportTargets(kind));

    // The import fields are the names of the schema's columns, read as the editor lists them (a
    // field line with parts missing still shows its name).
    const QString section = ImportBaseName(schemaPath);
    const config::IniFile ini(schemaPath);
    // Keys run Field1, Field2 and so on, and the first gap ends the reading: with Field1, Field2
    // and Field4, the last is not listed.
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("Field%1").arg(n);
        if (!ini.valueExists(section, key))
            break;
        // A value such as "City, Char, 30" gives "City"; one without a comma is taken whole.
        ImportFieldList->addItem(ini.readString(section, key).section(QLatin1Char(','), 0, 0).trimmed());
    }
    m_mappingPath = FileBeside(QFileInfo(schemaPath).absolutePath(), section + QStringLiteral(".MAP"));
    if (QFileInfo::exists(m_mappingPath)) {
        try {
            // The CR LF pair comes first in the pattern so that it counts as one break. Blank
            // lines are dropped, other lines keep their spaces.
            for (const QString &line : ReadImportText(m_mappingPath).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                if (!line.trimmed().isEmpty())
                    MapList->addItem(line);
        } catch (const ImportError &e) {
            ui::showError(e.message(), this);
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {"&Add", "&Remove", "&Edit", "&Save", "Close"},
                                                           .firstIsDefault = false});
    AddBtn = buttons.at(0);
    RemoveBtn = buttons.at(1);
    EditBtn = buttons.at(2);
    SaveBtn = buttons.at(3);
    CloseBtn = buttons.at(4);
    RemoveBtn->setToolTip(QStringLiteral("Remove Selected Field Mapping"));
    EditBtn->setToolTip(QStringLiteral("Change Select Field Mapping"));
    SaveBtn->setToolTip(QStringLiteral("Update/Create Mapping File (.MAP)"));
    connect(AddBtn, &QPushButton::clicked, this, &TfmMapEdit::AddBtnClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TfmMapEdit::RemoveBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmMapEdit::EditBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmMapEdit::SaveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(MapList, &QListWidget::itemDoubleClicked, this, &TfmMapEdit::EditBtnClick);

    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 24);
    // Without storage, finished is not connected, so keepPanelSizes() can use m_storage without a
    // test.
    if ((m_storage = ui::attachPlacement(this, QStringLiteral("ImportMappingEditWindow")))) {
        m_storage->activate();
        const int first = m_storage->readInteger(QStringLiteral("TargetPanelWidth"), 0);
        const int second = m_storage->readInteger(QStringLiteral("ImportPanelWidth"), 0);
        // The third panel gets what is left, at least 1: at width 800, stored 300 and 200 leave
        // 300; at width 400 they would leave -100, so 1 is used.
        if (first > 0 && second > 0)
            Splitter->setSizes({first, second, std::max(1, width() - first - second)});
        connect(this, &QDialog::finished, this, &TfmMapEdit::keepPanelSizes);
    }
}

void TfmMapEdit::keepPanelSizes()
{
    const QList<int> sizes = Splitter->sizes();
    m_storage->writeInteger(QStringLiteral("TargetPanelWidth"), sizes.value(0));
    m_storage->writeInteger(QStringLiteral("ImportPanelWidth"), sizes.value(1));
}

QStringList TfmMapEdit::mapLines() const
{
    QStringList lines;
    for (int i = 0; i < MapList->count(); ++i)
        lines << MapList->item(i)->text();
    return lines;
}

void TfmMapEdit::AddBtnClick()
{
    if (!TargetList->currentItem() || !ImportFieldList->currentItem())
        return;
    MapList->addItem(TargetList->currentItem()->text() + QLatin1Char('=') + ImportFieldList->currentItem()->text());
    // The new line becomes current, so Edit and Remove act on it next.
    MapList->setCurrentRow(MapList->count() - 1);
}

void TfmMapEdit::RemoveBtnClick()
{
    // Deleting an item also takes it out of its list; with nothing current the pointer is null and
    // nothing happens.
    delete MapList->currentItem();
}

void TfmMapEdit::EditBtnClick()
{
    QListWidgetItem *item = MapList->currentItem();
    if (!item)
        return;
    QString line = item->text();
    if (ui::inputQuery(QStringLiteral("Edit Mapping"), QString(), line, this))
        item->setText(line);
}

// Tells whether the file was written. The window stays open either way, so after an error the
// lines can be saved again.
bool TfmMapEdit::SaveBtnClick()
{
    try {
        WriteImportMapping(m_mappingPath, mapLines());
        return true;
    } catch (const ImportError &e) {
        ui::showError(e.message(), this);
        return false;
    }
}
