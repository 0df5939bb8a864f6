#pragma once

// "Quick Dialer": dials one number through the modem so that the user can pick up the handset.
// The caller puts the number into EditNumber and shows the dialog modally:
//
//   TDialerForm dialer(ctx, this);
//   dialer.EditNumber->setText(BuildDialString(phone, ctx.UserIni.get()));
//   dialer.exec();
//
// The port comes from [Dialer Settings] Port and its device setting (dialing.h). A busy line is
// dialled again every ten seconds while " &Retry if busy" is ticked. Letters are dialled as their
// keypad digits; anything that is not a dial character never reaches the modem.

#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace serial {
class Modem;
}

class TDialerForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RetryInterval = 10000;

    explicit TDialerForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TDialerForm() override;

    QLineEdit *EditNumber = nullptr;    // "&Number to Dial"
    QPushButton *DialBtn = nullptr;     // "&Dial"
    QPushButton *CancelBtn = nullptr;   // "&Cancel", "&Talk" while dialling
    QCheckBox *CheckBoxRetry = nullptr; // " &Retry if busy"
    QLabel *StatusLine = nullptr;
    QTimer *RetryTimer = nullptr;
    serial::Modem *Modem = nullptr;

    void DialClick();
    void CancelClick();
    // What the modem is given for the number in EditNumber.
    QString numberToDial() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void setStatus(const QString &text);
    bool m_shown = false;
};
