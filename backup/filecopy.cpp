/*
 * Copies one file piece by piece while a small window shows the progress and offers Cancel.
 * Execute runs on the calling thread and pumps the event loop between pieces; that is how a click
 * reaches the window and sets Cancelled, which the loop then reads. The data goes through a
 * QSaveFile, so the destination name changes only at the final commit.
 */
#include "backup/filecopy.h"

#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace backup {

TFileProg::TFileProg(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Copying Files...."));
    setToolTip(QStringLiteral("Pressing the Cancel button will only stop the copying of the current file."));
    auto *layout = new QVBoxLayout(this);
    Gauge = new QProgressBar(this);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    FileLabel = new QLabel(this);
    FileLabel->setAlignment(Qt::AlignCenter);
    FileLabel->setMinimumWidth(380);
    layout->addWidget(FileLabel);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(CancelBtn, 0, Qt::AlignCenter);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Cancelled = true; });
    // The size must be settled before centring, since the move uses half of it: an owner centred
    // at (500, 400) and a 400 by 100 window give the corner (301, 351).
    adjustSize();
    if (owner)
        move(owner->geometry().center() - rect().center());
}

bool TFileCopy::Execute(QWidget *owner)
{
    QFile source(FileSource);
    if (!source.open(QIODevice::ReadOnly))
        throw FileCopyError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(FileSource), source.errorString()));
    TFileProg progress(owner);
    progress.FileLabel->setText(QDir::toNativeSeparators(FileDestination));
    progress.show();
    const qint64 size = source.size();
    QSaveFile destination(FileDestination);
    if (!destination.open(QIODevice::WriteOnly))
        throw FileCopyError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(FileDestination), destination.errorString()));
    constexpr qint64 piece = 16384;
    qint64 total = 0;
    for (;;) {
        // This comes before the read, so a click made during the last piece is still seen and the
        // copy is dropped.
        QCoreApplication::processEvents();
        if (onPiece)
            onPiece(progress);
        if (progress.Cancelled)
            break;
        const QByteArray block = source.read(piece);
        if (block.isEmpty())
            break;
        if (destination.write(block) != block.size())
            throw FileCopyError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(FileDestination), destination.errorString()));
        total += block.size();
        // A file of 40000 bytes takes three pieces and shows 41, 82 and 100. The test avoids a
        // division by zero when a source reports no size yet delivers data.
        progress.Gauge->setValue(size > 0 ? int(std::nearbyint(double(total) / double(size) * 100.0)) : 0);
    }
    // An empty block means either the end or a read error, and only the error state tells them
    // apart.
    if (source.error() != QFileDevice::NoError && !progress.Cancelled)
        throw FileCopyError(QStringLiteral("Cannot read file \"%1\". %2").arg(QDir::toNativeSeparators(FileSource), source.errorString()));
    progress.FileLabel->clear();
    if (progress.Cancelled) {
        destination.cancelWriting();
        return false;
    }
    if (!destination.commit())
        throw FileCopyError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(FileDestination), destination.errorString()));
    return true;
}

} // namespace backup
