#pragma once

// "Quick Dial": a short list of frequently called numbers (QDIAL) with notes, and a number box
// from which the quick dialler dials whatever it holds. A single-instance child window of the
// main window.

#include <QWidget>

#include "platform/db/table.h"

class AppContext;
class NotesEditorFrame;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
}
namespace ui {
class DBNavigator;
}

class TfmQuickDial : public QWidget
{
    Q_OBJECT
public:
    explicit TfmQuickDial(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmQuickDial() override;

    db::Table DBqdial;  // QDIAL
    db::DataSetModel *Model = nullptr;
    QTableView *Grid = nullptr;
    ui::DBNavigator *Navigator = nullptr;
    NotesEditorFrame *Notes = nullptr;
    QLineEdit *cNumber = nullptr;   // the number to dial
    QPushButton *DialBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    void DialClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
};
