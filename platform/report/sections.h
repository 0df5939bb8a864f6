#pragma once

// Reports printed row by row: a body header, one call per row (with an optional detail section
// after each row) and a body footer, with a cancel check and a gauge step between rows.

#include <functional>

#include "platform/report/report.h"

namespace report {

// The rows a section runs over. `first` and `next` return false when no row is left.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual bool first() = 0;
    virtual bool next() = 0;
    // The number of rows when known (for the status gauge); -1 otherwise.
    virtual qint64 count() const { return -1; }
};

// Rows from two functions.
class FunctionRows final : public RowSource
{
public:
    FunctionRows(std::function<bool()> first, std::function<bool()> next, qint64 count = -1)
        : m_first(std::move(first)), m_next(std::move(next)), m_count(count) {}
    bool first() override { return m_first(); }
    bool next() override { return m_next(); }
    qint64 count() const override { return m_count; }

private:
    std::function<bool()> m_first;
    std::function<bool()> m_next;
    qint64 m_count;
};

// Rows 0 .. count-1 of a list; `index()` is the current one.
class IndexRows final : public RowSource
{
public:
    explicit IndexRows(qint64 count) : m_count(count) {}
    bool first() override { m_index = 0; return m_index < m_count; }
    bool next() override { ++m_index; return m_index < m_count; }
    qint64 count() const override { return m_count; }
    qint64 index() const { return m_index; }

private:
    qint64 m_count;
    qint64 m_index = 0;
};

struct Sections
{
    std::function<void(Report &)> bodyHeader;     // before the first row
    std::function<bool(Report &)> rowBefore;      // false: the row is not printed
    std::function<void(Report &)> row;            // prints the row
    std::function<void(Report &)> rowAfter;       // a detail section after each printed row
    std::function<void(Report &)> bodyFooter;     // after the last row
    int keepLines = 0;                            // lines a row needs on its page (0: no test)
    bool repeatHeader = false;                    // body header again at the top of each new page
    bool stepGauge = true;                        // one gauge step on the status per row
};

// Runs the sections over the rows; returns the number of rows printed. The body header and
// footer print also when there is no row.
qint64 printSections(Report &report, RowSource &rows, const Sections &sections);

} // namespace report
