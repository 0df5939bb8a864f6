/*
 * Builds the About box and fills it with the product name, a version line and a picture read from
 * the system folder. The constructor creates the widgets first and calls LoadPicture last, since
 * that sets or hides the picture label; the version text needs no dialog and can be asked for on
 * its own.
 */
#include "shell/fmabout.h"

#include <QDate>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "shell/program.h"

namespace {

constexpr const char *kVersion = "7.0";

// The date the program was built, from the compiler's "Mmm dd yyyy".
QDate buildDate()
{
    // The compiler pads a one-digit day with a second space, as in "Jan  5". simplified() reduces
    // it to one, so that "MMM d yyyy" matches. The C locale is needed because the month names are
    // English on every system.
    return QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
}

} // namespace

TfmAbout::TfmAbout(QWidget *parent, const QString &systemDir)
    : QDialog(parent), m_systemDir(systemDir)
{
    setWindowTitle(QStringLiteral("About"));

    Picture = new QLabel(this);
    Picture->setFixedSize(400, 250);
    Picture->setScaledContents(true); // stretched to its frame
    ProductNameLabel = new QLabel(QString::fromLatin1(ProductName), this);
    QFont big = ProductNameLabel->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ProductNameLabel->setFont(big);
    VersionLabel = new QLabel(VersionText(), this);
    MakerLabel = new QLabel(QStringLiteral("Client management for independent insurance and investment agents, "
                                           "made by Quorvin."),
                            this);
    MakerLabel->setWordWrap(true);
    for (QLabel *l : {ProductNameLabel, VersionLabel, MakerLabel})
        l->setAlignment(Qt::AlignCenter);


    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture, 0, Qt::AlignHCenter);
    layout->addWidget(ProductNameLabel);
    layout->addWidget(VersionLabel);
    layout->addWidget(MakerLabel);
    OKBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&OK")}, .alignment = ui::FootAlignment::Centre}).at(0);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    LoadPicture();
}

QString TfmAbout::VersionText()
{
    return QStringLiteral("Version %1, built %2")
        .arg(QString::fromLatin1(kVersion), QLocale::c().toString(buildDate(), QStringLiteral("MMMM d, yyyy")));
}

QString TfmAbout::PicturePath() const
{
    return os::toLocalPath(os::joinPath(m_systemDir, QString::fromLatin1(PictureName)));
}

bool TfmAbout::LoadPicture()
{
    // A file that is missing or cannot be decoded gives a null image, not an exception, so this
    // one test covers both cases.
    const QImage image = QImageReader(PicturePath()).read();
    Picture->setVisible(!image.isNull());
    if (image.isNull())
        return false;
    Picture->setPixmap(QPixmap::fromImage(image));
    return true;
}
