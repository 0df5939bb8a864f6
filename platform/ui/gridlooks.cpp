/*
 * Gives a grid a context menu for its font, background colour and title font, applies a choice at
 * once and writes it to the FormStorage. The constructor builds the menu and then calls restore(),
 * so the storage needs its store, and the grid its object name, before that. Title widgets that
 * join later through addTitleWidget() pick up the stored title font as they arrive. Fonts and
 * colours are asked for through choosers that the program can replace.
 */
#include "platform/ui/gridlooks.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeView>

#include "platform/ui/formstorage.h"

namespace ui {

namespace {

// Empty until setLookChoosers() fills it; an empty chooser means the standard Qt dialog.
FontChooser &fontChooser()
{
    static FontChooser f;
    return f;
}

ColorChooser &colorChooser()
{
    static ColorChooser c;
    return c;
}

std::optional<QFont> chooseFont(const QFont &initial, QWidget *parent)
{
    if (fontChooser())
        return fontChooser()(initial, parent);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    // An empty result means the user cancelled, which callers must tell apart from a chosen font.
    return ok ? std::optional<QFont>(f) : std::nullopt;
}

std::optional<QColor> chooseColor(const QColor &initial, QWidget *parent)
{
    if (colorChooser())
        return colorChooser()(initial, parent);
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog reports a cancel as an invalid colour, turned here into the same empty result
    // as for fonts.
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

} // namespace

void setLookChoosers(FontChooser font, ColorChooser color)
{
    // Passing empty functions brings the standard dialogs back.
    fontChooser() = std::move(font);
    colorChooser() = std::move(color);
}

GridLooks::GridLooks(QAbstractItemView *grid, FormStorage *storage, bool withTitleFont)
    : QObject(grid), m_grid(grid), m_storage(storage)
{
    m_menu = new QMenu(grid);
    ChangeFont = m_menu->addAction(QStringLiteral("Change &Font"), this, &GridLooks::changeFont);
    ChangeBackgroundColor =
        m_menu->addAction(QStringLiteral("Change &Background Color"), this, &GridLooks::changeBackgroundColor);
    ChangeTitleFont = m_menu->addAction(QStringLiteral("Change &Title Font"), this, &GridLooks::changeTitleFont);
    // Views other than tables and trees have no title bar here, so the action stays hidden until
    // addTitleWidget() shows it.
    ChangeTitleFont->setVisible(withTitleFont && titleBar());

    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position comes in viewport coordinates, so it is mapped from the
    // viewport and not from the grid, whose frame and headers would shift the menu.
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_grid)
            m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    restore();
}

QString GridLooks::key(const QString &what) const
{
    // A grid named "list" keeps its font under "list.Font". Unnamed grids use "Grid", so grids
    // that share a section need names of their own to keep separate looks.
    const QString name = m_grid && !m_grid->objectName().isEmpty() ? m_grid->objectName() : QStringLiteral("Grid");
    return name + QLatin1Char('.') + what;
}

QWidget *GridLooks::titleBar() const
{
    if (auto *table = qobject_cast<QTableView *>(m_grid.data()))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(m_grid.data()))
        return tree->header();
    return nullptr;
}

void GridLooks::restore()
{
    if (!m_storage || !m_grid)
        return;
    QFont f;
    const QString font = m_storage->readString(key(QStringLiteral("Font")));
    // Each look is restored on its own: a missing or unreadable one is skipped and the others
    // still apply.
    if (!font.isEmpty() && f.fromString(font))
        m_grid->setFont(f);
    const QColor color = QColor::fromString(m_storage->readString(key(QStringLiteral("Color"))));
    if (color.isValid())
        setBackground(color);
    const QString title = m_storage->readString(key(QStringLiteral("TitleFont")));
    if (!title.isEmpty() && f.fromString(title))
        for (const QPointer<QWidget> &w : titleWidgets())
            w->setFont(f);
}

QList<QPointer<QWidget>> GridLooks::titleWidgets() const
{
    QList<QPointer<QWidget>> out;
    // The view's own header comes first, so titleFont() and the font dialog start from its font
    // when there is one. Added widgets that have since been destroyed are left out.
    if (QWidget *bar = titleBar())
        out << bar;
    for (const QPointer<QWidget> &w : m_titleWidgets)
        if (w)
            out << w;
    return out;
}

void GridLooks::addTitleWidget(QWidget *widget)
{
    m_titleWidgets << widget;
    ChangeTitleFont->setVisible(true);
    if (!m_storage)
        return;
    // restore() ran in the constructor, before this widget was known, so the stored font is
    // applied here.
    QFont f;
    const QString title = m_storage->readString(key(QStringLiteral("TitleFont")));
    if (!title.isEmpty() && f.fromString(title))
        widget->setFont(f);
}

void GridLooks::setBackground(const QColor &color)
{
    // Changing a copy of the palette keeps its other colours; Base is the role item views paint
    // their background with.
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, color);
    m_grid->setPalette(p);
}

QFont GridLooks::gridFont() const
{
    return m_grid ? m_grid->font() : QFont();
}

QColor GridLooks::backgroundColor() const
{
    return m_grid ? m_grid->palette().color(QPalette::Base) : QColor();
}

QFont GridLooks::titleFont() const
{
    const QList<QPointer<QWidget>> widgets = titleWidgets();
    return widgets.isEmpty() ? QFont() : widgets.first()->font();
}

void GridLooks::changeFont()
{
    if (!m_grid)
        return;
    const std::optional<QFont> f = chooseFont(m_grid->font(), m_grid);
    if (!f)
        return;
    m_grid->setFont(*f);
    if (m_storage)
        m_storage->writeString(key(QStringLiteral("Font")), f->toString());
}

void GridLooks::changeBackgroundColor()
{
    if (!m_grid)
        return;
    const std::optional<QColor> c = chooseColor(backgroundColor(), m_grid);
    // The second test covers a replaced chooser that returns an invalid colour instead of an empty
    // result.
    if (!c || !c->isValid())
        return;
    setBackground(*c);
    // HexArgb keeps the alpha, so opaque red is written as "#ffff0000", a form
    // QColor::fromString() reads back in restore().
    if (m_storage)
        m_storage->writeString(key(QStringLiteral("Color")), c->name(QColor::HexArgb));
}

void GridLooks::changeTitleFont()
{
    const QList<QPointer<QWidget>> widgets = titleWidgets();
    if (widgets.isEmpty())
        return;
    const std::optional<QFont> f = chooseFont(widgets.first()->font(), m_grid);
    if (!f)
        return;
    for (const QPointer<QWidget> &w : widgets)
        w->setFont(*f);
    // One string serves all the title widgets, including those added afterwards.
    if (m_storage)
        m_storage->writeString(key(QStringLiteral("TitleFont")), f->toString());
}

GridLooks *attachGridLooks(QAbstractItemView *grid, FormStorage *storage, bool withTitleFont)
{
    // The grid becomes the parent and deletes the object with itself, so the caller need not keep
    // the pointer.
    return new GridLooks(grid, storage, withTitleFont);
}

} // namespace ui
