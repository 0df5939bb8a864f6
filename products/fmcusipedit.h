#pragma once

// "CUSIP Editor": the CUSIP list in a grid, searched by CUSIP, by management name or by fund
// name, its rows changed in place through the navigator, and, for the product editors, a picker
// of one CUSIP and fund-code pair.
//
//   TfmCusipEdit picker(ctx, this);
//   picker.Cusip = holdingCusip;            // the grid starts on that row when there is one
//   picker.FundCode = holdingFund;
//   if (picker.exec() == QDialog::Accepted)
//       use(picker.Cusip, picker.FundCode);
//
// From the main menu it is the same window, shown for browsing and editing; its result is not
// used. The window keeps its placement under "CusipEditWindow".

#include <QDialog>
#include <QString>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Table;
}
namespace ui {
class DBNavigator;
class EditorGridModel;
class FormStorage;
} // namespace ui

class TfmCusipEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCusipEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCusipEdit() override;

    // In and out: the pair to start on, and after OK the pair chosen.
    QString Cusip;
    QString FundCode;

    QComboBox *SearchBy = nullptr;   // "Search &By"
    QLineEdit *SearchFor = nullptr;  // "Search &For"
    ui::DBNavigator *Navigator = nullptr;
    QTableView *Grid = nullptr;
    QPushButton *SelectBtn = nullptr, *CloseBtn = nullptr;
    db::Table *DBcusip = nullptr;
    ui::EditorGridModel *Model = nullptr;

    // Switches to the order of the "Search &By" entry `index` and empties "Search &For".
    void SearchByChange(int index);
    // Moves to the first row of the current order at or after `text` (letter case ignored).
    void SearchForChange(const QString &text);
    // "&Select": takes the current row's pair and closes with OK.
    void SelectBtnClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setOrder(int index);
    void sizeColumns();

    ui::FormStorage *m_storage = nullptr;
    bool m_shown = false;
};
