#pragma once

// "Sending Electronic Mail Message...": the log of one send (the composer's steps and the
// server's conversation), a progress bar and a close button. A log of more than 200 lines
// loses its oldest down to 200 before the next is added.

#include <QDialog>

class QListWidget;
class QProgressBar;
class QPushButton;

class TfmEmailSendProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfmEmailSendProgress(QWidget *parent = nullptr);

    static constexpr int MaxLines = 200;

    QListWidget *LogBox = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *CloseBtn = nullptr;

    // Adds a line at the end and scrolls to it.
    void AddLine(const QString &line);
    QStringList Lines() const;
};
