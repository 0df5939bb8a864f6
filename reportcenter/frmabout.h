#pragma once

// The Report Center's "About" box: a picture, its version line and OK.

#include <QDialog>

namespace reportcenter {

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

} // namespace reportcenter
