/*
 * Builds a rich text editing pane around one wp::Editor: tool bar, ruler, status bar and popup
 * menus, with the commands behind them. A command typically runs a dialog, stops if it is
 * cancelled, and then hands the result to the editor. Save, cancel, clear and close are only
 * signalled, for the owner to carry out. In the other direction, caret and format changes in the
 * editor flow back to the status panels and font boxes. The host adapts the pane after
 * construction, and must call addLayoutMenu before restoreView if the saved layout is to be
 * restored.
 */
#include "clients/noteseditorframe.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/fmmergefields.h"
#include "clients/fmselectdtformat.h"
#include "clients/fmwpsetup.h"
#include "clients/mergefields.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/wp/bordersdialog.h"
#include "platform/wp/bulletsdialog.h"
#include "platform/wp/finddialog.h"
#include "platform/wp/memobinding.h"
#include "platform/wp/pagesetupdialog.h"
#include "platform/wp/paragraphdialog.h"
#include "platform/wp/ruler.h"
#include "platform/wp/spelldialog.h"
#include "platform/wp/spelling.h"
#include "platform/wp/symboldialog.h"
#include "platform/wp/tabledialog.h"
#include "platform/wp/tabsdialog.h"
#include "shell/core/utils.h"

namespace {

// Tool button pictures: a few letters or lines drawn at button size.
QIcon glyphIcon(const QString &text, const std::function<void(QFont &)> &style = {})
{
    // The same 20 by 20 as the tool bar's icon size, so the picture is shown without scaling.
    QPixmap pixmap(20, 20);
    // A new QPixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f(QStringLiteral("Liberation Serif"));
    // Three letters or more need the small font to fit: "Prn" is drawn at 9 pixels, "B" at 14.
    f.setPixelSize(text.size() > 2 ? 9 : 14);
    // Runs after family and size are set, so the callback can change either of them as well as add
    // bold or italic.
    if (style)
        style(f);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Draws a tiny paragraph of five lines whose edges show the alignment.
QIcon alignIcon(Qt::Alignment alignment)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1.5));
    const int widths[] = {14, 9, 14, 9, 12};
    for (int i = 0; i < 5; ++i) {
        const int w = alignment == Qt::AlignJustify ? 14 : widths[i];
        int x = 3;
        if (alignment == Qt::AlignHCenter)
            x = 3 + (14 - w) / 2;
        else if (alignment == Qt::AlignRight)
            x = 17 - w;
        p.drawLine(x, 4 + i * 3, x + w, 4 + i * 3);
    }
    return QIcon(pixmap);
}

// Fills a box with the standard colors in their own order. The color itself is kept as the item's
// data, so the handlers in buildToolBar read it back without going through the name.
QComboBox *colorBox(QWidget *parent, const char *name, const QString &tip)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    for (int i = 0; i < wp::standardColors().size(); ++i) {
        QPixmap swatch(14, 14);
        swatch.fill(wp::standardColors()[i]);
        box->addItem(QIcon(swatch), wp::standardColorName(i), wp::standardColors()[i]);
    }
    return box;
}

// Where the user's own dictionary lives: the program folder when it can be written, else the
// user's data folder (a program installed for all users cannot write its own folder).
QString userDictionaryPath(const QString &programFolder)
{
    const QString inProgram = QDir(programFolder).filePath(QStringLiteral("USERDCT.TXT"));
    // An existing file must itself be writable; a missing one needs a folder in which it can be
    // created. Testing the folder alone would accept a read-only dictionary.
    if (QFileInfo::exists(inProgram) ? QFileInfo(inProgram).isWritable() : QFileInfo(programFolder).isWritable())
        return inProgram;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The data folder may not exist yet on a first run, and a file cannot be created in a missing
    // folder.
    QDir().mkpath(data);
    return QDir(data).filePath(QStringLiteral("USERDCT.TXT"));
}

} // namespace

NotesEditorFrame::NotesEditorFrame(QWidget *parent) : QWidget(parent)
{
    // The editor comes first because the binding, the ruler and the lambdas made in the build
    // calls take its pointer. The layout and the context menus further down need the widgets that
    // those calls create.
    WPRichText = new wp::Editor(this);
    WPRichText->setObjectName(QStringLiteral("WPRichText"));
    Binding = new wp::MemoBinding(WPRichText, this);
    Ruler = new wp::Ruler(WPRichText, this);
    buildToolBar();
    buildMenus();
    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Ruler);
    // The stretch of 1 gives the editor the spare height; the bars keep their own.
    layout->addWidget(WPRichText, 1);
    layout->addWidget(StatusBar);

    WPRichText->setContextMenu(PopupMenu);
    Ruler->setContextMenu(RulerMenu);
    connect(WPRichText, &wp::Editor::caretPlaceChanged, this, &NotesEditorFrame::showCaretPlace);
    connect(WPRichText, &QTextEdit::currentCharFormatChanged, this, &NotesEditorFrame::syncFormatControls);
    connect(WPRichText, &wp::Editor::overwriteModeChanged, this, [this](bool overwrite) {
        InsertPanel->setText(overwrite ? QStringLiteral(" ") : QStringLiteral("Ins"));
    });
    // Arial 11 agrees with the first values buildToolBar puts in FontNameBox and FontSizeBox.
    WPRichText->setCurrentCharFormat(wp::defaultCharFormat(QStringLiteral("Arial"), 11));
    // Fills the panels at once; otherwise they would stay blank until the caret first moves.
    showCaretPlace();
}

NotesEditorFrame::~NotesEditorFrame() = default;

config::IniFile *NotesEditorFrame::userIni() const
{
    return UserIni;
}

void NotesEditorFrame::bind(db::DataSet *dataSet, const QString &field)
{
    Binding->bind(dataSet, field);
}

