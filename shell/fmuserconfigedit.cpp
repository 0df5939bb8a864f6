/*
 * Asks for a description and a file name and leaves both to be read after the dialog is accepted;
 * nothing is written to disk here. The typed name goes through fileName(), which the OK check and
 * the browse button share with the caller, so all work on the same path. OK refuses an empty name
 * or a folder and keeps the dialog open.
 */
#include "shell/fmuserconfigedit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

TfmUserConfigEdit::TfmUserConfigEdit(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("New User Configuration"));
    DescriptionEdit = new QLineEdit(this);
    FileNameEdit = new QLineEdit(this);
    BrowseBtn = new QToolButton(this);
    BrowseBtn->setText(QStringLiteral("..."));
    connect(BrowseBtn, &QToolButton::clicked, this, &TfmUserConfigEdit::browse);

    auto *file = new QHBoxLayout;
    file->addWidget(FileNameEdit, 1);
    file->addWidget(BrowseBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), DescriptionEdit);
    form->addRow(QStringLiteral("File Name"), file);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmUserConfigEdit::accept);
    resize(460, sizeHint().height());
}

QString TfmUserConfigEdit::fileName() const
{
    const QString typed = FileNameEdit->text().trimmed();
    if (typed.isEmpty())
        return {};
    QString local = os::toLocalPath(typed, m_ctx.ProgramFolder());
    // A name without an extension becomes an INI file: "smith" gives "smith.INI", while
    // "smith.cfg" stays as typed. An existing folder gets no extension, so that accept() can
    // recognize and refuse it.
    if (QFileInfo(local).suffix().isEmpty() && !QFileInfo(local).isDir())
        local += QStringLiteral(".INI");
    return local;
}

QString TfmUserConfigEdit::description() const
{
    return DescriptionEdit->text();
}

void TfmUserConfigEdit::accept()
{
    const QString file = fileName();
    if (file.isEmpty() || QFileInfo(file).isDir()) {
        ui::showError(QStringLiteral("Enter the name of the configuration file."), this);
        FileNameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void TfmUserConfigEdit::browse()
{
    QString start = fileName();
    if (start.isEmpty())
        start = os::toLocalPath(InitialDir);
    // An existing file may be picked without a question about overwriting, since only its name is
    // taken and TfmUserIniSelect uses a file that exists as it is.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("File Name"), start,
                                                        QStringLiteral("Configuration Settings Files (*.INI *.ini)"),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        FileNameEdit->setText(QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".INI") : chosen);
}
