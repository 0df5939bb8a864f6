/*
 * Asks for a scanner and, before a scan, for the source, type, resolution and duplex setting to
 * use. setDevices fills the scanner list, setSettings shows the starting values and settings()
 * reads the result back. A change of scanner or source runs deviceChosen, which opens the scanner
 * to learn whether it has a feeder and can scan both sides, then limits the choices to that. Call
 * setDevices before setSettings: with no scanner chosen, a feeder setting falls back to the
 * flatbed.
 */
#include "correspondence/fmscandevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/waitcursor.h"

namespace {

// In dots per inch. setSettings falls back to position 2 of this list, so a change in the order
// changes the fallback.
const int Resolutions[] = {100, 150, 200, 300, 600};

} // namespace

TfmScanDevice::TfmScanDevice(Purpose purpose, QWidget *parent) : QDialog(parent), m_purpose(purpose)
{
    setWindowTitle(purpose == Purpose::SelectScanner ? QStringLiteral("Select Scanner") : QStringLiteral("Scan"));
    DeviceList = new QComboBox(this);
    DeviceList->setMinimumContentsLength(36);
    SourceList = new QComboBox(this);
    SourceList->addItems({QStringLiteral("Flatbed"), QStringLiteral("Document Feeder")});
    TypeList = new QComboBox(this);
    TypeList->addItems({QStringLiteral("Black & White"), QStringLiteral("Gray Scale"), QStringLiteral("Color")});
    ResolutionList = new QComboBox(this);
    for (int dpi : Resolutions)
        ResolutionList->addItem(QString::number(dpi), dpi);
    DuplexCheck = new QCheckBox(QStringLiteral("Both sides of each sheet"), this);
    NoScannerLabel = new QLabel(QStringLiteral("No scanner was found. Check that it is switched on and connected."), this);
    NoScannerLabel->setWordWrap(true);
    NoScannerLabel->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Scanner"), DeviceList);
    if (purpose == Purpose::BeforeScan) {
        form->addRow(QStringLiteral("Source"), SourceList);
        form->addRow(QStringLiteral("Scan Type"), TypeList);
        form->addRow(QStringLiteral("Resolution"), ResolutionList);
        form->addRow(QString(), DuplexCheck);
    } else {
        // These are children of the dialog but in no layout here, so unless hidden they would be
        // drawn over its top left corner. They are still created because setSettings and
        // settings() use them for both purposes.
        SourceList->hide();
        TypeList->hide();
        ResolutionList->hide();
        DuplexCheck->hide();
    }
    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(purpose == Purpose::SelectScanner ? QStringLiteral("&OK") : QStringLiteral("&Scan"),
                               QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    OKBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(DeviceList, &QComboBox::currentIndexChanged, this, [this] { deviceChosen(); });
    connect(SourceList, &QComboBox::currentIndexChanged, this, [this] { deviceChosen(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(NoScannerLabel);
    layout->addWidget(buttons);
}

void TfmScanDevice::setDevices(const QList<scan::DeviceInfo> &devices, const QString &deviceName)
{
    // Clearing and filling the list would emit index changes, and each could open a scanner
    // through deviceChosen. They are held back, and deviceChosen is called once at the end.
    QSignalBlocker block(DeviceList);
    DeviceList->clear();
    for (const scan::DeviceInfo &d : devices)
        DeviceList->addItem(d.label(), d.name);
    const int at = DeviceList->findData(deviceName);
    // Takes the named scanner if it is still present, else the first one, or none when the list is
    // empty.
    DeviceList->setCurrentIndex(at >= 0 ? at : (devices.isEmpty() ? -1 : 0));
    NoScannerLabel->setVisible(devices.isEmpty());
    OKBtn->setEnabled(!devices.isEmpty());
    deviceChosen();
}

QString TfmScanDevice::deviceName() const
{
    return DeviceList->currentData().toString();
}

void TfmScanDevice::setSettings(const scan::Settings &settings)
{
    // The whole set is kept as the base for settings(), so values without a control here come back
    // unchanged.
    m_settings = settings;
    SourceList->setCurrentIndex(settings.feeder ? 1 : 0);
    // The list position is the number of the scan::PixelType value, here and in settings(), so the
    // order of the entries must match that enum.
    TypeList->setCurrentIndex(int(settings.pixelType));
    const int at = ResolutionList->findData(settings.resolution);
    // A resolution that is not offered becomes 200: findData returns -1 for 240, and position 2 is
    // chosen.
    ResolutionList->setCurrentIndex(at >= 0 ? at : 2);
    DuplexCheck->setChecked(settings.duplex);
    deviceChosen();
}

scan::Settings TfmScanDevice::settings() const
{
    scan::Settings s = m_settings;
    s.feeder = SourceList->currentIndex() == 1;
    s.pixelType = scan::PixelType(std::max(0, TypeList->currentIndex()));
    s.resolution = ResolutionList->currentData().toInt();
    // The box can stay ticked while it is disabled, for instance after switching from the feeder
    // to the flatbed, so the tick counts just when the feeder is chosen and the box is enabled.
    s.duplex = s.feeder && DuplexCheck->isEnabled() && DuplexCheck->isChecked();
    return s;
}

void TfmScanDevice::deviceChosen()
{
    if (m_purpose != Purpose::BeforeScan)
        return;
    // What the chosen scanner offers: a feeder, two-sided scanning.
    bool feeder = false, duplex = false;
    if (!deviceName().isEmpty()) {
        ui::WaitCursor wait;
        // The session lasts for this block alone, so the scanner is released once its abilities
        // are known. If it can't be opened, both flags stay false and the flatbed is what remains.
        if (auto session = scan::Session::open(deviceName())) {
            feeder = session->hasFeeder();
            duplex = session->hasDuplex();
        }
    }
    if (!feeder && SourceList->currentIndex() == 1) {
        // The source list's own signal would call deviceChosen again and open the scanner a second
        // time.
        QSignalBlocker block(SourceList);
        SourceList->setCurrentIndex(0);
    }
    SourceList->setEnabled(feeder);
    DuplexCheck->setEnabled(duplex && SourceList->currentIndex() == 1);
}
