#pragma once

// "Select Date/Time": the current date and time in 18 forms; the chosen line's text (the
// formatted date, not the pattern) is what the caller inserts.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TfmSelectDTFormat : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSelectDTFormat(QWidget *parent = nullptr);

    // The patterns of the lines, in order (the form's string holder).
    static const QStringList &StrHolder1();
    // The chosen line's text; empty when no line is chosen.
    QString SelectedText() const;

    QListWidget *TextListBox1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_built = false;
};
