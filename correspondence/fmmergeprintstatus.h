#pragma once

// "Print Status": the page counter and the member being printed while Quick Write letters go to
// the printer, an error line, and Cancel, which stops the run before the next member.

#include <QDialog>

class QLabel;
class QPushButton;

class TfmMergePrintStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfmMergePrintStatus(QWidget *parent = nullptr);

    void setPage(int page);
    void setMemberName(const QString &name);
    void showError(const QString &text);

    bool Cancelled = false;
    QLabel *PageCount = nullptr;     // beside "Page:", "1" at first
    QLabel *MemberName = nullptr;
    QLabel *ErrorLine = nullptr;     // hidden until used
    QPushButton *CancelBtn = nullptr;

protected:
    void reject() override;
};
