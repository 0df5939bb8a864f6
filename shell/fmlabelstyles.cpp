/*
 * Configures the shared style list dialog for label sheets. Browsing, editing and storing the
 * chosen style are left to StyleListDialog; this code supplies the table, key field, configuration
 * section, default style, captions and grid columns it works with. The setup is built by a free
 * function because the base class needs it before any member of the derived class exists.
 */
#include "shell/fmlabelstyles.h"

#include "fieldnames/system.h"
#include "platform/db/table.h"
#include "shell/core/printstyles.h"

namespace {

StyleListDialog::Setup labelSetup()
{
    using Column = db::DataSetModel::Column;
    StyleListDialog::Setup s;
    s.caption = QStringLiteral("Label Styles");
    s.table = QStringLiteral("LABELS");
    s.keyField = LABELS::PartNumber;
    s.section = QStringLiteral("Labels");
    s.defaultStyle = QStringLiteral("4013");
    s.placement = QStringLiteral("LabelStylesWindow");
    s.selectedText = [](db::Table &t) {
        return QStringLiteral("Currently Selected Style:") + QLatin1Char(' ') + t.field(LABELS::PartNumber).asString()
               + QStringLiteral(" - ") + t.field(LABELS::VendorName).asString();
    };
    // A null type gives blank text; without the test, toInt() would turn null into 0 and the row
    // would show the text for type 0.
    auto feedType = [](const QVariant &labelType) {
        return labelType.isNull() ? QString() : LabelTypeText(labelType.toInt());
    };
    // Inches, as the label printing measures them; the type both as its name and as the number
    // stored, which is the one to edit.
    s.columns = {
        Column{LABELS::PartNumber, QStringLiteral("Part Number")},
        Column{LABELS::VendorName, QStringLiteral("Vendor Name")},
        Column{LABELS::LabelType, QStringLiteral("Label Type"), feedType},
        Column{LABELS::LabelType, QStringLiteral("Type Code")},
        Column{LABELS::LabelHeight, QStringLiteral("Label Height")},
        Column{LABELS::LabelWidth, QStringLiteral("Label Width")},
        Column{LABELS::NumberAcross, QStringLiteral("Number Across")},
        Column{LABELS::NumberDown, QStringLiteral("Number Down")},
        Column{LABELS::TopMargin, QStringLiteral("Top Margin")},
        Column{LABELS::SideMargins, QStringLiteral("Side Margins")},
        Column{LABELS::CarrierWidth, QStringLiteral("Carrier Width")},
        Column{LABELS::HorizPitch, QStringLiteral("Horizontal Pitch")},
        Column{LABELS::VertPitch, QStringLiteral("Vertical Pitch")},
    };
    // The computed text column cannot be edited. FeedTypeColumn is a position, 2, and counts from
    // zero in the list above: Part Number, Vendor Name, Label Type. Inserting or moving a column
    // before it means changing that constant too.
    s.readOnlyColumns = {TfmLabelStyles::FeedTypeColumn};
    return s;
}

} // namespace

TfmLabelStyles::TfmLabelStyles(QWidget *parent, db::Database *systemDb, config::IniFile *userIni)
    : StyleListDialog(parent, systemDb, userIni, labelSetup())
{
    // A second name for the base class's table, not another table object, so moving either one
    // moves the grid's row.
    DBlblstyle = StyleTable;
}
