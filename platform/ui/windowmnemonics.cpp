#include "platform/ui/windowmnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class MnemonicPriority : public QObject
{
public:
    explicit MnemonicPriority(QWidget *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~MnemonicPriority() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!m_window || !focus || (focus != m_window && !m_window->isAncestorOf(focus)))
            return false;
        QAbstractButton *button = buttonFor(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key->key()))));
        if (!button)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken here: the key comes back as a key press instead of a shortcut.
            event->accept();
            return true;
        }
        // The caret stays where it is, as with any other button mnemonic.
        button->click();
        return true;
    }

private:
    QAbstractButton *buttonFor(const QKeySequence &pressed) const
    {
        const QList<QAbstractButton *> buttons = m_window->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons)
            if (b->isEnabled() && b->isVisibleTo(m_window) && b->window() == m_window->window() &&
                QKeySequence::mnemonic(b->text()) == pressed)
                return b;
        return nullptr;
    }

    QPointer<QWidget> m_window;
};

} // namespace

void giveMnemonicsPriority(QWidget *window)
{
    if (window)
        new MnemonicPriority(window);
}

} // namespace ui
