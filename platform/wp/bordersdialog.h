#pragma once

// The paragraph-border dialog: a box around the selected paragraphs, its line width and colour.

#include <optional>

#include <QDialog>

#include "platform/wp/document.h"

class QCheckBox;
class QComboBox;

namespace wp {

class BordersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BordersDialog(const std::optional<ParagraphBorder> &border, QWidget *parent = nullptr);
    std::optional<ParagraphBorder> border() const;

private:
    QCheckBox *m_box;
    QComboBox *m_width;
    QComboBox *m_color;
};

// The sixteen colours the colour lists of the editor offer.
const QList<QColor> &standardColors();
QString standardColorName(int index);

} // namespace wp