// Sets the row that merge fields take their text from. The handler refers to the dataset without
// owning it, so call this with a null row before the dataset goes away.
void NotesEditorFrame::setMergeRow(db::DataSet *row, int mergeSource)
{
    if (!row) {
        // An empty handler drops the reference to the earlier row.
        WPRichText->setMergeTextHandler({});
        return;
    }
    WPRichText->setMergeTextHandler(MergeTextHandlerFor(*row, mergeSource));
}

// Changes a newly built frame to the style of an editor page: commands that belong to the notes
// window are hidden, the date item opens the picker and the bookmark menu is shown disabled. It
// ends by making the text editable, so a host that wants it read-only must say so afterwards.
void NotesEditorFrame::useEditorPageStyle(MergeFields mergeFields)
{
    for (QAction *a : {SaveWPToolButton, CancelWPToolButton, ClearWPToolButton, CloseButton, SelectDateAndTimeItem,
                       TabsItem, BulletsItem})
        a->setVisible(false);
    useDateTimePicker();
    showDisabledBookmark();
    // Read later by insertMergeFieldFromPicker, to choose between plain text and a real field.
    m_mergeFieldsAsText = mergeFields == MergeFields::AsText;
    // The menu item stays, but mergePrint answers it with a message alone.
    MergePrintMode = MergePrint::NotAvailable;
    setReadOnly(false);
}

void NotesEditorFrame::useDateTimePicker()
{
    SelectDateAndTimeItem->setVisible(false);
    DateAndTimeItem->setText(QStringLiteral("&Date And Time..."));
    // Drops the insertDateAndTime connection made in buildMenus. Without this, one click would
    // insert the present time and open the picker as well; it also keeps repeated calls from
    // opening several pickers.
    disconnect(DateAndTimeItem, &QAction::triggered, nullptr, nullptr);
    connect(DateAndTimeItem, &QAction::triggered, this, [this] { selectDateAndTime(); });
}

void NotesEditorFrame::showDisabledBookmark()
{
    // The pointer doubles as the mark that the menu is already there, so a second call adds
    // nothing.
    if (BookmarkMenu)
        return;
    BookmarkMenu = new QMenu(QStringLiteral("Book&mark"), m_insertMenu);
    BookmarkMenu->addAction(QStringLiteral("&At Current Position"))->setEnabled(false);
    BookmarkMenu->addAction(QStringLiteral("&Set Selected Text As Bookmark"))->setEnabled(false);
    // insertMenu returns the action that opens the submenu; disabling it greys the whole entry.
    // MailMergeFieldItem must exist by now, as it marks the place.
    m_insertMenu->insertMenu(MailMergeFieldItem, BookmarkMenu)->setEnabled(false);
}

namespace {

// One entry of the view menu. The table below serves both addLayoutMenu, which makes the actions,
// and restoreView, which accepts a stored mode only when it is listed here.
struct LayoutItem
{
    const char *caption;
    wp::ViewMode mode;
};
constexpr LayoutItem LayoutItems[] = {{"&Normal", wp::ViewMode::Normal},
                                      {"&Layout", wp::ViewMode::Layout},
                                      {"&Full Layout", wp::ViewMode::FullLayout},
                                      {"&Page Gap", wp::ViewMode::PageGap},
                                      {"&Manual Page Break", wp::ViewMode::ManualPageBreak}};

} // namespace

// Adds the view menu once; later calls return at the first test. Hosts that skip it get no layout
// setting in restoreView and saveView, since both look at LayoutMenu.
void NotesEditorFrame::addLayoutMenu()
{
    if (LayoutMenu)
        return;
    LayoutMenu = new QMenu(QStringLiteral("&View"), PopupMenu);
    LayoutMenu->setObjectName(QStringLiteral("LayoutMenu"));
    // An action group is exclusive by default, so picking one mode clears the tick of the one
    // before.
    auto *group = new QActionGroup(LayoutMenu);
    for (const LayoutItem &item : LayoutItems) {
        QAction *a = LayoutMenu->addAction(QString::fromLatin1(item.caption));
        a->setCheckable(true);
        // setEditorLayout finds the action to tick by this number.
        a->setData(int(item.mode));
        // The editor may have been given another mode before the menu was made, so the first tick
        // is taken from it.
        a->setChecked(item.mode == WPRichText->viewMode());
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode = item.mode] { WPRichText->setViewMode(mode); });
    }
    // Beside the other view settings: after the tool bar's menu, before "&Word Wrap".
    PopupMenu->insertMenu(WordWrapItem, LayoutMenu);
}

// Changes the mode from code and keeps the menu in step. Ticking an action does not fire
// triggered, so the menu does not call back into the editor. Without a menu only the editor is
// changed.
void NotesEditorFrame::setEditorLayout(wp::ViewMode mode)
{
    WPRichText->setViewMode(mode);
    if (LayoutMenu)
        for (QAction *a : LayoutMenu->actions())
            a->setChecked(a->data().toInt() == int(mode));
}

void NotesEditorFrame::setReadOnly(bool readOnly)
{
    // The state is kept in the binding, which isReadOnly asks as well; the frame has no copy that
    // could differ.
    Binding->setReadOnly(readOnly);
}

bool NotesEditorFrame::isReadOnly() const
{
    return Binding->isReadOnly();
}

// ---- building ----

