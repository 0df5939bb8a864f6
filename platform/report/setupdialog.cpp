/*
 * Shows the print options as widgets, keeps those widgets consistent while the user works, and
 * writes them back on request. The constructor copies the options in; from then on the widgets and
 * the chosen printer name hold the state. Browsing and printer setup open further dialogs and
 * change that state only when these are accepted. Accepting merely checks the file name, so the
 * caller has to call apply() afterwards to get the choices.
 */
#include "platform/report/setupdialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"

namespace report {

namespace {
const char *const kPdfFilter = "Adobe Acrobat (PDF) (*.pdf)";
const char *const kHtmlFilter = "Web page (HTML) (*.html *.htm)";
} // namespace

// The options are only read here. Every widget is filled before the signals are connected, so the
// handlers never see a half-built dialog.
SetupDialog::SetupDialog(const PrintOptions &options, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(options.setupTitle);
    auto *layout = new QVBoxLayout(this);

    auto *destination = new QGroupBox(tr("Output Destination"), this);
    auto *destLayout = new QVBoxLayout(destination);
    m_printer = new QRadioButton(tr("&Printer"), destination);
    m_preview = new QRadioButton(tr("Pre&view"), destination);
    m_file = new QRadioButton(tr("&File"), destination);
    destLayout->addWidget(m_printer);
    destLayout->addWidget(m_preview);
    destLayout->addWidget(m_file);
    layout->addWidget(destination);

    auto *form = new QFormLayout;
    auto *fileRow = new QHBoxLayout;
    m_fileName = new QLineEdit(options.fileName, this);
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(browse);
    // The label's Alt+N goes to the box: a label without a field of its own would show its "&".
    auto *fileLabel = new QLabel(tr("File &name:"), this);
    fileLabel->setBuddy(m_fileName);
    form->addRow(fileLabel, fileRow);
    m_format = new QComboBox(this);
    m_format->addItem(tr("Adobe Acrobat (PDF)"));
    m_format->addItem(tr("Web page (HTML)"));
    // The order of the two items matters: browse() and apply() also take index 1 for HTML and
    // anything else for PDF.
    m_format->setCurrentIndex(options.fileFormat == FileFormat::Html ? 1 : 0);
    form->addRow(tr("F&ormat:"), m_format);
    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 999);
    // A count of 0 or less in the options shows as 1.
    m_copies->setValue(std::max(1, options.copies));
    form->addRow(tr("&Copies:"), m_copies);
    m_collate = new QCheckBox(tr("C&ollate"), this);
    m_collate->setChecked(options.collate);
    form->addRow(QString(), m_collate);
    m_duplex = new QCheckBox(tr("Print on &both sides"), this);
    m_duplex->setChecked(options.duplex);
    form->addRow(QString(), m_duplex);
    auto *printerRow = new QHBoxLayout;
    m_chosenPrinter = effectivePrinterName(options.printerName);
    m_printerName = new QLabel(this);
    auto *printerSetup = new QPushButton(tr("Printer &Setup..."), this);
    printerRow->addWidget(m_printerName, 1);
    printerRow->addWidget(printerSetup);
    form->addRow(tr("Printer:"), printerRow);
    layout->addLayout(form);

    QPushButton *okButton = ui::addAcceptCancel(this, layout).first;

    // Without a printer the button and the setup stay disabled for the life of the dialog;
    // updateEnabled() does not touch them.
    const bool havePrinter = !QPrinterInfo::availablePrinters().isEmpty();
    m_printer->setEnabled(havePrinter);
    printerSetup->setEnabled(havePrinter);
    // When no printer has been chosen the label names the system default, but the chosen name
    // stays empty and apply() passes it on empty.
    m_printerName->setText(havePrinter ? (m_chosenPrinter.isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                                    : m_chosenPrinter)
                                       : tr("(no printer installed)"));
    // A run that marks what it prints (a queue) must not count a look at the screen as printed.
    m_preview->setVisible(options.allowPreview);
    // The destination used when the wanted one is not available. A file needs neither a printer
    // nor the preview, so it comes last: with the preview not allowed and no printer installed, a
    // request for the preview ends at File.
    QRadioButton *fallback = options.allowPreview ? m_preview : havePrinter ? m_printer : m_file;
    switch (options.destination) {
    // A printer asked for where none is installed goes to the fallback instead of checking a
    // disabled button.
    case Destination::Printer:
        (havePrinter ? m_printer : fallback)->setChecked(true);
        break;
    case Destination::File:
        m_file->setChecked(true);
        break;
    default:
        fallback->setChecked(true);
    }

