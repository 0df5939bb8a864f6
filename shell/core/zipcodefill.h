#pragma once

// The fill-in of city and state from a typed zip code: when the user leaves a zip-code edit whose
// text changed since it was entered, the code is looked up in ZIPCODE and, when found, the city
// and state are set from it. A code that is not there changes nothing and shows nothing; leaving
// the edit without changing its text never overwrites a city typed by hand.
//
//   AttachZipCodeFill(ZipCodeEdit, fmMain->dbPELK, DBclient, "City", "State");   // a row's fields
//   AttachZipCodeFill(ZipEdit, fmMain->dbPELK, CityEdit, StateEdit);            // plain edits

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace db {
class Database;
class DataSet;
} // namespace db

struct ZipCodePlace
{
    QString City;
    QString State;
};

// The ZIPCODE row of `zip` (blanks around it do not count); nullopt when there is none.
std::optional<ZipCodePlace> LookupZipCode(db::Database &dbPELK, const QString &zip);

class ZipCodeFill : public QObject
{
    Q_OBJECT
public:
    using Fill = std::function<void(const ZipCodePlace &place)>;
    ZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, Fill fill);

    // The exit of the edit: the lookup and the fill when its text changed since it was entered.
    void zipExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_edit;
    db::Database &m_db;
    Fill m_fill;
    QString m_entered;
};

// Each returns the watcher, which belongs to the zip-code edit.
ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, ZipCodeFill::Fill fill);
ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, QLineEdit *cityEdit, QLineEdit *stateEdit);
// Sets the fields of the current row of `row` (put into edit when it is browsing).
ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, db::DataSet &row, const QString &cityField,
                               const QString &stateField);
