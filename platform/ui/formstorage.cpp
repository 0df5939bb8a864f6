/*
 * Saves and restores a window's geometry, and small values beside it, as named entries of one
 * section. Reads and writes pick the store in the same order: the ini file if set, else the
 * registry, else none, where reads give the default and writes return false. The store therefore
 * has to be chosen before activate(), which reads at once and then watches the form for its Close
 * event. attachPlacement() has a program-wide callback make that choice for a new storage.
 */
#include "platform/ui/formstorage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/os/programname.h"

namespace ui {

QString FormStorage::registryRoot()
{
    return os::registryRoot();
}

namespace {

// These numbers are what is stored, so changing them would change the meaning of placements
// already saved.
enum class State { Normal = 0, Minimized = 1, Maximized = 2 };

PlacementHome &placementHome()
{
    static PlacementHome home;
    return home;
}

} // namespace

FormStorage::FormStorage(QWidget *form, const QString &section) : QObject(form), m_form(form), m_section(section) {}

void FormStorage::useRegistry(config::Registry *registry)
{
    // Both setters clear the other pointer: the ini file is tested first, so one left set would
    // hide the registry. The store is not owned here and must outlive its use.
    m_registry = registry;
    m_ini = nullptr;
}

void FormStorage::useIniFile(config::IniFile *ini)
{
    m_ini = ini;
    m_registry = nullptr;
}

void FormStorage::activate()
{
    restorePlacement();
    if (!m_active) {
        m_form->installEventFilter(this);
        m_active = true;
    }
}

bool FormStorage::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees Close before the form's own handler does, so the placement is saved even if
    // the form then refuses to close. Returning false lets the event go on to the form.
    if (watched == m_form && event->type() == QEvent::Close)
        savePlacement();
    return false;
}

void FormStorage::restorePlacement()
{
    const int width = readInteger(QStringLiteral("Width"), 0);
    // Zero stands for nothing stored; the form then keeps its own size, place and state.
    const int height = readInteger(QStringLiteral("Height"), 0);
    if (width <= 0 || height <= 0)
        return;
    QRect r(readInteger(QStringLiteral("Left"), m_form->x()), readInteger(QStringLiteral("Top"), m_form->y()), width,
            height);
    // A place on a screen that is no longer there would hide the window: keep the size only.
    bool visible = false;
    // Overlapping the free area of a single screen is enough, even if most of the window lies
    // outside it.
    for (const QScreen *s : QGuiApplication::screens())
        visible = visible || s->availableGeometry().intersects(r);
    if (m_form->isWindow()) {
        if (visible)
            m_form->setGeometry(r);
        else
            m_form->resize(r.size());
    } else {
        // A child widget's geometry is relative to its parent, so the screen test does not apply
        // to it.
        m_form->setGeometry(r);
    }
    const auto state = State(readInteger(QStringLiteral("State"), int(State::Normal)));
    // Set after the geometry, so that un-maximising returns to the rectangle just restored.
    if (state == State::Maximized)
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
}

void FormStorage::savePlacement()
{
    // The normal place, so that a maximised window comes back to it when un-maximised.
    const QRect r = m_form->isWindow() && (m_form->isMaximized() || m_form->isMinimized()) ? m_form->normalGeometry()
                                                                                          : m_form->geometry();
    // An invalid rectangle is skipped, which leaves the numbers saved earlier in place.
    if (r.isValid()) {
        writeInteger(QStringLiteral("Left"), r.x());
        writeInteger(QStringLiteral("Top"), r.y());
        writeInteger(QStringLiteral("Width"), r.width());
        writeInteger(QStringLiteral("Height"), r.height());
    }
    // A minimised window is stored as Normal, so it does not open minimised the next time.
    const State state = m_form->isMaximized() ? State::Maximized : State::Normal;
    writeInteger(QStringLiteral("State"), int(state));
}

int FormStorage::readInteger(const QString &name, int def) const
{
    if (m_ini)
        return m_ini->readInteger(m_section, name, def);
    // A value the registry does not yield comes back as an empty optional, which value_or() turns
    // into the default.
    if (m_registry)
        return m_registry->readInteger(registryRoot() + QLatin1Char('\\') + m_section, name).value_or(def);
    return def;
}

bool FormStorage::writeInteger(const QString &name, int value)
{
    if (m_ini)
        return m_ini->writeInteger(m_section, name, value);
    if (m_registry)
        return m_registry->writeInteger(registryRoot() + QLatin1Char('\\') + m_section, name, value);
    return false;
}

bool FormStorage::readBool(const QString &name, bool def) const
{
    return readInteger(name, def ? 1 : 0) != 0;
}

bool FormStorage::writeBool(const QString &name, bool value)
{
    return writeInteger(name, value ? 1 : 0);
}

QString FormStorage::readString(const QString &name, const QString &def) const
{
    if (m_ini)
        return m_ini->readString(m_section, name, def);
    if (m_registry)
        return m_registry->readString(registryRoot() + QLatin1Char('\\') + m_section, name).value_or(def);
    return def;
}

bool FormStorage::writeString(const QString &name, const QString &value)
{
    if (m_ini)
        return m_ini->writeString(m_section, name, value);
    if (m_registry)
        return m_registry->writeString(registryRoot() + QLatin1Char('\\') + m_section, name, value);
    return false;
}

void setPlacementHome(PlacementHome home)
{
    placementHome() = std::move(home);
}

FormStorage *attachPlacement(QWidget *form, const QString &section)
{
    if (!placementHome())
        return nullptr;
    auto *storage = new FormStorage(form, section);
    // The home is expected to call useRegistry() or useIniFile() on the storage; until one is
    // called, reads give defaults.
    placementHome()(*storage);
    return storage;
}

} // namespace ui
