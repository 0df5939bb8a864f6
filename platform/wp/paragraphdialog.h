#pragma once

// The paragraph dialog: alignment, indents (inches), spacing (points) and line spacing.

#include <QDialog>
#include <QTextBlockFormat>

class QComboBox;
class QDoubleSpinBox;

namespace wp {

class ParagraphDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ParagraphDialog(const QTextBlockFormat &format, QWidget *parent = nullptr);
    // The chosen properties, to merge into the paragraphs.
    QTextBlockFormat blockFormat() const;

private:
    void spacingChosen();

    QComboBox *m_alignment;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_first;
    QDoubleSpinBox *m_before;
    QDoubleSpinBox *m_after;
    QComboBox *m_spacing;
    QDoubleSpinBox *m_spacingValue;
};

} // namespace wp