void NotesEditorFrame::buildToolBar()
{
    // Builds the buttons first and the font and color boxes after them. The editor must already
    // exist, since the lambdas copy its pointer.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    wp::Editor *e = WPRichText;
    // The hint serves as text, tool tip and object name, so rewording a hint also renames the
    // action for code that finds it by name. Some buttons are given a fixed name right after.
    auto add = [this](const QIcon &icon, const QString &hint, auto slot) {
        QAction *a = ToolBar->addAction(icon, hint);
        a->setToolTip(hint);
        a->setObjectName(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QStyle *st = style();
    // PrintCommand is looked at on each click, so the host may set or change it after the frame is
    // built. When set, it replaces printNote entirely.
    PrintButton = add(glyphIcon(QStringLiteral("Prn")), QStringLiteral("Print"), [this] {
        if (PrintCommand)
            PrintCommand();
        else
            printNote();
    });
    PrinterSetupButton = add(glyphIcon(QStringLiteral("Set")), QStringLiteral("Printer Setup"), [this] { printerSetup(); });
    FindButton = add(glyphIcon(QStringLiteral("Fnd")), QStringLiteral("Find"), [this] { findText(); });
    ReplaceButton = add(glyphIcon(QStringLiteral("Rep")), QStringLiteral("Replace"), [this] { replaceText(); });
    SpellCheckButton = add(glyphIcon(QStringLiteral("ABC")), QStringLiteral("Spell Check"), [this] { spellCheck(); });
    ToolBar->addSeparator();
    add(glyphIcon(QStringLiteral("N")), QStringLiteral("Normal"), [e] { e->setNormalText(); });
    add(glyphIcon(QStringLiteral("B"), [](QFont &f) { f.setBold(true); }), QStringLiteral("Bold"), [e] { e->toggleBold(); });
    add(glyphIcon(QStringLiteral("I"), [](QFont &f) { f.setItalic(true); }), QStringLiteral("Italic"), [e] { e->toggleItalic(); });
    add(glyphIcon(QStringLiteral("U"), [](QFont &f) { f.setUnderline(true); }), QStringLiteral("Underline"), [e] { e->toggleUnderline(); });
    add(glyphIcon(QStringLiteral("x\u00b2")), QStringLiteral("Superscript"), [e] { e->toggleSuperscript(); });
    add(glyphIcon(QStringLiteral("x\u2082")), QStringLiteral("Subscript"), [e] { e->toggleSubscript(); });
    add(glyphIcon(QStringLiteral("S"), [](QFont &f) { f.setStrikeOut(true); }), QStringLiteral("Strikeout"), [e] { e->toggleStrikeOut(); });
    add(glyphIcon(QStringLiteral("H"), [](QFont &f) { f.setUnderline(true); f.setItalic(true); }), QStringLiteral("Hidden"), [e] { e->toggleHidden(); });
    ToolBar->addSeparator();
    add(alignIcon(Qt::AlignLeft), QStringLiteral("Align Left"), [e] { e->setParagraphAlignment(Qt::AlignLeft); });
    add(alignIcon(Qt::AlignHCenter), QStringLiteral("Align Center"), [e] { e->setParagraphAlignment(Qt::AlignHCenter); });
    add(alignIcon(Qt::AlignJustify), QStringLiteral("Align Full"), [e] { e->setParagraphAlignment(Qt::AlignJustify); });
    add(alignIcon(Qt::AlignRight), QStringLiteral("Align Right"), [e] { e->setParagraphAlignment(Qt::AlignRight); });
    ToolBar->addSeparator();
    add(glyphIcon(QStringLiteral("All")), QStringLiteral("Select All"), [e] { e->selectAll(); });
    add(glyphIcon(QStringLiteral("-All")), QStringLiteral("Deselect All"), [e] {
        // textCursor() returns a copy, so the cleared selection has to be set back. The caret
        // keeps its place.
        QTextCursor c = e->textCursor();
        c.clearSelection();
        e->setTextCursor(c);
    });
    add(glyphIcon(QStringLiteral("Cut")), QStringLiteral("Cut"), [e] {
        // The order matters: beginChange is asked last, so a cut that would do nothing in a
        // read-only text or without a selection does not begin a change. If it refuses, the text
        // stays.
        if (!e->isReadOnly() && e->textCursor().hasSelection() && e->beginChange())
            e->cut();
    });
    add(glyphIcon(QStringLiteral("Cpy")), QStringLiteral("Copy"), [e] { e->copy(); });
    add(glyphIcon(QStringLiteral("Pst")), QStringLiteral("Paste"), [e] { e->paste(); });
    ToolBar->addSeparator();
    // Nothing is stored here; the owner of the frame answers the signal.
    SaveWPToolButton = add(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save Changes"), [this] { emit saveRequested(); });
    SaveWPToolButton->setObjectName(QStringLiteral("SaveWPToolButton"));
    CancelWPToolButton = add(st->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel Changes"), [this] { emit cancelRequested(); });
    CancelWPToolButton->setObjectName(QStringLiteral("CancelWPToolButton"));
    UndoButton = add(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Undo"), [e] {
        // Like Cut, this asks for a change only when there is something to undo.
        if (!e->isReadOnly() && e->document()->isUndoAvailable() && e->beginChange())
            e->undo();
    });
    PageSetupButton = add(glyphIcon(QStringLiteral("Pg")), QStringLiteral("Page Setup"), [this] { pageSetupDialog(); });
    InsertTableButton = add(glyphIcon(QStringLiteral("Tbl")), QStringLiteral("Insert Table"), [this] { insertTableDialog(); });
    InsertDateTimeButton = add(glyphIcon(QStringLiteral("D/T")), QStringLiteral("Insert Current Date and Time"),
                               [this] { insertCurrentDateTime(); });
    // Table commands the notes editor shows but does not offer.
    for (const char *hint : {"Select Row", "Insert Row", "Delete Row", "Select Column"}) {
        // The action is disabled, so its empty slot is just there to satisfy the helper.
        QAction *a = add(glyphIcon(QStringLiteral("Row")), QString::fromLatin1(hint), [] {});
        a->setEnabled(false);
    }
    ZoomInButton = add(glyphIcon(QStringLiteral("+")), QStringLiteral("Zoom In"), [e] { e->zoomIn(); });
    ZoomOutButton = add(glyphIcon(QStringLiteral("-")), QStringLiteral("Zoom Out"), [e] { e->zoomOut(); });
    ClearWPToolButton = add(st->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Clear all text and attributes"),
                            [this] { emit clearRequested(); });
    ClearWPToolButton->setObjectName(QStringLiteral("ClearWPToolButton"));
    CloseButton = add(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"), [this] { emit closeRequested(); });
    ToolBar->addSeparator();

    FontNameBox = new QComboBox(ToolBar);
    FontNameBox->setObjectName(QStringLiteral("FontNameBox"));
    FontNameBox->setEditable(true);
    QStringList families = QFontDatabase::families();
    // These names are offered even where the fonts are not installed. They are added before the
    // sort, so they land in alphabetical place.
    for (const char *name : {"Arial", "Times New Roman", "Courier New"})
        if (!families.contains(QLatin1String(name)))
            families << QString::fromLatin1(name);
    families.sort(Qt::CaseInsensitive);
    FontNameBox->addItems(families);
    FontNameBox->setCurrentText(QStringLiteral("Arial"));
    FontSizeBox = new QComboBox(ToolBar);
    FontSizeBox->setObjectName(QStringLiteral("FontSizeBox"));
    FontSizeBox->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSizeBox->addItem(QString::number(size));
    FontSizeBox->setCurrentText(QStringLiteral("11"));
    FontColorBox = colorBox(ToolBar, "FontColorBox", QStringLiteral("Font Color"));
    BackgroundColorBox = colorBox(ToolBar, "BackgroundColorBox", QStringLiteral("Background Color"));
    ParagraphColorBox = colorBox(ToolBar, "ParagraphColorBox", QStringLiteral("Paragraph Color"));
    BackgroundColorBox->setCurrentIndex(15);
    ParagraphColorBox->setCurrentIndex(15);
    for (QWidget *w : {static_cast<QWidget *>(FontNameBox), static_cast<QWidget *>(FontSizeBox), static_cast<QWidget *>(FontColorBox),
                       static_cast<QWidget *>(BackgroundColorBox), static_cast<QWidget *>(ParagraphColorBox)})
        ToolBar->addWidget(w);
    // m_syncing is set while syncFormatControls writes to the boxes, so a value shown for the
    // caret is not applied to the text as if the user had chosen it.
    connect(FontNameBox, &QComboBox::textActivated, this, [this](const QString &family) {
        if (!m_syncing)
            WPRichText->setTextFont(family);
    });
    connect(FontSizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        // The box can be typed into, so the text is checked: "10.5" is applied, while "abc" and
        // "0" are ignored.
        const double size = text.toDouble(&ok);
        if (!m_syncing && ok && size >= 1 && size <= 1638)
            WPRichText->setTextSize(size);
    });
    connect(FontColorBox, &QComboBox::activated, this, [this](int i) {
        WPRichText->setTextForeground(FontColorBox->itemData(i).value<QColor>());
    });
    connect(BackgroundColorBox, &QComboBox::activated, this, [this](int i) {
        const QColor c = BackgroundColorBox->itemData(i).value<QColor>();
        // White stands for no background: an invalid QColor is passed on instead of the color
        // white.
        WPRichText->setTextBackground(c == Qt::white ? QColor() : c);
    });
    connect(ParagraphColorBox, &QComboBox::activated, this, [this](int i) {
        const QColor c = ParagraphColorBox->itemData(i).value<QColor>();
        // The same rule as for the text background: choosing white passes an invalid color.
        WPRichText->setParagraphBackground(c == Qt::white ? QColor() : c);
    });
}

void NotesEditorFrame::buildMenus()
{
    // Must run after the editor and ruler exist. The actions kept in members are needed later, to
    // change their captions, hide them, tick them or mark a place in the menu.
    wp::Editor *e = WPRichText;
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));

    QMenu *edit = PopupMenu->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")), this, [e] {
        // The same tests as the tool bar's Cut, in the same order.
        if (!e->isReadOnly() && e->textCursor().hasSelection() && e->beginChange())
            e->cut();
    });
    edit->addAction(QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")), e, &QTextEdit::copy);
    edit->addAction(QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")), e, &QTextEdit::paste);
    edit->addAction(QStringLiteral("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")), e, &QTextEdit::selectAll);

    // Kept in a member because showDisabledBookmark inserts its submenu here later.
    QMenu *insert = m_insertMenu = PopupMenu->addMenu(QStringLiteral("&Insert"));
    insert->addAction(QStringLiteral("Page &Break"), this, [e] { e->insertPageBreak(); });
    // Inserts a fixed format at once, until useDateTimePicker turns it into the command that opens
    // the picker.
    DateAndTimeItem = insert->addAction(QStringLiteral("&Date And Time"), this, [this] { insertDateAndTime(); });
    SelectDateAndTimeItem = insert->addAction(QStringLiteral("&Select Date And Time..."), this, [this] { selectDateAndTime(); });
    insert->addAction(QStringLiteral("&Table"), this, [this] { insertTableDialog(); });
    insert->addAction(QStringLiteral("&Symbol"), this, [this] { insertSymbolDialog(); });
    insert->addAction(QStringLiteral("&File..."), this, [this] { insertFileDialog(); });
    QMenu *picture = insert->addMenu(QStringLiteral("&Picture"));
    picture->addAction(QStringLiteral("&Link to file..."), this, [this] { insertPictureDialog(true); });
    picture->addAction(QStringLiteral("&Embedded in text..."), this, [this] { insertPictureDialog(false); });
    MailMergeFieldItem = insert->addAction(QStringLiteral("&Mail Merge Field..."), this, [this] { insertMergeFieldFromPicker(); });

    QMenu *format = PopupMenu->addMenu(QStringLiteral("&Format"));
    format->addAction(QStringLiteral("&Font..."), this, [this] { fontDialog(); });
    format->addAction(QStringLiteral("&Paragraph..."), this, [this] { paragraphDialog(); });
    TabsItem = format->addAction(QStringLiteral("&Tabs..."), this, [this] { tabsDialog(); });
    BulletsItem = format->addAction(QStringLiteral("&Bullets"), this, [this] { bulletsDialog(); });

    QMenu *ruler = PopupMenu->addMenu(QStringLiteral("&Ruler"));
    // The group makes Show and Hide exclude each other, so one of the two is ticked.
    auto *rulerShown = new QActionGroup(this);
    RulerShowItem = ruler->addAction(QStringLiteral("&Show"), this, [this] { setRulerVisible(true); });
    RulerHideItem = ruler->addAction(QStringLiteral("&Hide"), this, [this] { setRulerVisible(false); });
    for (QAction *a : {RulerShowItem, RulerHideItem}) {
        a->setCheckable(true);
        rulerShown->addAction(a);
    }
    // setChecked does not fire triggered, so this sets the tick without calling setRulerVisible.
    RulerShowItem->setChecked(true);
    // For a checkable action, triggered carries the new state, which goes straight to the ruler.
    RulerNumbersItem = ruler->addAction(QStringLiteral("&Numbers"), this, [this](bool on) { Ruler->setShowNumbers(on); });
    RulerNumbersItem->setCheckable(true);
    RulerNumbersItem->setChecked(true);
    auto *units = new QActionGroup(this);
    RulerInchesItem = ruler->addAction(QStringLiteral("&Inches"), this, [this] { Ruler->setUnits(wp::Ruler::Units::Inches); });
    RulerCentimetersItem = ruler->addAction(QStringLiteral("&Centimeters"), this, [this] { Ruler->setUnits(wp::Ruler::Units::Centimeters); });
    for (QAction *a : {RulerInchesItem, RulerCentimetersItem}) {
        a->setCheckable(true);
        units->addAction(a);
    }
    RulerInchesItem->setChecked(true);

    QMenu *status = PopupMenu->addMenu(QStringLiteral("&Status Bar"));
    auto *statusShown = new QActionGroup(this);
    StatusBarShowItem = status->addAction(QStringLiteral("&Show"), this, [this] { setStatusBarVisible(true); });
    StatusBarHideItem = status->addAction(QStringLiteral("&Hide"), this, [this] { setStatusBarVisible(false); });
    QMenu *tools = PopupMenu->addMenu(QStringLiteral("&Toolbar"));
    auto *toolsShown = new QActionGroup(this);
    ToolbarShowItem = tools->addAction(QStringLiteral("&Show"), this, [this] { setToolBarVisible(true); });
    ToolbarHideItem = tools->addAction(QStringLiteral("&Hide"), this, [this] { setToolBarVisible(false); });
    // Two separate groups are needed: with a single one, hiding the tool bar would clear the tick
    // of the status bar's pair.
    for (auto [a, group] : {std::pair{StatusBarShowItem, statusShown}, std::pair{StatusBarHideItem, statusShown},
                            std::pair{ToolbarShowItem, toolsShown}, std::pair{ToolbarHideItem, toolsShown}}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    StatusBarShowItem->setChecked(true);
    ToolbarShowItem->setChecked(true);

    // Besides switching the wrap, this item marks the place where addLayoutMenu puts its menu.
    WordWrapItem = PopupMenu->addAction(QStringLiteral("&Word Wrap"), this, [e](bool on) { e->setWordWrap(on); });
    WordWrapItem->setCheckable(true);
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("Paragraph &Borders..."), this, [this] { bordersDialog(); });
    PopupMenu->addAction(QStringLiteral("Borders E&nd"), this, [e] { e->endBorder(); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("&Page Setup..."), this, [this] { pageSetupDialog(); });
    SaveAsItem = PopupMenu->addAction(QStringLiteral("Save &As"), this, [this] { saveAs(); });
    // MergePrintMode is read when the item is chosen, so the host may set it after the menus are
    // built.
    MergePrintItem = PopupMenu->addAction(QStringLiteral("&Merge Print..."), this, [this] { mergePrint(); });
    DefaultsItem = PopupMenu->addAction(QStringLiteral("&Defaults..."), this, [this] { openDefaults(); });

    RulerMenu = new QMenu(this);
    RulerMenu->setObjectName(QStringLiteral("RulerMenu"));
    // The four kinds and Cycle share one group: the ruler either places one fixed kind or goes
    // through them.
    m_tabKinds = new QActionGroup(this);
    const std::pair<const char *, wp::TabKind> kinds[] = {
        {"Left", wp::TabKind::Left}, {"Right", wp::TabKind::Right}, {"Decimal", wp::TabKind::Decimal}, {"Center", wp::TabKind::Center}};
    for (const auto &[name, kind] : kinds) {
        // The init capture copies the kind; before C++20 a lambda cannot capture a structured
        // binding by its name.
        QAction *a = RulerMenu->addAction(QString::fromLatin1(name), this, [this, k = kind] {
            // A fixed kind has to end cycling first, or the choice of Cycle would stay in force
            // beside it.
            Ruler->setCycleKinds(false);
            Ruler->setTabKind(k);
        });
        a->setCheckable(true);
        m_tabKinds->addAction(a);
        if (kind == wp::TabKind::Left)
            a->setChecked(true);
    }
    m_cycleItem = RulerMenu->addAction(QStringLiteral("Cycle"), this, [this] { Ruler->setCycleKinds(true); });
    m_cycleItem->setCheckable(true);
    m_tabKinds->addAction(m_cycleItem);
    RulerMenu->addSeparator();
    RulerMenu->addAction(QStringLiteral("Clear All Tabs"), this, [this] {
        WPRichText->clearAllTabs();
        // The tabs belong to the editor, so the ruler is asked to repaint itself without them.
        Ruler->update();
    });
}

void NotesEditorFrame::buildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The fixed width keeps the panels from shifting when their text changes, for example from
    // "Caps" to a blank.
    auto panel = [this](const char *name, int width, const QString &text = QString()) {
        auto *label = new QLabel(text, StatusBar);
        label->setObjectName(QLatin1String(name));
        label->setFixedWidth(width);
        StatusBar->addWidget(label);
        return label;
    };
    PagePanel = panel("Page", 90);
    LinePanel = panel("Line", 35);
    XPosPanel = panel("XPos", 35);
    CapsPanel = panel("Caps", 50, QStringLiteral(" "));
    NumPanel = panel("Num", 50, QStringLiteral(" "));
    InsertPanel = panel("Insert", 50, QStringLiteral("Ins"));
    // Stays empty until the first tick().
    DatePanel = panel("Date", 100);
}

