#pragma once

// "About": the product's picture (qvsplash1.jpg in the system folder), its name, version and
// build date, and its maker. Without its picture the box does not open: showing it reports the
// file error instead.

#include <QDialog>

class QLabel;
class QPushButton;

class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    // `systemDir`: the folder of the picture; empty: the main window's SystemDir.
    explicit TfmAbout(QWidget *parent = nullptr, const QString &systemDir = QString());

    static constexpr const char *PictureName = "qvsplash1.jpg";

    QLabel *Picture = nullptr;
    QLabel *ProductNameLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *MakerLabel = nullptr;
    QPushButton *OKBtn = nullptr;

    // The picture's file.
    QString PicturePath() const;
    // Reads the picture into its frame; false (after the file error in an error box) when it
    // cannot be read.
    bool LoadPicture();
    // Shows the box modally once its picture is read; Rejected at once when it cannot be.
    int exec() override;

    static QString VersionText();

private:
    QString m_systemDir;
    bool m_loaded = false;
};
