/*
 * Adds a remembered choice to a table editor: opening looks up the row whose key is stored in the
 * configuration file, and OK writes the key of the current row back. The panel text is set once,
 * on opening. Without a configuration file the default style is used and nothing is stored.
 */
#include "shell/stylelistdialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
#include "shell/settingsfile.h"

namespace {

const QString kCurrentStyle = QStringLiteral("CurrentStyle");

} // namespace

StyleListDialog::StyleListDialog(QWidget *parent, db::Database *systemDb, config::IniFile *userIni, Setup setup)
    : ui::TableEditorDialog(systemDb,
                            [&setup] {
                                // Copies only the base part of `setup`. The base class is
                                // initialised before the members, so `setup` is still whole here
                                // and is moved into m_style afterwards. Foot, size and beforePost
                                // replace whatever the caller put there.
                                ui::TableEditorDialog::Setup editor = setup;
                                editor.foot = Foot::OkCancel;
                                editor.size = {640, 400};
                                // A style is chosen and stored by its name: a row without one
                                // could never be chosen.
                                editor.beforePost = [key = setup.keyField](db::DataSet &ds) {
                                    // Blanks count as empty, so a name of three spaces is refused
                                    // too.
                                    if (ds.field(key).asString().trimmed().isEmpty())
                                        throw db::Error(QStringLiteral("Field '%1' must have a value").arg(key));
                                };
                                return editor;
                            }(),
                            parent),
      m_style(std::move(setup)), m_ini(userIni)
{
    StyleTable = Table;
    StyleModel = Model;
    SelectedPanel = new QLabel(QStringLiteral("Style Not Selected"), this);
    SelectedPanel->setFrameShape(QFrame::Panel);
    SelectedPanel->setFrameShadow(QFrame::Sunken);
    head()->addWidget(SelectedPanel);

    if (!Table) {
        ui::showError(QStringLiteral("The System database is not open."), this);
        return;
    }
    try {
        // findKey leaves the table on the row it finds, and selectedText reads that row. If the
        // stored style is no longer in the table, the panel keeps "Style Not Selected".
        if (isOpen() && Table->findKey({StoredStyle()}))
            SelectedPanel->setText(m_style.selectedText(*Table));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

QString StyleListDialog::StoredStyle() const
{
    return m_ini ? m_ini->readString(m_style.section, kCurrentStyle, m_style.defaultStyle) : m_style.defaultStyle;
}

bool StyleListDialog::acceptRow()
{
    // With no open table, no row or no configuration file there is nothing to store, so OK is let
    // through without a message.
    if (!isOpen() || Table->isEmpty() || !m_ini)
        return true;
    if (!m_ini->writeString(m_style.section, kCurrentStyle, Table->field(m_style.keyField).asString())) {
        ReportSettingsNotSaved(*m_ini, this);
        return false;
    }
    return true;
}
