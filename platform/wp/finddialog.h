#pragma once

// Find, and find and replace, over an editor (modeless).

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wp {

class Editor;

class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(Editor *editor, bool replace, QWidget *parent = nullptr);

    void setFindText(const QString &text);
    // Each answers "not found" through the message service when there is nothing (more).
    bool findNext();
    bool replace();
    int replaceAll();

private:
    Editor *m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replaceWith;
    QCheckBox *m_case;
    QCheckBox *m_whole;
    QRadioButton *m_up;
    bool m_fromStart = true;
};

} // namespace wp
