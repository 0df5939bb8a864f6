#pragma once

// The scanner dialog of the document editor, our own: "Select Scanner" picks the scanner that
// scans from now on; before a scan, while "&Enable Scanner Interface" is ticked, the same dialog
// shows the scanner with its source, scan type, resolution and two-sided scanning for the user
// to check, and "&Scan" starts the scan. The caller fills the choices, shows it modally and reads
// them back after OK.

#include <QDialog>

#include "platform/scan/scanner.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TfmScanDevice : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { SelectScanner, BeforeScan };
    TfmScanDevice(Purpose purpose, QWidget *parent = nullptr);

    // Fills the scanner list (SANE's scanners) and chooses `deviceName` when it is among them.
    void setDevices(const QList<scan::DeviceInfo> &devices, const QString &deviceName);
    QString deviceName() const;

    // The scan's settings, as the editor's toolbar holds them (BeforeScan only).
    void setSettings(const scan::Settings &settings);
    scan::Settings settings() const;

    QComboBox *DeviceList = nullptr;     // "Scanner"
    QComboBox *SourceList = nullptr;     // "Source"
    QComboBox *TypeList = nullptr;       // "Scan Type"
    QComboBox *ResolutionList = nullptr; // "Resolution"
    QCheckBox *DuplexCheck = nullptr;    // "Both sides of each sheet"
    QLabel *NoScannerLabel = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

private:
    void deviceChosen();
    Purpose m_purpose;
    scan::Settings m_settings;
};