void NotesEditorFrame::syncFormatControls(const QTextCharFormat &format)
{
    // Marks the box changes below as coming from the text, for the handlers connected in
    // buildToolBar. It must be cleared again at the end, or font choices would be ignored from
    // then on.
    m_syncing = true;
    const QStringList families = format.fontFamilies().toStringList();
    // A format without a family leaves the box as it was. Of several families the first is shown.
    if (!families.isEmpty() && !families.first().isEmpty())
        FontNameBox->setCurrentText(families.first());
    // The size is 0 when the format sets none; the box then keeps its last value.
    if (format.fontPointSize() > 0)
        FontSizeBox->setCurrentText(QString::number(format.fontPointSize()));
    m_syncing = false;
}

void NotesEditorFrame::setRulerVisible(bool on)
{
    // Widget and tick are changed together, whether the call comes from the menu or from
    // restoreView. The tick is what saveView stores.
    Ruler->setVisible(on);
    (on ? RulerShowItem : RulerHideItem)->setChecked(true);
}

void NotesEditorFrame::setStatusBarVisible(bool on)
{
    StatusBar->setVisible(on);
    (on ? StatusBarShowItem : StatusBarHideItem)->setChecked(true);
}

void NotesEditorFrame::setToolBarVisible(bool on)
{
    // Storing the tick rather than the widget's visibility matters: a child widget also reports
    // itself invisible while its window is hidden.
    ToolBar->setVisible(on);
    (on ? ToolbarShowItem : ToolbarHideItem)->setChecked(true);
}

