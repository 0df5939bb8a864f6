#pragma once

// The rich-text notes editor every window with notes carries: the editor bound to a memo column,
// its tool bar, ruler, status bar and pop-up menu, and the commands behind them. The window that
// carries it sets its word-processing section, its merge source and what "&Merge Print..." does,
// and handles Save, Cancel, Clear and Close, which are its own.

#include <functional>

#include <QPrinter>
#include <QWidget>

#include "platform/wp/editor.h"
#include "platform/wp/lockkeys.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

namespace config {
class IniFile;
}
namespace db {
class DataSet;
}
namespace ui {
class FormStorage;
}
namespace wp {
class MemoBinding;
class Ruler;
} // namespace wp

class NotesEditorFrame : public QWidget
{
    Q_OBJECT

public:
    enum class MergePrint {
        Hidden,        // no such command
        NotAvailable,  // says "Feature Not Available Yet"
        Print,         // prints the note with its fields filled
    };

    explicit NotesEditorFrame(QWidget *parent = nullptr);
    ~NotesEditorFrame() override;

    // The notes page of an editor whose own Save and Cancel keep the note: no Save, Cancel,
    // Clear or Close tool buttons; "&Date And Time..." opens the date/time picker (no separate
    // picker item, no "&Bullets"), "&Tabs..." hidden, "Book&mark" shown disabled; a mail-merge
    // field goes in as plain "[[name]]" text (or, with MergeFields::AsObjects, as a merge field of
    // its own); "&Merge Print..." is not available; always editable.
    enum class MergeFields { AsText, AsObjects };
    void useEditorPageStyle(MergeFields mergeFields = MergeFields::AsText);

    // Pieces of that style a window takes on its own: "&Date And Time..." opens the date/time
    // picker (no separate picker item); "Book&mark" shown disabled.
    void useDateTimePicker();
    void showDisabledBookmark();
    // A "&View" menu in the pop-up menu that sets the editor's layout ("&Normal" at start), kept
    // by restoreView()/saveView() once it is there.
    void addLayoutMenu();

    // ---- what the carrying window sets ----
    QString Section;                   // word-processing defaults (TfmWPSetup, ApplyWPDefaults)
    QString DocumentFolder;            // where the file dialogs start
    MergePrint MergePrintMode = MergePrint::NotAvailable;
    // Around a merge print (the client screen puts the note into edit and cancels it afterwards).
    std::function<bool()> BeforeMergePrint;
    std::function<void()> AfterMergePrint;
    // What the tool bar's Print does, when the window asks first (unset: printNote()).
    std::function<void()> PrintCommand;
    // The user configuration (its owner gives it); nullptr: none, nothing is kept.
    config::IniFile *UserIni = nullptr;
    // The program folder, where the dictionary and the user's dictionary are looked for; empty:
    // the program's own folder.
    QString ProgramFolder;
    // Caps Lock and Num Lock as the status bar shows them.
    std::function<wp::LockKeys()> ReadLockKeys = &wp::lockKeys;

    // Binds the editor to a memo column (nullptr: unbound).
    void bind(db::DataSet *dataSet, const QString &field);
    // The fields of the note are filled from the current row of `row` (nullptr: never filled).
    void setMergeRow(db::DataSet *row, int mergeSource);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // ---- the parts ----
    wp::Editor *WPRichText;
    wp::MemoBinding *Binding;
    wp::Ruler *Ruler;
    QToolBar *ToolBar;
    QStatusBar *StatusBar;
    QLabel *PagePanel;
    QLabel *LinePanel;
    QLabel *XPosPanel;
    QLabel *CapsPanel;
    QLabel *NumPanel;
    QLabel *InsertPanel;
    QLabel *DatePanel;
    QMenu *PopupMenu;
    QMenu *RulerMenu;
    QComboBox *FontNameBox;
    QComboBox *FontSizeBox;
    QComboBox *FontColorBox;
    QComboBox *BackgroundColorBox;
    QComboBox *ParagraphColorBox;

    // Tool buttons and menu items the windows reach by name.
    QAction *PrintButton;
    QAction *PrinterSetupButton;
    QAction *FindButton;
    QAction *ReplaceButton;
    QAction *SpellCheckButton;
    QAction *SaveWPToolButton;
    QAction *CancelWPToolButton;
    QAction *ClearWPToolButton;
    QAction *CloseButton;
    QAction *UndoButton;
    QAction *PageSetupButton;
    QAction *InsertTableButton;
    QAction *InsertDateTimeButton;
    QAction *ZoomInButton;
    QAction *ZoomOutButton;
    QAction *MergePrintItem;
    QAction *DefaultsItem;
    QAction *MailMergeFieldItem;
    QAction *DateAndTimeItem;
    QAction *SelectDateAndTimeItem;
    QAction *TabsItem;
    QAction *BulletsItem;
    QMenu *BookmarkMenu = nullptr; // the editor page's disabled "Book&mark"
    QMenu *LayoutMenu = nullptr;   // "&View": the editor's layout, when the window offers it
    QAction *SaveAsItem;
    QAction *WordWrapItem;
    QAction *RulerShowItem;
    QAction *RulerHideItem;
    QAction *RulerNumbersItem;
    QAction *RulerInchesItem;
    QAction *RulerCentimetersItem;
    QAction *StatusBarShowItem;
    QAction *StatusBarHideItem;
    QAction *ToolbarShowItem;
    QAction *ToolbarHideItem;

    // ---- commands ----
    // Prints the note; `addToCopy` (a header, say) changes a copy of it before it is printed.
    void printNote(const std::function<void(QTextDocument &)> &addToCopy = {});
    void printerSetup();
    void mergePrint();
    void findText();
    void replaceText();
    void spellCheck();
    void saveAs();
    void insertCurrentDateTime();     // tool bar: "m/d/yyyy h:mmam/pm"
    void insertDateAndTime();         // menu: date " - " time
    void selectDateAndTime();         // the date/time picker
    void insertMergeFieldFromPicker();
    void openDefaults();
    void pageSetupDialog();
    void insertTableDialog();
    void insertSymbolDialog();
    void insertFileDialog();
    void insertPictureDialog(bool linked);
    void fontDialog();
    void paragraphDialog();
    void tabsDialog();
    void bulletsDialog();
    void bordersDialog();

    // The ticker's routine: the clock, Caps, Num and Ins panels.
    void tick();
    // The Page, Line and XPos panels.
    void showCaretPlace();

    // View settings kept with the window's placement; a window with two editors keeps each under
    // its own `key`.
    void restoreView(ui::FormStorage *storage, const QString &key = {});
    void saveView(ui::FormStorage *storage, const QString &key = {}) const;

    // The printer Print and Printer Setup use (it keeps the choice of Printer Setup).
    QPrinter &printer() { return m_printer; }

signals:
    void saveRequested();
    void cancelRequested();
    void clearRequested();
    void closeRequested();

private:
    void buildToolBar();
    void buildMenus();
    void buildStatusBar();
    void syncFormatControls(const QTextCharFormat &format);
    config::IniFile *userIni() const;
    QString openFileName(const QString &title, const QString &filter);
    void setRulerVisible(bool on);
    void setEditorLayout(wp::ViewMode mode);
    void setStatusBarVisible(bool on);
    void setToolBarVisible(bool on);

    QPrinter m_printer;
    QActionGroup *m_tabKinds = nullptr;
    QAction *m_cycleItem = nullptr;
    QMenu *m_insertMenu = nullptr;
    bool m_syncing = false;
    bool m_mergeFieldsAsText = false;
};
