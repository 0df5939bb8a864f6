#pragma once

// "Imaging": the containers of every person in one grid (the imaging browser), with the filter
// window, sorting by the column titles, a preview of the chosen document, Open (the document
// editor), Delete and the container report. A tool window of the main window, at most one.

#include <functional>

#include <QWidget>

#include "correspondence/imagelist.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/printjob.h"

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TfmImageFilter;

namespace db {
class DataSetModel;
}
namespace pdf {
class Viewer;
}

class TfmImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TfmImageView(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmImageView() override;

    db::Query qImageView;  // the list
    db::Table DBcimage;    // the chosen container, whole (its document)

    QPushButton *FilterBtn = nullptr, *OpenBtn = nullptr, *DeleteBtn = nullptr, *PrintBtn = nullptr, *CloseBtn = nullptr;
    QPushButton *NameBtn = nullptr;  // "&Name", a toggle
    QLineEdit *NameSearch = nullptr;
    QTableView *Grid = nullptr;
    QLabel *SearchNameLabel = nullptr, *KeyWordsLabel = nullptr, *ImageDateLabel = nullptr, *IDLabel = nullptr;
    QWidget *PreviewPanel = nullptr;
    pdf::Viewer *Preview = nullptr;
    QComboBox *PreviewZoom = nullptr;
    TfmImageFilter *fmImageFilter = nullptr;

    // The document editor on the chosen container; the program's wiring sets it (unset, the
    // editor of this program is used).
    std::function<void(db::DataSet &containers, QWidget *parent)> OpenEditor;

    // Where the container report goes: the setup dialog's choice (tests send it to memory).
    report::PrintOptions ReportOutput;

    // The grid's columns.
    enum { NameColumn = 0, TypeColumn = 1, DescriptionColumn = 2 };

    void BuildList();
    void FilterBtnClick();
    void OpenClick();
    void DeleteClick();
    void PrintClick();
    void NameBtnClick();
    void TitleClick(int column);
    void NameSearchChange(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rowChanged();
    void follow();
    void showPreview();

    AppContext &m_ctx;
    db::DataSetModel *m_model = nullptr;
    ImageListOrder m_order;
    bool m_typeDescending = false;
    bool m_descriptionDescending = false;
    bool m_shown = false;
};