// ---- status bar ----

void NotesEditorFrame::showCaretPlace()
{
    const wp::CaretPlace place = WPRichText->caretPlace();
    PagePanel->setText(QStringLiteral(" Page ") + QString::number(place.page));
    LinePanel->setText(QString::number(place.line));
    XPosPanel->setText(QString::number(place.column));
}

// Refreshes the panels for the clock and the keys. No timer is started here; the date and key
// panels change only when this is called.
void NotesEditorFrame::tick()
{
    DatePanel->setText(os::formatDateTime(QStringLiteral("m/d/yyyy h:mm:ssam/pm"), os::now()));
    // ReadLockKeys is optional; without it a default LockKeys is shown.
    const wp::LockKeys keys = ReadLockKeys ? ReadLockKeys() : wp::LockKeys{};
    CapsPanel->setText(keys.capsLock ? QStringLiteral("Caps") : QStringLiteral(" "));
    NumPanel->setText(keys.numLock ? QStringLiteral("Num") : QStringLiteral(" "));
    InsertPanel->setText(WPRichText->overwriteMode() ? QStringLiteral(" ") : QStringLiteral("Ins"));
}

// ---- commands ----

void NotesEditorFrame::printNote(const std::function<void(QTextDocument &)> &addToCopy)
{
    // A cancelled printer choice ends the command before anything is copied or printed.
    if (!wp::choosePrinter(m_printer, this))
        return;
    wp::PrintOptions options;
    // At least one copy is asked for, even if the printer reports a smaller count.
    options.copies = std::max(1, m_printer.copyCount());
    options.title = window()->windowTitle();
    QString error;
    bool printed = false;
    // An empty function counts as false, so without additions the editor prints its own document.
    if (addToCopy) {
        // What is added for the printout goes on a copy; the note is never changed to print it.
        const std::unique_ptr<QTextDocument> copy = wp::printCopy(*WPRichText->document());
        addToCopy(*copy);
        printed = wp::printDocument(*copy, m_printer, options, &error);
    } else {
        printed = WPRichText->print(m_printer, options, &error);
    }
    if (!printed)
        ui::showError(error, this);
}

