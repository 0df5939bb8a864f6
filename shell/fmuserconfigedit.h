#pragma once

// "New User Configuration": the description and file of a further user configuration.

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfmUserConfigEdit : public QDialog
{
    Q_OBJECT
public:
    // A relative file name is taken in the context's program folder.
    explicit TfmUserConfigEdit(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *DescriptionEdit = nullptr;
    QLineEdit *FileNameEdit = nullptr;   // the file name edit; its button browses
    QToolButton *BrowseBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The folder the browse dialog starts in.
    QString InitialDir;

    // The chosen file as a local path ("INI" added when the name has no extension); empty when
    // none is given.
    QString fileName() const;
    QString description() const;

public slots:
    void accept() override;

private:
    void browse();

    AppContext &m_ctx;
};
