/*
 * Supplies the envelope-specific settings for StyleListDialog, which does the work of the dialog.
 * The setup names the table, its key field, the settings section, the default style and the grid
 * columns, and is complete before the base constructor receives it.
 */
#include "shell/fmenvelopestyles.h"

#include "fieldnames/system.h"
#include "platform/db/table.h"

namespace {

StyleListDialog::Setup envelopeSetup()
{
    using Column = db::DataSetModel::Column;
    StyleListDialog::Setup s;
    s.caption = QStringLiteral("Envelope Styles");
    s.table = QStringLiteral("ENVELOPE");
    s.keyField = ENVELOPE::Name;
    s.section = QStringLiteral("Envelopes");
    s.defaultStyle = QStringLiteral("Monarch");
    s.placement = QStringLiteral("EnvelopeStylesWindow");
    // Reads the name from the table's current row at each call, giving for example "Currently
    // Selected Style Monarch".
    s.selectedText = [](db::Table &t) {
        return QStringLiteral("Currently Selected Style") + QLatin1Char(' ') + t.field(ENVELOPE::Name).asString();
    };
    s.columns = {
        Column{ENVELOPE::Name, QStringLiteral("Name")},
        Column{ENVELOPE::Width, QStringLiteral("Width")},
        Column{ENVELOPE::Height, QStringLiteral("Height")},
        Column{ENVELOPE::DeliveryFromLeft, QStringLiteral("Delivery From Left")},
        Column{ENVELOPE::DeliveryFromTop, QStringLiteral("Delivery From Top")},
        Column{ENVELOPE::ReturnFromLeft, QStringLiteral("Return From Left")},
        Column{ENVELOPE::ReturnFromTop, QStringLiteral("Return From Top")},
    };
    return s;
}

} // namespace

TfmEnvelopestyles::TfmEnvelopestyles(QWidget *parent, db::Database *systemDb, config::IniFile *userIni)
    : StyleListDialog(parent, systemDb, userIni, envelopeSetup())
{
    // A second name for the base's table, not another table; it can be copied only once the base
    // constructor has run.
    DBenvstyle = StyleTable;
}
