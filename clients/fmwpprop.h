#pragma once

// "Document Properties": the title, comment and subject kept in a document's rich text.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace wp {
class Editor;
}

class TfmWPProp : public QDialog
{
    Q_OBJECT

public:
    explicit TfmWPProp(QWidget *parent = nullptr);

    QLineEdit *Title;
    QLineEdit *Comment;
    QLineEdit *Subject;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The whole round: fills the edits from the editor's document, shows the dialog and on OK
    // writes the three texts back (a change of the text, which a bound row takes up). True on OK.
    static bool EditDocumentProperties(wp::Editor *editor, QWidget *parent = nullptr);
};
