#pragma once

// The commission splits of one product ("Policy Commission List", "Annuity Commission List",
// "Stock/Fund Commission List"), and the list of a commission library's templates ("Commission
// Library List").
//
// A product editor's "C&ommission" opens the list on its own product:
//
//   TfmCommList list(ctx, this);
//   list.setTag(1);                              // 1 policy, 2 annuity, 3 stock or fund
//   list.ClientID = ...; list.DependentID = ...; list.SequenceNo = ...;
//   list.exec();
//
// (ShowCommissionList does exactly that for a product key.) "&Add" and "&Edit" open the kind's
// split editor; the list posts the split after its Save and drops it otherwise. The list keeps
// its placement under "CommissionListWindow".

#include <memory>

#include <QDialog>

#include "platform/db/table.h"
#include "products/core/commissionrules.h"

class AppContext;
class QListWidget;
class QPushButton;
class QTableView;
class TCommEdit;

namespace db {
class DataSetModel;
}

class TfmCommList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCommList(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCommList() override;

    // The product whose splits are shown.
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;

    // The list kind: 1 policy, 2 annuity, 3 stock or fund; points DScomm at its split table.
    void setTag(int tag);
    int tag() const { return m_family ? m_family->tag : 0; }

    db::Table DBpcomm, DBacomm, DBscomm;
    db::Table *DScomm = nullptr; // the one of the list's kind

    QTableView *Grid = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *CloseBtn = nullptr;

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The split editor of the kind on `DScomm`, shown in `mode`; posts or cancels afterwards.
    void runEditor(int mode);
    std::unique_ptr<TCommEdit> makeEditor();

    AppContext &m_ctx;
    const products::CommissionFamily *m_family = nullptr;
    db::DataSetModel *m_model = nullptr;
};

// The product editors' "C&ommission": the list of `key`'s splits, modal.
void ShowCommissionList(AppContext &ctx, QWidget *parent, const products::ProductKey &key);

// The templates of a commission library by name. OK positions the library on the chosen one.
class TfmCommLibList : public QDialog
{
    Q_OBJECT
public:
    // `library`: the editor's library table (PCOMML, ACOMML or SCOMML), open.
    explicit TfmCommLibList(db::Table &library, QWidget *parent = nullptr);

    db::Table &DSpcomml;
    QListWidget *TemplateList = nullptr;
    QPushButton *OKBtn = nullptr, *DeleteBtn = nullptr, *CancelBtn = nullptr;

    void OKBtnClick();
    void DeleteBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};
