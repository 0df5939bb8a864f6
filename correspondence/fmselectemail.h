#pragma once

// "Select Recipients": the persons of the linear client table that have an e-mail address, to be
// added as lines of one of the composer's recipient boxes (To, Cc or Bcc). OK hands the list
// back; Cancel leaves the box as it was.

#include <QDialog>

class AppContext;
class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfmSelectEmail : public QDialog
{
    Q_OBJECT
public:
    // `boxName`: "To:", "Cc:" or "Bcc:"; `lines`: the box's lines, the list to start from.
    TfmSelectEmail(AppContext &ctx, const QString &boxName, const QStringList &lines, QWidget *parent = nullptr);

    QLineEdit *SearchEdit = nullptr;
    QTableView *Grid = nullptr;            // "Name", "EMail"; several rows selectable
    QStandardItemModel *Model = nullptr;
    QPlainTextEdit *RecipientList = nullptr;
    QLabel *RecipientLabel = nullptr;
    QPushButton *AddBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
    QAction *SelectAll1 = nullptr, *DeselectAll1 = nullptr, *ClearRecipientList1 = nullptr;

    // "&Add -> ": the address of every selected row as a line of the list; the search starts
    // afresh.
    void AddClick();
    // Moves to the first person whose search name starts with `text` (letter case counts).
    void SearchChanged(const QString &text);
    // The recipient list's lines, blank ones left out.
    QStringList Recipients() const;

private:
    void loadPersons(AppContext &ctx);
};
