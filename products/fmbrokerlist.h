#pragma once

// The agency's broker-dealer record ("Broker-Dealer Information"): the one BROKERS row of the
// System database that the reports print at their head. The window makes the table on first use
// (an installation does not ship it) and starts a new row while the table is empty.

#include <QDialog>

#include "platform/db/table.h"

class QPushButton;

namespace ui {
class DBEdit;
class FormStorage;
} // namespace ui

class AppContext;

// Makes BROKERS with its ByName index in the System database when it is not there; false (and
// nothing made) when the database refused, with `error` its message.
bool EnsureBrokersTable(db::Database &dbSYS, QString *error = nullptr);

class TfmBrokerList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBrokerList(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmBrokerList() override;

    db::Table DBbrokers;
    ui::DBEdit *db_number = nullptr, *db_url = nullptr;
    QPushButton *UrlBtn = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr, *CloseBtn = nullptr;

    // The web-address prefix into the URL field (alone, or in front of what is typed).
    void UrlBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void updateButtons();

    ui::FormStorage *m_storage = nullptr;
    bool m_shown = false;
};
