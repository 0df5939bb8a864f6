#pragma once

// Keeps a window's placement (position, size, maximised or not) and a few values of its own
// between runs, under a section name: in the registry (key "Software\<program name>\<section>"),
// or in a configuration file (its section <section>) when the program runs from a USB drive,
// where the registry must not be touched.
//
//   if (auto *storage = ui::attachPlacement(this, "ClientListWindow"))   // where the program keeps them
//       storage->activate();                      // restores now, saves when the window closes

#include <functional>

#include <QObject>
#include <QString>

class QWidget;

namespace config {
class IniFile;
class Registry;
} // namespace config

namespace ui {

class FormStorage : public QObject
{
    Q_OBJECT
public:
    // Owned by `form`.
    FormStorage(QWidget *form, const QString &section);

    // The registry key that holds each section.
    static QString registryRoot();

    void useRegistry(config::Registry *registry);
    void useIniFile(config::IniFile *ini);
    bool usesIniFile() const { return m_ini != nullptr; }
    const QString &section() const { return m_section; }

    // Restores the stored placement now and stores it whenever the window closes.
    void activate();
    void restorePlacement();
    void savePlacement();

    // Values of the window's own kept beside its placement.
    int readInteger(const QString &name, int def) const;
    bool writeInteger(const QString &name, int value);
    bool readBool(const QString &name, bool def) const;
    bool writeBool(const QString &name, bool value);
    QString readString(const QString &name, const QString &def = {}) const;
    bool writeString(const QString &name, const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    QString m_section;
    config::Registry *m_registry = nullptr;
    config::IniFile *m_ini = nullptr;
    bool m_active = false;
};

// Where the program keeps placements (the registry, or its configuration file when it runs from a
// USB drive) is the application's to say, once (its context does, while it lives); every window
// then finds its storage through attachPlacement, the one way, without knowing the application.
using PlacementHome = std::function<void(FormStorage &)>;
void setPlacementHome(PlacementHome home);
// A storage for `form` under `section` kept where the home says, not yet activated; nullptr while
// no home is set (a window made without the program around it keeps no placement).
FormStorage *attachPlacement(QWidget *form, const QString &section);

} // namespace ui
