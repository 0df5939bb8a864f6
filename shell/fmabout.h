#pragma once

// "About": the product's picture (qvsplash1.jpg in the system folder, installed there by the
// build), its name, version and build date, and its maker. A picture that is missing or cannot
// be read leaves its frame out: the box still opens, since what it says matters more than the
// picture.

#include <QDialog>

class QLabel;
class QPushButton;

class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    // `systemDir`: the folder of the picture (the context's SystemDir).
    explicit TfmAbout(QWidget *parent = nullptr, const QString &systemDir = QString());

    static constexpr const char *PictureName = "qvsplash1.jpg";

    QLabel *Picture = nullptr;
    QLabel *ProductNameLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *MakerLabel = nullptr;
    QPushButton *OKBtn = nullptr;

    // The picture's file.
    QString PicturePath() const;
    // Reads the picture into its frame; false, with the frame hidden, when it cannot be read.
    bool LoadPicture();

    static QString VersionText();

private:
    QString m_systemDir;
};
