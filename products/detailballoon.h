#pragma once

// A message balloon: a rounded box with a blue border and a shadow that shows a few lines of text
// at a point on the screen, over every window, until it is hidden. The Control Center shows the
// current product's details in it while the user holds the mouse button on the product grid.

#include <QString>
#include <QWidget>

namespace products {

class DetailBalloon : public QWidget
{
    Q_OBJECT
public:
    explicit DetailBalloon(QWidget *owner);

    // Shows `text` with the balloon's corner at `globalPos` (moved onto the screen when it would
    // leave it).
    void showText(const QString &text, const QPoint &globalPos);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int Padding = 8;
    static constexpr int Shadow = 4;
    QString m_text;
};

} // namespace products