    connect(m_printer, &QRadioButton::toggled, this, &SetupDialog::updateEnabled);
    connect(m_preview, &QRadioButton::toggled, this, &SetupDialog::updateEnabled);
    connect(m_file, &QRadioButton::toggled, this, &SetupDialog::updateEnabled);
    connect(browse, &QToolButton::clicked, this, &SetupDialog::browse);
    connect(printerSetup, &QPushButton::clicked, this, &SetupDialog::printerSetup);
    connect(okButton, &QPushButton::clicked, this, &SetupDialog::accept);
    // The button was checked before the connections were made, so no signal has set the enabled
    // states yet.
    updateEnabled();
}

// Derives the states from the checked button alone, so it may run repeatedly: one change of
// destination toggles two buttons and calls it twice. Disabled fields keep their values.
void SetupDialog::updateEnabled()
{
    const bool file = m_file->isChecked();
    m_fileName->setEnabled(file);
    m_format->setEnabled(file);
    m_copies->setEnabled(m_printer->isChecked());
    m_collate->setEnabled(m_printer->isChecked());
    m_duplex->setEnabled(m_printer->isChecked());
}

void SetupDialog::browse()
{
    const bool html = m_format->currentIndex() == 1;
    // The name typed so far, in its own folder when it has one that exists.
    const QFileInfo typed(m_fileName->text().trimmed());
    // Only an absolute path offers its own folder. A relative name such as "sub/list.pdf" starts
    // in the usual save folder, and just "list.pdf" is proposed there; an empty field proposes no
    // name.
    const QString folder = typed.fileName().isEmpty() || typed.isRelative() ? ui::saveDialogFolder()
                                                                            : ui::saveDialogFolder(typed.absolutePath());
    const QString name = QFileDialog::getSaveFileName(this, tr("Save Report As"),
                                                      QDir(folder).filePath(typed.fileName()),
                                                      QString::fromLatin1(html ? kHtmlFilter : kPdfFilter));
    // An empty result means the user cancelled; the field and the remembered folder stay as they
    // were.
    if (name.isEmpty())
        return;
    ui::rememberSaveFolder(name);
    m_fileName->setText(name);
}

void SetupDialog::printerSetup()
{
    // A temporary printer object carries the settings into the system dialog and back; nothing is
    // printed with it. Leaving that dialog by Cancel drops the object and changes no field here.
    QPrinter printer(QPrinter::HighResolution);
    if (!m_chosenPrinter.isEmpty())
        printer.setPrinterName(m_chosenPrinter);
    printer.setCopyCount(m_copies->value());
    printer.setCollateCopies(m_collate->isChecked());
    printer.setDuplex(m_duplex->isChecked() ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_chosenPrinter = printer.printerName();
    m_printerName->setText(m_chosenPrinter);
    m_copies->setValue(printer.copyCount());
    m_collate->setChecked(printer.collateCopies());
    // The box knows only on and off, so any two-sided mode ticks it, whichever edge the pages turn
    // on.
    m_duplex->setChecked(printer.duplex() != QPrinter::DuplexNone);
    // Accepting a printer also selects it as the destination; the toggle then enables copies,
    // collate and duplex through updateEnabled().
    m_printer->setChecked(true);
}

void SetupDialog::accept()
{
    // Only a file needs a name, and one made of spaces counts as empty. Returning without the base
    // call keeps the dialog open for another try.
    if (m_file->isChecked() && m_fileName->text().trimmed().isEmpty()) {
        ui::showError(tr("Enter the name of the file to write"), this);
        m_fileName->setFocus();
        return;
    }
    QDialog::accept();
}

void SetupDialog::apply(PrintOptions &options) const
{
    if (m_printer->isChecked())
        options.destination = Destination::Printer;
    else if (m_file->isChecked())
        options.destination = Destination::File;
    else
        options.destination = Destination::Preview;
    // Every field is written whatever the destination, so a file name typed earlier survives a
    // switch to the printer.
    options.fileName = m_fileName->text().trimmed();
    options.fileFormat = m_format->currentIndex() == 1 ? FileFormat::Html : FileFormat::Pdf;
    options.copies = m_copies->value();
    options.collate = m_collate->isChecked();
    options.duplex = m_duplex->isChecked();
    options.printerName = m_chosenPrinter;
}

} // namespace report
