#pragma once

// "Select Document": the Quick Write document picker. The client screen and the dependent editor
// turn the chosen document into a note ("Quick Merge"). Created by its caller and shown modally
// with nothing set before; after OK the caller reads DocumentName, the document's stored rich
// text in WPStore1, and whether "Automatic Merge" is ticked.

#include <QDialog>
#include <QString>

class AppContext;
class QCheckBox;
class QListWidget;
class QPushButton;
class QSplitter;

namespace ui {
class FormStorage;
}
namespace wp {
class Editor;
}

class TfmQWSelect : public QDialog
{
    Q_OBJECT
public:
    static constexpr int NameWidth = 64;

    explicit TfmQWSelect(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmQWSelect() override;

    QListWidget *DocumentList = nullptr;
    wp::Editor *Preview = nullptr;       // read only
    QCheckBox *AutoMerge = nullptr;      // "Automatic Merge"
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The results of OK.
    QString DocumentName;
    QString WPStore1;

    // OK and a double-click on a name: takes the chosen document and closes with OK; nothing
    // happens while no name is chosen.
    void OKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The stored text of the named document; an empty text when it is gone.
    QString documentText(const QString &name);
    void showChosen();

    AppContext &m_ctx;
    QSplitter *m_splitter = nullptr;
    ui::FormStorage *m_storage = nullptr;
    bool m_shown = false;
};