void NotesEditorFrame::printerSetup()
{
    // Works on the same m_printer as printNote and mergePrint, so what is set here is there when
    // they next ask.
    wp::choosePrinter(m_printer, this);
}

void NotesEditorFrame::mergePrint()
{
    // Hidden stops without a word, NotAvailable tells the user, and Print alone goes on to the
    // code below.
    switch (MergePrintMode) {
    case MergePrint::Hidden:
        return;
    case MergePrint::NotAvailable:
        ui::showInformation(QStringLiteral("Feature Not Available Yet"), this);
        return;
    case MergePrint::Print:
        break;
    }
    // The printer is chosen before the hooks run, so cancelling here calls neither
    // BeforeMergePrint nor AfterMergePrint.
    if (!wp::choosePrinter(m_printer, this))
        return;
    // The host can stop the job by returning false; AfterMergePrint is then not called.
    if (BeforeMergePrint && !BeforeMergePrint())
        return;
    // The merged text is printed from a copy: the note itself, and the row under it, stay as
    // they are (a locked note can be merge-printed too).
    const std::unique_ptr<QTextDocument> merged = WPRichText->mergedCopy();
    wp::PrintOptions options;
    options.copies = std::max(1, m_printer.copyCount());
    options.title = window()->windowTitle();
    QString error;
    const bool printed = wp::printDocument(*merged, m_printer, options, &error);
    // Runs after a failed print too, and before the error box, so what the host began in
    // BeforeMergePrint is ended before the user has to answer.
    if (AfterMergePrint)
        AfterMergePrint();
    if (!printed)
        ui::showError(error, this);
}

void NotesEditorFrame::findText()
{
    auto *dlg = new wp::FindDialog(WPRichText, false, this);
    // The dialog is shown without waiting for it, so it cannot live on the stack; it deletes
    // itself when closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setFindText(WPRichText->textCursor().selectedText());
    dlg->show();
}

