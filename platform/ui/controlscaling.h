#pragma once

// Control scaling of a window's data panels. Each panel keeps a scaling value: a percentage by
// which its controls and fonts grow (10) or shrink (-20), 0 by default. A double-click on a panel
// asks for a new value, which is kept with the window's placement and takes effect when the
// window is opened again; opening the window scales each panel by (value + 100) / 100.
//
//   ui::attachControlScaling(this, storage, {PanelGeneral, PanelMore}, ui::ScalingScope::AllPanels,
//                            ui::ScalingMessages::boxes());
//
// Call it once the form storage has restored the placement and the panels hold their controls.
// The panels' object names are the keys of their values in the storage ("PanelGeneral.Tag").

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ui/messages.h"

class QWidget;

namespace ui {

class FormStorage;

// Which panels a double-click gives the new value.
enum class ScalingScope {
    AllPanels,    // every panel of the window shares one value
    ClickedPanel, // each panel keeps its own
};

struct ScalingMessages
{
    QString reopenText;
    MsgKind reopenKind = MsgKind::Information;
    QString invalidText = QStringLiteral("Invalid Scaling Value");
    MsgKind invalidKind = MsgKind::Error;

    // Information and error boxes, "You must close this window and reopen before changes take effect".
    static ScalingMessages boxes();
    // Plain message boxes, "You must close this window for new scaling to take effect".
    static ScalingMessages plain();
};

class ControlScaling : public QObject
{
    Q_OBJECT
public:
    // The lowest value that is taken: at -100 a panel would shrink to nothing and could never be
    // double-clicked again to undo it.
    static constexpr int MinimumValue = -99;

    ControlScaling(QWidget *form, FormStorage *storage, const QList<QWidget *> &panels, ScalingScope scope,
                   const ScalingMessages &messages);

    // The panel's value (its Tag), as stored.
    int value(const QWidget *panel) const;
    // The factor the panel was scaled by when the window opened.
    double appliedFactor(const QWidget *panel) const;

    // The double-click: asks, stores, tells.
    void panelDoubleClicked(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString key(const QWidget *panel);

    struct Panel
    {
        QPointer<QWidget> widget;
        int value = 0;
        double factor = 1.0;
    };
    FormStorage *m_storage;
    QList<Panel> m_panels;
    ScalingScope m_scope;
    ScalingMessages m_messages;
};

// Reads the panels' values from `storage`, scales the panels, and handles their double-clicks.
// The object belongs to `form`.
ControlScaling *attachControlScaling(QWidget *form, FormStorage *storage, const QList<QWidget *> &panels,
                                     ScalingScope scope, const ScalingMessages &messages);

// Scales `panel`'s fonts and the sizes fixed inside it by `factor` (a panel laid out by its layout
// follows its fonts; controls placed by hand are moved and sized). A factor of 1 changes nothing.
void scaleWidget(QWidget *panel, double factor);

} // namespace ui
