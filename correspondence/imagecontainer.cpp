/*
 * Opens the document on the table's current row, first replacing a TIFF by a PDF in that row. Rows
 * of other types go straight on to the ShowDocumentEditor hook. A failed conversion or a database
 * error is shown and ends the opening before the hook is called.
 */
#include "correspondence/imagecontainer.h"

#include "clients/containergrid.h"
#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/image/tifftopdf.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/schema/codedvalues.h"

namespace {

constexpr int ConversionDpi = 300;

} // namespace

void OpenImageContainer(db::DataSet &containers, const QString &blobField, QWidget *parent)
{
    try {
        if (!containers.isActive() || containers.isEmpty())
            return;
        if (containers.field(CIMAGE::ImageType).asInteger() == int(schema::ImageFormat::Tiff)) {
            image::PdfConversion pdf;
            {
                // The block ends the wait cursor before a message box can appear.
                ui::WaitCursor wait;
                pdf = image::tiffToPdf(containers.field(blobField).asBlob(), ConversionDpi);
            }
            if (pdf.outcome == image::PdfConversion::Outcome::ImageUnreadable) {
                ui::showError(QStringLiteral("Error Writing TIF Image To Temporary File"), parent);
                return;
            }
            if (pdf.outcome != image::PdfConversion::Outcome::Converted) {
                ui::showError(QStringLiteral("Error Loading Converted Image Into Database"), parent);
                return;
            }
            containers.edit();
            // Type and document go into one post, so the row is not stored as PDF while still
            // holding TIFF data. On failure cancel drops both values, and the rethrow leaves the
            // message to the outer catch.
            try {
                containers.field(CIMAGE::ImageType).setInteger(int(schema::ImageFormat::Pdf));
                containers.field(blobField).setBlob(pdf.pdf);
                containers.post();
            } catch (const db::Error &) {
                containers.cancel();
                throw;
            }
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), parent);
        return;
    }
    if (!ShowDocumentEditor) {
        ui::showInformation(QStringLiteral("The document editor is not part of this version of the program yet."), parent);
        return;
    }
    ShowDocumentEditor(containers, parent);
}

// Reads the current row, so the table has to stand on one. The time is on a 12-hour clock without
// a leading zero for the hour, such as "2:07:09 PM".
QString ContainerHeading(db::DataSet &containers)
{
    return ContainerTypeText(containers.field(CIMAGE::FileType).asInteger()) + QStringLiteral(" - ")
           + containers.field(CIMAGE::ImageDesc).asString() + QStringLiteral(" - ")
           + containers.field(CIMAGE::ImageDate).asDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}
