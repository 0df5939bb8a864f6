#include "shell/fmlabelstyles.h"

#include "platform/db/table.h"
#include "shell/printstyles.h"

namespace {

StyleListDialog::Setup labelSetup()
{
    using Column = db::DataSetModel::Column;
    StyleListDialog::Setup s;
    s.caption = QStringLiteral("Label Styles");
    s.table = QStringLiteral("LABELS");
    s.keyField = QStringLiteral("PartNumber");
    s.section = QStringLiteral("Labels");
    s.defaultStyle = QStringLiteral("4013");
    s.placement = QStringLiteral("LabelStylesWindow");
    s.selectedText = [](db::Table &t) {
        return QStringLiteral("Currently Selected Style:") + QLatin1Char(' ') + t.field(QStringLiteral("PartNumber")).asString()
               + QStringLiteral(" - ") + t.field(QStringLiteral("VendorName")).asString();
    };
    auto feedType = [](const QVariant &labelType) {
        return labelType.isNull() ? QString() : LabelTypeText(labelType.toInt());
    };
    s.columns = {
        Column{QStringLiteral("PartNumber"), QString()},
        Column{QStringLiteral("VendorName"), QString()},
        Column{QStringLiteral("LabelType"), QStringLiteral("Label Type"), feedType},
        Column{QStringLiteral("LabelType"), QString()},
        Column{QStringLiteral("LabelHeight"), QString()},
        Column{QStringLiteral("LabelWidth"), QString()},
        Column{QStringLiteral("NumberAcross"), QString()},
        Column{QStringLiteral("NumberDown"), QString()},
        Column{QStringLiteral("TopMargin"), QString()},
        Column{QStringLiteral("SideMargins"), QString()},
        Column{QStringLiteral("CarrierWidth"), QString()},
        Column{QStringLiteral("HorizPitch"), QString()},
        Column{QStringLiteral("VertPitch"), QString()},
    };
    s.computedColumns = {TfmLabelStyles::FeedTypeColumn};
    return s;
}

} // namespace

TfmLabelStyles::TfmLabelStyles(QWidget *parent, db::Database *systemDb, config::IniFile *userIni)
    : StyleListDialog(parent, systemDb, userIni, labelSetup())
{
    DBlblstyle = StyleTable;
}
