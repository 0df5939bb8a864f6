#pragma once

// The document container dialog: the description, key words and time stamp of one CIMAGE row of
// the caller's table. The caller points DScimage at its table (positioned on the row to edit),
// sets Mode (3 adds a row, which the table's new-row defaults fill; anything else edits the
// current one), shows it modally and frees it. OK stores the row as a PDF container; a
// description the owner already has is refused with the database's message and the dialog stays
// open, so that nothing typed is lost; Cancel stores nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
}

class TfmContainerEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmContainerEdit(QWidget *parent = nullptr);

    static constexpr int AddMode = 3;

    db::DataSet *DScimage = nullptr;
    int Mode = 0;

    QLineEdit *EditDescription = nullptr;  // "Description"
    QLineEdit *EditKeyWords = nullptr;     // "Key Words"
    QLabel *TimeStamp = nullptr;           // "Time Stamp"
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_started = false;
};

// Adds (mode 3) or edits a container of `containers` through the dialog.
void EditImageContainer(db::DataSet &containers, int mode, QWidget *parent);
