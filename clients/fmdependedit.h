#pragma once

// The dependent editor: one DEPEND row of the client on the client screen, a dependent of a
// private client or an employee of a group client ("Dependent Information", "Employee
// Information"), in a modal dialog. It edits the client screen's own DBdepend, so every save
// follows the screen's rules for DEPEND (sound-alike codes, search name, preferred telephone, the
// LCLIENT mirror row). Around the row: the dependent's notes, family members (FMEMBERS, edited in
// TfmFamilyEdit) and document containers, each stored by its own actions.
//
//   TfmDependEdit dlg(ctx, *fmClient);
//   dlg.EditMode = 3;                         // 3 adds a dependent, 2 edits the current one
//   if (dlg.exec() == QDialog::Accepted) ...  // saved; anything else left DEPEND as it was
//
// A new dependent's number is taken when it is saved, inside the insert's transaction, so two
// users adding dependents to one client never collide (PostNewDependent).

#include <QDialog>

#include "platform/db/table.h"

class AppContext;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TContainerGrid;
class TPersonNotes;
class TfmClient;

namespace db {
class DataSetModel;
}
namespace ui {
class DBComboBox;
class DBEdit;
class FormStorage;
}

class TfmDependEdit : public QDialog
{
    Q_OBJECT
public:
    enum Page { pgGeneral = 0, pgMore = 1, pgNotes = 2, pgFamily = 3, pgImages = 4 };
    static constexpr int HelpContext = 1100;

    TfmDependEdit(AppContext &ctx, TfmClient &screen, QWidget *parent = nullptr);
    ~TfmDependEdit() override;

    int EditMode = 2; // 3 new, 2 edit

    db::Table &DSdepend;   // the client screen's DBdepend
    db::Table DBfmembers;  // FMEMBERS of the dependent
    db::Table DBcnote;     // CNOTE of the dependent

    QTabWidget *Notebook = nullptr;
    QWidget *PanelGeneral = nullptr, *PanelMore = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr, *DialBtn = nullptr, *HelpBtn = nullptr;
    ui::DBEdit *eLastName = nullptr, *eFirstName = nullptr, *eHome = nullptr, *ePreferredPhone = nullptr,
               *eOfficeExt = nullptr, *eRelationship = nullptr, *eZipCode = nullptr;
    ui::DBComboBox *cbPreferredPhoneName = nullptr, *cbSex = nullptr, *cbStatus = nullptr, *cbProfile = nullptr;
    QLabel *AgeLabel = nullptr, *PhoneExtLabel = nullptr;
    TPersonNotes *NotesTab = nullptr;
    QTimer *DependNotesSBTimer = nullptr;
    QTableView *FamilyGrid = nullptr;
    db::DataSetModel *FamilyModel = nullptr;
    QPushButton *FamilyAddBtn = nullptr, *FamilyEditBtn = nullptr, *FamilyDeleteBtn = nullptr;
    TContainerGrid *Containers = nullptr;

    // "&Save": false when the row was refused (the editor stays open, the row in edit).
    bool SaveClick();
    void CancelClick();
    void DialClick();
    // The family dialog in mode 3 (new) or 2 (edit).
    void FamilyEditClick(int mode);
    void FamilyDeleteClick();

    // The Profile list.
    static const QStringList &Profiles();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildGeneralPanel();
    void buildMorePanel();
    void buildNotes();
    void buildFamily();
    void openTables();
    void startRow();
    void updateState();
    void tabChanged(int page);
    void lookupButtonClick(int tag);
    void showOfficeExtension();
    void calculateAge();
    bool closeNotes();

    AppContext &m_ctx;
    TfmClient &m_screen;
    ui::FormStorage *m_storage = nullptr;
    int m_page = pgGeneral;
    bool m_shown = false;
};
