#pragma once

// The bullet dialog: bullets or numbering of the selected paragraphs, or none.

#include <QDialog>
#include <QTextListFormat>

class QListWidget;

namespace wp {

class BulletsDialog : public QDialog
{
    Q_OBJECT

public:
    // `current`: the style of the caret's paragraph (ListStyleUndefined for none).
    explicit BulletsDialog(QTextListFormat::Style current, QWidget *parent = nullptr);
    // ListStyleUndefined: no bullets.
    QTextListFormat::Style style() const;

private:
    QListWidget *m_styles;
};

} // namespace wp
