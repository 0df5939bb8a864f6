/*
 * Scales each panel once, when the window is built, by a stored percentage, and afterwards only
 * records new percentages. The constructor reads the values, applies the factors through
 * scaleWidget and installs an event filter; a double-click caught there leads to
 * panelDoubleClicked, which checks the input, stores it and tells the user to reopen the window.
 * Until then a panel's value can differ from the factor it is drawn with. Storage may be null: the
 * values then start at 0 and a change lasts only as long as this object.
 */
#include "platform/ui/controlscaling.h"

#include <cmath>

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include "platform/ui/formstorage.h"

namespace ui {

namespace {

int scaled(int n, double factor)
{
    return int(std::lround(n * factor));
}

void scaleFont(QWidget *w, double factor)
{
    QFont f = w->font();
    // A font is sized either in points or in pixels and reports -1 for the other, so only the unit
    // in use is scaled. The result stays at 1 or more, since Qt refuses a size of zero.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * factor));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, scaled(f.pixelSize(), factor)));
    w->setFont(f);
}

} // namespace

ScalingMessages ScalingMessages::boxes()
{
    ScalingMessages m;
    m.reopenText = QStringLiteral("You must close this window and reopen before changes take effect");
    m.reopenKind = MsgKind::Information;
    m.invalidKind = MsgKind::Error;
    return m;
}

ScalingMessages ScalingMessages::plain()
{
    ScalingMessages m;
    m.reopenText = QStringLiteral("You must close this window for new scaling to take effect");
    m.reopenKind = MsgKind::Plain;
    m.invalidKind = MsgKind::Plain;
    return m;
}

void scaleWidget(QWidget *panel, double factor)
{
    if (!panel || factor == 1.0)
        return;
    // The panel's font reaches every control that did not choose its own; those that did are
    // scaled one by one.
    scaleFont(panel, factor);
    const QList<QWidget *> children = panel->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // A control that inherits its font has already followed the panel. Scaling it here as well
        // would apply the factor twice, so 1.2 would end up as 1.44.
        if (w->testAttribute(Qt::WA_SetFont))
            scaleFont(w, factor);
        // Equal minimum and maximum mean a fixed size, which would not follow a larger font by
        // itself.
        if (w->minimumSize() == w->maximumSize())
            w->setFixedSize(scaled(w->width(), factor), scaled(w->height(), factor));
        // Controls placed by hand (no layout of their parent) keep their place in proportion.
        if (w->parentWidget() && !w->parentWidget()->layout()) {
            const QRect g = w->geometry();
            w->setGeometry(scaled(g.x(), factor), scaled(g.y(), factor), scaled(g.width(), factor),
                           scaled(g.height(), factor));
        }
    }
    // A panel inside a layout gets its size from that layout, so only a free-standing one is
    // resized here.
    if (!panel->parentWidget() || !panel->parentWidget()->layout())
        panel->resize(scaled(panel->width(), factor), scaled(panel->height(), factor));
}

ControlScaling::ControlScaling(QWidget *form, FormStorage *storage, const QList<QWidget *> &panels,
                               ScalingScope scope, const ScalingMessages &messages)
    : QObject(form), m_storage(storage), m_scope(scope), m_messages(messages)
{
    for (QWidget *w : panels) {
        Panel p;
        p.widget = w;
        p.value = m_storage ? m_storage->readInteger(key(w), 0) : 0;
        // A value stored before the lower bound existed would hide the panel for good.
        if (p.value < MinimumValue)
            p.value = 0;
        // A value of 10 gives 1.1 and -20 gives 0.8; dividing by 100.0 keeps the fraction.
        p.factor = (p.value + 100) / 100.0;
        w->setProperty("Tag", p.value);
        scaleWidget(w, p.factor);
        w->installEventFilter(this);
        m_panels.append(p);
    }
}

QString ControlScaling::key(const QWidget *panel)
{
    // Panels without an object name share one key and therefore one stored value, so panels with
    // values of their own need distinct names.
    const QString name = panel->objectName().isEmpty() ? QStringLiteral("Panel") : panel->objectName();
    return name + QStringLiteral(".Tag");
}

int ControlScaling::value(const QWidget *panel) const
{
    for (const Panel &p : m_panels)
        if (p.widget == panel)
            return p.value;
    return 0;
}

double ControlScaling::appliedFactor(const QWidget *panel) const
{
    for (const Panel &p : m_panels)
        if (p.widget == panel)
            return p.factor;
    return 1.0;
}

void ControlScaling::panelDoubleClicked(QWidget *panel)
{
    QString text = QString::number(value(panel));
    if (!inputQuery(QStringLiteral("Change Control Scaling"), QStringLiteral("Enter New Value"), text, panel))
        return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    MessageRequest r;
    r.parent = panel;
    // Text that is not a whole number, such as "1.5", fails the conversion, and -100 fails the
    // bound. Either way nothing has been changed yet.
    if (!ok || n < MinimumValue) {
        r.kind = m_messages.invalidKind;
        r.text = m_messages.invalidText;
        messages().show(r);
        return;
    }
    for (Panel &p : m_panels) {
        if (m_scope == ScalingScope::ClickedPanel && p.widget != panel)
            continue;
        // p.factor is left as it is, so appliedFactor still tells how the panel is drawn now.
        p.value = n;
        // The widget may have been destroyed since; its value then changes only in this list.
        if (p.widget) {
            p.widget->setProperty("Tag", n);
            if (m_storage)
                m_storage->writeInteger(key(p.widget), n);
        }
    }
    r.kind = m_messages.reopenKind;
    r.text = m_messages.reopenText;
    messages().show(r);
}

bool ControlScaling::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click that a child control does not accept moves up to the panel and is caught
    // here. Returning true keeps it from the panel's own handler.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const Panel &p : m_panels) {
            if (p.widget == watched) {
                panelDoubleClicked(p.widget);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

ControlScaling *attachControlScaling(QWidget *form, FormStorage *storage, const QList<QWidget *> &panels,
                                     ScalingScope scope, const ScalingMessages &messages)
{
    return new ControlScaling(form, storage, panels, scope, messages);
}

} // namespace ui
