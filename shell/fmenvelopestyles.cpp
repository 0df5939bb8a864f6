#include "shell/fmenvelopestyles.h"

#include "platform/db/table.h"

namespace {

StyleListDialog::Setup envelopeSetup()
{
    using Column = db::DataSetModel::Column;
    StyleListDialog::Setup s;
    s.caption = QStringLiteral("Envelope Styles");
    s.table = QStringLiteral("ENVELOPE");
    s.keyField = QStringLiteral("Name");
    s.section = QStringLiteral("Envelopes");
    s.defaultStyle = QStringLiteral("Monarch");
    s.placement = QStringLiteral("EnvelopeStylesWindow");
    s.selectedText = [](db::Table &t) {
        return QStringLiteral("Currently Selected Style") + QLatin1Char(' ') + t.field(QStringLiteral("Name")).asString();
    };
    s.columns = {
        Column{QStringLiteral("Name"), QStringLiteral("Name")},
        Column{QStringLiteral("Width"), QStringLiteral("Width")},
        Column{QStringLiteral("Height"), QStringLiteral("Height")},
        Column{QStringLiteral("DeliveryFromLeft"), QStringLiteral("Delivery From Left")},
        Column{QStringLiteral("DeliveryFromTop"), QStringLiteral("Delivery From Top")},
        Column{QStringLiteral("ReturnFromLeft"), QStringLiteral("Return From Left")},
        Column{QStringLiteral("ReturnFromTop"), QStringLiteral("Return From Top")},
    };
    return s;
}

} // namespace

TfmEnvelopestyles::TfmEnvelopestyles(QWidget *parent, db::Database *systemDb, config::IniFile *userIni)
    : StyleListDialog(parent, systemDb, userIni, envelopeSetup())
{
    DBenvstyle = StyleTable;
}
