/*
 * Lets the user edit the disclaimer as plain text. The dialog starts from the file in
 * ReportProgramDir, or from the default text when there is no such file. Save hands the result of
 * memoLines() first to the file and then to the shared DisclaimerLines, while Cancel changes
 * neither.
 */
#include "reportcenter/frmrsetup.h"

#include <stdexcept>

#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "reportcenter/reportcenterglobals.h"

namespace reportcenter {

TfrmRSetup::TfrmRSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRSetup"));
    setWindowTitle(QStringLiteral("Report Setup"));

    auto *group = new QGroupBox(QStringLiteral("Disclaimer"), this);
    txtDisclaimer = new QPlainTextEdit(group);
    txtDisclaimer->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The alignment goes into the document's default option, so it is a matter of display and
    // toPlainText() returns the text without it.
    QTextOption centred = txtDisclaimer->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    txtDisclaimer->document()->setDefaultTextOption(centred);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(txtDisclaimer);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    const QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Save"), QStringLiteral("Cancel")}});
    cmdSave = buttons.at(0);
    cmdCancel = buttons.at(1);
    cmdSave->setDefault(true);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmRSetup::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (QFileInfo::exists(disclaimerPath(ReportProgramDir)))
        txtDisclaimer->setPlainText(readDisclaimer(ReportProgramDir).join(QLatin1Char('\n')));
    else
        txtDisclaimer->setPlainText(defaultDisclaimer().join(QLatin1Char('\n')));

    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().lineSpacing() * 14);
}

QStringList TfrmRSetup::memoLines() const
{
    QString text = txtDisclaimer->toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty text would give a list of one empty line; this gives no lines at all. A
    // text of "a\nb\n" gives the two lines "a" and "b".
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TfrmRSetup::cmdSaveClick()
{
    const QStringList lines = memoLines();
    try {
        writeDisclaimer(ReportProgramDir, lines);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
        return;
    }
    DisclaimerLines = lines;
    accept();
}

} // namespace reportcenter