void NotesEditorFrame::replaceText()
{
    // Differs from findText in the second argument alone.
    auto *dlg = new wp::FindDialog(WPRichText, true, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setFindText(WPRichText->textCursor().selectedText());
    dlg->show();
}

void NotesEditorFrame::spellCheck()
{
    // A ProgramFolder set by the host goes before the program's own folder. It is used for the
    // dictionary search and for the place of the user's own words.
    const QString folder = ProgramFolder.isEmpty() ? GetProgramFolder() : ProgramFolder;
    const auto [affix, dictionary] = wp::SpellChecker::findDictionary(folder, QStringLiteral("ENGLISH"));
    wp::SpellChecker checker(affix, dictionary, userDictionaryPath(folder));
    // Tested before the caret is moved, so a missing dictionary leaves the user's place in the
    // text alone.
    if (!checker.isValid()) {
        ui::showError(QStringLiteral("The English dictionary is not installed."), this);
        return;
    }
    // The check starts at the beginning of the text.
    QTextCursor start = WPRichText->textCursor();
    start.movePosition(QTextCursor::Start);
    WPRichText->setTextCursor(start);
    // The dialog borrows the checker by pointer. Declared later, it is destroyed first, so the
    // checker lives as long as the dialog.
    wp::SpellDialog dlg(WPRichText, &checker, this);
    dlg.run();
}

// Shared by the file and picture commands. An empty result means the user cancelled, and both
// callers stop on it.
QString NotesEditorFrame::openFileName(const QString &title, const QString &filter)
{
    QFileDialog dlg(this, title, os::toLocalPath(DocumentFolder.trimmed()), filter);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

void NotesEditorFrame::saveAs()
{
    QFileDialog dlg(this, QStringLiteral("Save"), ui::saveDialogFolder(os::toLocalPath(DocumentFolder.trimmed())),
                    QStringLiteral("Rich Text (*.RTF *.rtf);;Plain Text (*.TXT *.txt);;All Files (*)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "letter" becomes "letter.RTF".
    dlg.setDefaultSuffix(QStringLiteral("RTF"));
    dlg.setFileMode(QFileDialog::AnyFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString path = dlg.selectedFiles().first();
    // The folder is remembered as soon as a name is chosen, even if the user then answers No or
    // the save fails.
    ui::rememberSaveFolder(path);
    // Upper case makes "note.rtf" and "note.RTF" alike. A name such as "note.doc" brings up the
    // question, and Yes goes on to save under that name.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix != QLatin1String("RTF") && suffix != QLatin1String("TXT")) {
        if (!ui::askYesNo(QStringLiteral("No File Extension\r\rContinue?"), this))
            return;
    }
    QString error;
    if (!WPRichText->saveFile(path, wp::formatForFileName(path), &error))
        ui::showError(error, this);
}

void NotesEditorFrame::insertCurrentDateTime()
{
    WPRichText->insertTextAtCaret(os::formatDateTime(QStringLiteral("m/d/yyyy h:mmam/pm"), os::now()));
}

void NotesEditorFrame::insertDateAndTime()
{
    // The clock is read once for both halves; two readings around midnight could join the old date
    // to the new time. The result looks like "3/5/2024 - 2:07p".
    const QDateTime now = os::now();
    WPRichText->insertTextAtCaret(os::formatDateTime(QStringLiteral("m/d/yyyy"), now) + QStringLiteral(" - ")
                                  + os::formatDateTime(QStringLiteral("h:nna/p"), now));
    WPRichText->setFocus();
}

void NotesEditorFrame::selectDateAndTime()
{
    TfmSelectDTFormat dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString text = dlg.SelectedText();
    if (text.isEmpty())
        return;
    WPRichText->insertTextAtCaret(text);
    // Gives the keyboard back to the text, so typing goes on after the inserted date.
    WPRichText->setFocus();
}

void NotesEditorFrame::insertMergeFieldFromPicker()
{
    TfmMergeFields dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // As text, the field becomes plain characters such as "[[FirstName]]". Otherwise a real field
    // is inserted with its number, which is the position plus one: FirstName, at position 1, is
    // field 2.
    if (m_mergeFieldsAsText)
        WPRichText->insertTextAtCaret(QStringLiteral("[[%1]]").arg(dlg.FieldName));
    else
        WPRichText->insertMergeField({dlg.FieldIndex + 1, dlg.FieldName});
    WPRichText->setFocus();
}

void NotesEditorFrame::openDefaults()
{
    TfmWPSetup dlg(this, userIni());
    // The category has to be set before exec(), which does not return until the dialog is closed.
    dlg.Category = Section;
    dlg.exec();
}

void NotesEditorFrame::pageSetupDialog()
{
    wp::PageSetupDialog dlg(WPRichText->pageSetup(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dialog opens for a read-only text as well, so the settings can be looked at; they are
    // applied only if the text may change.
    if (!WPRichText->isReadOnly() && WPRichText->beginChange())
        WPRichText->setPageSetup(dlg.pageSetup());
}

void NotesEditorFrame::insertTableDialog()
{
    wp::TableDialog dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        WPRichText->insertTable(dlg.rows(), dlg.columns());
}

void NotesEditorFrame::insertSymbolDialog()
{
    const QStringList families = WPRichText->currentCharFormat().fontFamilies().toStringList();
    // A format that names no family starts the dialog with Arial.
    wp::SymbolDialog dlg(families.value(0, QStringLiteral("Arial")), this);
    if (dlg.exec() != QDialog::Accepted || dlg.symbol().isEmpty())
        return;
    // Needed because the insert below goes through a QTextCursor, which writes to the document
    // even when the widget is read-only.
    if (WPRichText->isReadOnly() || !WPRichText->beginChange())
        return;
    QTextCharFormat f = WPRichText->currentCharFormat();
    // Only the family is replaced, so the symbol keeps the size, color and style in force at the
    // caret.
    f.setFontFamilies(QStringList{dlg.family()});
    WPRichText->textCursor().insertText(dlg.symbol(), f);
}

void NotesEditorFrame::insertFileDialog()
{
    const QString path = openFileName(QStringLiteral("Insert File"),
                                      QStringLiteral("Rich Text (*.RTF *.rtf);;Text (*.TXT *.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // A failure without an error text is passed over quietly; a box is shown only when there is
    // something to say.
    if (!WPRichText->insertFileAtCaret(path, &error) && !error.isEmpty())
        ui::showError(error, this);
}

void NotesEditorFrame::insertPictureDialog(bool linked)
{
    const QString path = openFileName(linked ? QStringLiteral("Link to file") : QStringLiteral("Embedded in text"),
                                      QStringLiteral("Graphic files (*.BMP *.JPG *.WMF *.bmp *.jpg *.wmf)"));
    if (path.isEmpty())
        return;
    QString error;
    // The same rule as for files: no box without an error text.
    if (!WPRichText->insertPicture(path, linked, &error) && !error.isEmpty())
        ui::showError(error, this);
}

void NotesEditorFrame::fontDialog()
{
    bool ok = false;
    const QFont current = WPRichText->currentCharFormat().font();
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    if (!ok)
        return;
    QTextCharFormat f;
    // Only the properties set in the chosen font enter the format, so the others are not
    // overwritten with defaults.
    f.setFont(chosen, QTextCharFormat::FontPropertiesSpecifiedOnly);
    WPRichText->applyCharFormat(f);
}

void NotesEditorFrame::paragraphDialog()
{
    // The dialog starts from the paragraph at the caret, also when several are selected.
    wp::ParagraphDialog dlg(WPRichText->textCursor().blockFormat(), this);
    if (dlg.exec() == QDialog::Accepted)
        WPRichText->applyBlockFormat(dlg.blockFormat());
}

void NotesEditorFrame::tabsDialog()
{
    wp::TabsDialog dlg(WPRichText->tabStops(), this);
    if (dlg.exec() == QDialog::Accepted) {
        WPRichText->setTabStops(dlg.tabStops());
        // The new tabs were given to the editor, so the ruler needs a repaint to show them.
        Ruler->update();
    }
}

void NotesEditorFrame::bulletsDialog()
{
    const QTextList *list = WPRichText->textCursor().currentList();
    // currentList() is null when the caret is outside a list; the dialog then starts with no style
    // chosen.
    wp::BulletsDialog dlg(list ? list->format().style() : QTextListFormat::ListStyleUndefined, this);
    if (dlg.exec() == QDialog::Accepted)
        WPRichText->setBullets(dlg.style());
}

void NotesEditorFrame::bordersDialog()
{
    // Starts from the border of the paragraph at the caret; cancelling leaves it as it is.
    wp::BordersDialog dlg(wp::paragraphBorder(WPRichText->textCursor().blockFormat()), this);
    if (dlg.exec() == QDialog::Accepted)
        WPRichText->setParagraphBorder(dlg.border());
}

// ---- view settings ----

void NotesEditorFrame::restoreView(ui::FormStorage *storage, const QString &key)
{
    // Without a storage the view keeps the state it has.
    if (!storage)
        return;
    // The key is a prefix: with "Notes" the value is read from "NotesWordWrap". Different keys let
    // several editors share one storage.
    const bool wrap = storage->readBool(key + QStringLiteral("WordWrap"), false);
    // Setting the tick does not fire triggered, so the editor has to be told separately. The units
    // and numbers of the ruler below need the same two steps.
    WordWrapItem->setChecked(wrap);
    WPRichText->setWordWrap(wrap);
    WPRichText->setZoom(storage->readInteger(key + QStringLiteral("Zoom"), 100));
    setToolBarVisible(storage->readBool(key + QStringLiteral("ToolbarVisible"), true));
    setRulerVisible(storage->readBool(key + QStringLiteral("RulerVisible"), true));
    // 1 means centimeters; any other stored number gives inches.
    const bool cm = storage->readInteger(key + QStringLiteral("RulerUnits"), 0) == 1;
    (cm ? RulerCentimetersItem : RulerInchesItem)->setChecked(true);
    Ruler->setUnits(cm ? wp::Ruler::Units::Centimeters : wp::Ruler::Units::Inches);
    const bool numbers = storage->readBool(key + QStringLiteral("RulerNumbers"), true);
    RulerNumbersItem->setChecked(numbers);
    Ruler->setShowNumbers(numbers);
    setStatusBarVisible(storage->readBool(key + QStringLiteral("StatusBarVisible"), true));
    if (LayoutMenu) {
        const int layout = storage->readInteger(key + QStringLiteral("Layout"), int(wp::ViewMode::Normal));
        // The stored number is checked against the table before the cast, so an unlisted one falls
        // back to Normal instead of becoming an invalid mode.
        const bool known = std::any_of(std::begin(LayoutItems), std::end(LayoutItems),
                                       [layout](const LayoutItem &item) { return int(item.mode) == layout; });
        setEditorLayout(known ? wp::ViewMode(layout) : wp::ViewMode::Normal);
    }
}

void NotesEditorFrame::saveView(ui::FormStorage *storage, const QString &key) const
{
    if (!storage)
        return;
    // Names and values must match those read in restoreView. The settings are mostly taken from
    // the menu ticks, which the set...Visible methods keep true.
    storage->writeBool(key + QStringLiteral("WordWrap"), WordWrapItem->isChecked());
    storage->writeInteger(key + QStringLiteral("Zoom"), WPRichText->zoom());
    storage->writeBool(key + QStringLiteral("ToolbarVisible"), ToolbarShowItem->isChecked());
    storage->writeBool(key + QStringLiteral("RulerVisible"), RulerShowItem->isChecked());
    storage->writeInteger(key + QStringLiteral("RulerUnits"), RulerCentimetersItem->isChecked() ? 1 : 0);
    storage->writeBool(key + QStringLiteral("RulerNumbers"), RulerNumbersItem->isChecked());
    storage->writeBool(key + QStringLiteral("StatusBarVisible"), StatusBarShowItem->isChecked());
    // Without the view menu nothing is written, so a layout stored earlier under this key stays as
    // it was.
    if (LayoutMenu)
        storage->writeInteger(key + QStringLiteral("Layout"), int(WPRichText->viewMode()));
}
