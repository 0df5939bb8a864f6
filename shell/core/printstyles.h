#pragma once

// Label sheet and envelope styles: the rows of LABELS and ENVELOPE in the System database that
// the label and envelope printing lays its pages out by. A style is read by its name when a print
// run starts and lives for that run. Lengths are inches.
//
//   TLabelStyle style(fmMain->dbSYS, userIni.readString("Labels", "CurrentStyle", "5160"));
//   ... style.NumberAcross, style.HorizPitch ...
//
// A name that is not in the table gives the values of the first style in name order (the row the
// table stands on once open), or zeros when the table is empty; nothing is reported. The table
// stays open, read only, on the row the look-up left it on, for as long as the style lives.

#include <memory>

#include <QString>

namespace db {
class Database;
class Table;
}

class TLabelStyle
{
public:
    // Throws db::Error when LABELS cannot be opened.
    TLabelStyle(db::Database &systemDb, const QString &styleName);
    ~TLabelStyle();
    TLabelStyle(const TLabelStyle &) = delete;
    TLabelStyle &operator=(const TLabelStyle &) = delete;

    db::Table &table() const { return *m_table; }

    bool Found = false;            // the name was in the table (else the values described above)
    qint16 LabelType = 0;          // schema::LabelType: 0 pin-fed, 1 laser, 2 inkjet
    qint32 NumberDown = 0;
    qint32 NumberAcross = 0;
    float LabelHeight = 0;
    float LabelWidth = 0;
    float TopMargin = 0;
    float SideMargins = 0;
    float HorizPitch = 0;
    float VertPitch = 0;

private:
    std::unique_ptr<db::Table> m_table;
};

class TEnvelopeStyle
{
public:
    // Throws db::Error when ENVELOPE cannot be opened.
    TEnvelopeStyle(db::Database &systemDb, const QString &styleName);
    ~TEnvelopeStyle();
    TEnvelopeStyle(const TEnvelopeStyle &) = delete;
    TEnvelopeStyle &operator=(const TEnvelopeStyle &) = delete;

    db::Table &table() const { return *m_table; }

    bool Found = false;            // the name was in the table (else the values described above)

    // The envelope's size, and the top-left corners of the return and the delivery address
    // measured from the envelope's top-left corner.
    float Width = 0;
    float Height = 0;
    float ReturnFromLeft = 0;
    float ReturnFromTop = 0;
    float DeliveryFromLeft = 0;
    float DeliveryFromTop = 0;

private:
    std::unique_ptr<db::Table> m_table;
};

// The text the style list shows for a LABELS.LabelType ("Pinfed", "Laser", "Inkjet"); empty for a
// value that is none of them.
QString LabelTypeText(int labelType);
