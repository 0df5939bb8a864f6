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
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        // The control the key goes to, not the application's focus: after a message box some
        // window managers leave no window active, and the keys still reach the caret's control
        // while the application names no focus at all.
        auto *to = qobject_cast<QWidget *>(receiver);
        if (!m_window || !to || (to != m_window && !m_window->isAncestorOf(to)))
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
