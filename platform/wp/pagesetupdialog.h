#pragma once

// The page dialog: paper size and orientation, and the four margins in inches.

#include <QDialog>

#include "platform/wp/document.h"

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace wp {

class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(const PageSetup &setup, QWidget *parent = nullptr);
    PageSetup pageSetup() const;

    void accept() override;

private:
    void paperChosen(int index);
    void orientationChosen();

    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_bottom;
    bool m_pageNumbers = false;
};

} // namespace wp
