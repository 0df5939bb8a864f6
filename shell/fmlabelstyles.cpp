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
    // Inches, as the label printing measures them; the type both as its name and as the number
    // stored, which is the one to edit.
    s.columns = {
        Column{QStringLiteral("PartNumber"), QStringLiteral("Part Number")},
        Column{QStringLiteral("VendorName"), QStringLiteral("Vendor Name")},
        Column{QStringLiteral("LabelType"), QStringLiteral("Label Type"), feedType},
        Column{QStringLiteral("LabelType"), QStringLiteral("Type Code")},
        Column{QStringLiteral("LabelHeight"), QStringLiteral("Label Height")},
        Column{QStringLiteral("LabelWidth"), QStringLiteral("Label Width")},
        Column{QStringLiteral("NumberAcross"), QStringLiteral("Number Across")},
        Column{QStringLiteral("NumberDown"), QStringLiteral("Number Down")},
        Column{QStringLiteral("TopMargin"), QStringLiteral("Top Margin")},
        Column{QStringLiteral("SideMargins"), QStringLiteral("Side Margins")},
        Column{QStringLiteral("CarrierWidth"), QStringLiteral("Carrier Width")},
        Column{QStringLiteral("HorizPitch"), QStringLiteral("Horizontal Pitch")},
        Column{QStringLiteral("VertPitch"), QStringLiteral("Vertical Pitch")},
    };
    s.readOnlyColumns = {TfmLabelStyles::FeedTypeColumn};
    return s;
}

} // namespace

TfmLabelStyles::TfmLabelStyles(QWidget *parent, db::Database *systemDb, config::IniFile *userIni)
    : StyleListDialog(parent, systemDb, userIni, labelSetup())
{
    DBlblstyle = StyleTable;
}
