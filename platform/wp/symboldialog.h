#pragma once

// The symbol dialog: a grid of the characters of a font; the chosen one is inserted.

#include <QDialog>

class QFontComboBox;
class QTableWidget;

namespace wp {

class SymbolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SymbolDialog(const QString &family, QWidget *parent = nullptr);
    // The chosen character (empty when none) and its font.
    QString symbol() const;
    QString family() const;

private:
    void fill();

    QFontComboBox *m_font;
    QTableWidget *m_grid;
};

} // namespace wp
