/*
 * Translates a filter expression into an SQL condition with "?" placeholders and the list of
 * values to bind to them. compileFilter() runs a Compiler, which has its Lexer split the text into
 * tokens and then works through them by recursive descent, from OR down through AND and NOT to a
 * single comparison. Field names become SQL through the caller's columnSql, while values other
 * than NULL are bound and not written into the SQL. Placeholders are positional, so bind() has to
 * be called in the order in which they appear in the finished text. Errors in the expression throw
 * InvalidValueError.
 */
#include "platform/db/filter.h"

#include "platform/db/errors.h"

namespace db::detail {

namespace {

// Ident and QuotedIdent are kept apart because just the bare form is tested for keywords: a field
// called Null or Not can still be named as "Null" or [Not].
enum class Tok { End, Ident, QuotedIdent, String, Number, Param, Op, LParen, RParen, Comma };

// The text is stored without quotes, brackets or the colon of a parameter, and stays empty for
// parentheses, commas and the end. pos is the index of the first character, counted from 0.
struct Token
{
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Cuts the expression into tokens in a single pass. It refers to the caller's string without
// copying it, so that string must outlive the Lexer; the Compiler also keeps it to report errors
// through fail().
class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    // The list always ends with an End token, so the Compiler can look at the current token
    // without a bounds check.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            t.pos = m_i;
            if (m_i >= m_s.size()) {
                out.push_back(t);
                return out;
            }
            const QChar c = m_s[m_i];
            if (c == QLatin1Char('(')) {
                t.kind = Tok::LParen;
                ++m_i;
            } else if (c == QLatin1Char(')')) {
                t.kind = Tok::RParen;
                ++m_i;
            } else if (c == QLatin1Char(',')) {
                t.kind = Tok::Comma;
                ++m_i;
            } else if (c == QLatin1Char('\'')) {
                t.kind = Tok::String;
                t.text = quoted(QLatin1Char('\''), QLatin1Char('\''));
            } else if (c == QLatin1Char('"')) {
                t.kind = Tok::QuotedIdent;
                t.text = quoted(QLatin1Char('"'), QLatin1Char('"'));
            } else if (c == QLatin1Char('[')) {
                t.kind = Tok::QuotedIdent;
                t.text = quoted(QLatin1Char('['), QLatin1Char(']'));
            } else if (c == QLatin1Char(':')) {
                // The position of the colon was saved before this step, so an error about a
                // missing name points at the colon.
                ++m_i;
                t.kind = Tok::Param;
                t.text = word();
                if (t.text.isEmpty())
                    fail(t.pos, QStringLiteral("a parameter name must follow \":\""));
            } else if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
                // Digits and dots are gathered without checking their order: "1.2.3" becomes one
                // token, which number() then rejects. Signs and exponents are not part of it.
                t.kind = Tok::Number;
                while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                    t.text += m_s[m_i++];
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                t.kind = Tok::Ident;
                t.text = word();
            } else {
                t.kind = Tok::Op;
                // Two-character operators come first; otherwise "<=" would be read as "<" followed
                // by "=". The minus is listed just for negative numbers, see operand().
                static const char *const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "-"};
                for (const char *op : ops) {
                    const QString o = QString::fromLatin1(op);
                    if (QStringView(m_s).mid(m_i).startsWith(o)) {
                        t.text = o;
                        m_i += int(o.size());
                        break;
                    }
                }
                if (t.text.isEmpty())
                    fail(t.pos, QStringLiteral("unexpected \"%1\"").arg(c));
            }
            out.push_back(t);
        }
    }

    // Adds 1 to the position, so the message counts characters from 1.
    [[noreturn]] void fail(int pos, const QString &what)
    {
        throw InvalidValueError(QStringLiteral("The filter \"%1\" is not valid at position %2: %3.").arg(m_s).arg(pos + 1).arg(what));
    }

private:
    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    // May return an empty text, which the parameter branch relies on to notice a colon without a
    // name. Digits may come first, so ":1" is a valid parameter.
    QString word()
    {
        QString w;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
            w += m_s[m_i++];
        return w;
    }

    // Reads up to the closing character and returns the content without the delimiters. Reaching
    // the end of the text first is an error, reported at the opening quote.
    QString quoted(QChar open, QChar close)
    {
        const int start = m_i;
        Q_UNUSED(open);
        ++m_i;
        QString text;
        for (;;) {
            if (m_i >= m_s.size())
                fail(start, QStringLiteral("a quote is not closed"));
            const QChar c = m_s[m_i++];
            if (c == close) {
                // A doubled quote stands for one quote inside the text: 'O''Brien' gives O'Brien.
                // Brackets have no such form; the first "]" closes the name.
                if (m_i < m_s.size() && m_s[m_i] == close && close != QLatin1Char(']')) {
                    text += c;
                    ++m_i;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    const QString &m_s;
    int m_i = 0;
};

// One side of a comparison. A field index of 0 or more takes precedence over value; isNullLiteral
// is set for the word NULL and for a parameter whose value is null.
struct Operand
{
    int field = -1;        // a field, or
    QVariant value;        // a value (null for NULL)
    bool isNullLiteral = false;
};

// Parser and SQL writer in one: each grammar method consumes its tokens and returns finished SQL,
// adding to m_binds on the way. It refers to its constructor arguments without copying them, and
// it is good for a single run().
class Compiler
{
public:
    Compiler(const QString &expr, const QVariantMap &params, FilterOptions options, const QList<FieldDef> &fields,
             const std::function<QString(int)> &columnSql)
        : m_expr(expr), m_params(params), m_options(options), m_fields(fields), m_columnSql(columnSql), m_lexer(expr)
    {
    }

    SqlCondition run()
    {
        m_tokens = m_lexer.run();
        SqlCondition out;
        out.sql = orExpr();
        // Tokens left after a complete condition are an error: in "A = 1 B" the B would otherwise
        // be ignored without notice.
        if (peek().kind != Tok::End)
            m_lexer.fail(peek().pos, QStringLiteral("unexpected \"%1\"").arg(peek().text));
        out.binds = m_binds;
        return out;
    }

private:
    const Token &peek() const { return m_tokens[m_at]; }
    Token take() { return m_tokens[m_at++]; }
    // Keywords match in any letter case, and just for unquoted words.
    bool isKeyword(const Token &t, const char *kw) const
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char *kw)
    {
        if (isKeyword(peek(), kw)) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Steps over a token that must be there; what appears in the error message as the thing
    // expected.
    void expect(Tok kind, const char *what)
    {
        if (peek().kind != kind)
            m_lexer.fail(peek().pos, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        ++m_at;
    }

    // The loosest level. Repeated ORs group from the left, so a OR b OR c becomes ((a OR b) OR c).
    // Both texts are filled in by one arg() call, so a percent sign inside the left part is not
    // taken for a placeholder.
    QString orExpr()
    {
        QString left = andExpr();
        while (acceptKeyword("OR"))
            left = QStringLiteral("(%1 OR %2)").arg(left, andExpr());
        return left;
    }

    // Binds tighter than OR because orExpr() takes its operands from here: a OR b AND c becomes (a
    // OR (b AND c)).
    QString andExpr()
    {
        QString left = notExpr();
        while (acceptKeyword("AND"))
            left = QStringLiteral("(%1 AND %2)").arg(left, notExpr());
        return left;
    }

    // Calls itself after NOT, so NOT may be repeated. It takes in a whole comparison but stops
    // before AND: NOT a = 1 AND b = 2 negates just the first part.
    QString notExpr()
    {
        if (acceptKeyword("NOT"))
            return QStringLiteral("(NOT %1)").arg(notExpr());
        if (peek().kind == Tok::LParen) {
            // A parenthesis opens either a sub-expression or (rarely) nothing else in this
            // language, since operands are never parenthesised.
            ++m_at;
            const QString inner = orExpr();
            expect(Tok::RParen, "\")\"");
            // No parentheses need adding, since each form that comparison() and the levels above
            // it return carries its own.
            return inner;
        }
        return comparison();
    }

    // Reads one field, literal, parameter or signed number. It may step past the End token, but
    // then the call to fail() below throws before another token is looked at.
    Operand operand()
    {
        Token t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Ident:
            // The three constants are tested before the field names, so a field with such a name
            // has to be quoted.
            if (isKeyword(t, "NULL")) {
                o.isNullLiteral = true;
                return o;
            }
            if (isKeyword(t, "TRUE")) {
                o.value = true;
                return o;
            }
            if (isKeyword(t, "FALSE")) {
                o.value = false;
                return o;
            }
            [[fallthrough]];
        case Tok::QuotedIdent:
            o.field = fieldOf(t);
            return o;
        case Tok::String:
            o.value = t.text;
            return o;
        case Tok::Number:
            o.value = number(t);
            return o;
        case Tok::Op:
            // A minus is accepted just in front of a number literal; "-Price" is refused, as the
            // language has no arithmetic.
            if (t.text == u"-" && peek().kind == Tok::Number) {
                const QVariant n = number(take());
                // Keeps the type number() chose. The literal has no sign, so an integer is never
                // below zero here and negating it cannot overflow.
                o.value = n.typeId() == QMetaType::Double ? QVariant(-n.toDouble()) : QVariant(-n.toLongLong());
                return o;
            }
            break;
        case Tok::Param: {
            // QVariantMap looks keys up by exact case, so the names are compared one by one. If
            // two keys differ in case alone, the first in map order is used.
            for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it) {
                if (it.key().compare(t.text, Qt::CaseInsensitive) == 0) {
                    o.value = it.value();
                    // A null parameter acts like the word NULL, so Price = :p becomes an IS NULL
                    // test and not a comparison that matches no row.
                    o.isNullLiteral = !it.value().isValid() || it.value().isNull();
                    return o;
                }
            }
            throw InvalidValueError(QStringLiteral("No value for parameter :%1 of the filter \"%2\".").arg(t.text, m_expr));
        }
        default:
            break;
        }
        m_lexer.fail(t.pos, QStringLiteral("a field or a value expected"));
    }

    // Digits without a dot give a qint64; if they are too many for 64 bits, they fall through and
    // are read as a double.
    QVariant number(const Token &t)
    {
        bool ok = false;
        if (!t.text.contains(QLatin1Char('.'))) {
            const qint64 n = t.text.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double d = t.text.toDouble(&ok);
        if (!ok)
            m_lexer.fail(t.pos, QStringLiteral("\"%1\" is not a number").arg(t.text));
        return d;
    }

    // Returns an index into m_fields, the same number that columnSql is called with.
    int fieldOf(const Token &t)
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(t.text, Qt::CaseInsensitive) == 0)
                return i;
        throw InvalidValueError(QStringLiteral("The filter \"%1\" names the unknown field \"%2\".").arg(m_expr, t.text));
    }

    // Adds the value and returns its placeholder. Where a condition has two, call this in separate
    // statements: C++ does not fix the order in which function arguments are evaluated, and the
    // values could change places.
    QString bind(const QVariant &stored)
    {
        m_binds << stored;
        return QStringLiteral("?");
    }

    QString column(int field, bool nocase)
    {
        QString c = m_columnSql(field);
        if (nocase)
            c += QStringLiteral(" COLLATE NOCASE");
        return c;
    }

    // With a field, the value is converted and checked for the field's type, which may throw; with
    // -1 its own type decides.
    QVariant storedFor(int field, const QVariant &value)
    {
        return field >= 0 ? toStorage(m_fields[field], value) : toStorage(value);
    }

    // The operator to use once the two sides have changed places; = and <> read the same both
    // ways.
    static QString flipped(const QString &op)
    {
        if (op == u"<")
            return QStringLiteral(">");
        if (op == u">")
            return QStringLiteral("<");
        if (op == u"<=")
            return QStringLiteral(">=");
        if (op == u">=")
            return QStringLiteral("<=");
        return op;
    }

    // Reads the left operand and tries the forms in turn: IS, LIKE and IN, a lone Boolean field,
    // and last the operators. Each form returns its SQL in parentheses, which the levels above
    // depend on.
    QString comparison()
    {
        const int startPos = peek().pos;
        Operand left = operand();

        if (acceptKeyword("IS")) {
            const bool negated = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                m_lexer.fail(peek().pos, QStringLiteral("NULL expected after IS"));
            return QStringLiteral("(%1 IS %2NULL)").arg(operandSql(left, -1), negated ? QStringLiteral("NOT ") : QString());
        }
        bool negated = false;
        if (isKeyword(peek(), "NOT")) {
            ++m_at;
            negated = true;
            // After NOT just LIKE or IN may follow, and both return from their branches, so the
            // code for the plain operators never has a negation to take care of.
            if (!isKeyword(peek(), "LIKE") && !isKeyword(peek(), "IN"))
                m_lexer.fail(peek().pos, QStringLiteral("LIKE or IN expected after NOT"));
        }
        if (acceptKeyword("LIKE")) {
            Operand right = operand();
            if (right.field >= 0 || right.isNullLiteral)
                m_lexer.fail(startPos, QStringLiteral("LIKE needs a text pattern"));
            // Placeholders are numbered in the order they are made: make them in text order.
            const QString subject = operandSql(left, -1);
            // The pattern is bound as text and not converted for the field, so it is neither cut
            // to the width nor checked. A backslash in it escapes % and _, and the caseInsensitive
            // option is not consulted.
            const QString pattern = bind(right.value.toString());
            return QStringLiteral("(%1 %2LIKE %3 ESCAPE '\\')")
                .arg(subject, negated ? QStringLiteral("NOT ") : QString(), pattern);
        }
        if (acceptKeyword("IN")) {
            expect(Tok::LParen, "\"(\"");
            // Made before the list is read: when the left side is a value, its placeholder comes
            // first in the text and so must be bound first.
            const QString subject = operandSql(left, -1);
            QStringList items;
            // At least one item is required, since operand() fails on the closing parenthesis of
            // an empty list. The loop condition steps over each comma.
            do {
                Operand item = operand();
                if (item.field >= 0)
                    m_lexer.fail(startPos, QStringLiteral("IN needs a list of values"));
                // Items take the stored form of the left field, so '5' in the list for an integer
                // field is bound as the number 5.
                items << operandSql(item, left.field);
            } while (peek().kind == Tok::Comma && (++m_at, true));
            expect(Tok::RParen, "\")\"");
            return QStringLiteral("(%1 %2IN (%3))")
                .arg(subject, negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", ")));
        }
        if (peek().kind != Tok::Op || peek().text == u"-") {
            // A boolean field alone is a condition of its own.
            if (left.field >= 0 && m_fields[left.field].type == FieldType::Boolean)
                return QStringLiteral("(%1 <> 0)").arg(m_columnSql(left.field));
            m_lexer.fail(peek().pos, QStringLiteral("a comparison expected"));
        }
        QString op = take().text;
        // Leaves one spelling of "not equal" for the tests that follow.
        if (op == u"!=")
            op = QStringLiteral("<>");
        Operand right = operand();
        // Puts a lone field on the left, so the code below handles one arrangement: 5 < Price
        // becomes Price > 5.
        if (left.field < 0 && right.field >= 0) {
            std::swap(left, right);
            op = flipped(op);
        }
        // In SQL "= NULL" is true for no row, so these comparisons are rewritten as IS NULL or IS
        // NOT NULL; an order such as < has no meaning for NULL.
        if (left.isNullLiteral || right.isNullLiteral) {
            if (op != u"=" && op != u"<>")
                m_lexer.fail(startPos, QStringLiteral("NULL can only be compared with = or <>"));
            const Operand &other = left.isNullLiteral ? right : left;
            return QStringLiteral("(%1 IS %2NULL)").arg(operandSql(other, -1), op == u"=" ? QString() : QStringLiteral("NOT "));
        }
        if (left.field >= 0 && right.field >= 0) {
            // The collation is written on the left column alone, because an explicit collation on
            // one operand governs the whole comparison.
            const bool nocase = m_options.caseInsensitive && m_fields[left.field].isText();
            return QStringLiteral("(%1 %2 %3)").arg(column(left.field, nocase), op, column(right.field, false));
        }
        if (left.field < 0) {
            // Two values without a field, as in 1 = 1, have no type to be converted to. Each gets
            // its own statement to keep the binding order.
            const QString a = bind(toStorage(left.value));
            const QString b = bind(toStorage(right.value));
            return QStringLiteral("(%1 %2 %3)").arg(a, op, b);
        }

        const FieldDef &def = m_fields[left.field];
        // Text is bound as written and not through toStorage(), which would cut it to the field's
        // width: for a VARCHAR(3), Name = 'abcd' must not match a stored "abc".
        if (def.isText() && right.value.typeId() == QMetaType::QString) {
            QString text = right.value.toString();
            const QString col = m_columnSql(left.field);
            // A star at the end asks for a match on the beginning of the text, with = and <>
            // alone. With noPartialCompare set, the star is an ordinary character.
            if ((op == u"=" || op == u"<>") && !m_options.noPartialCompare && text.endsWith(QLatin1Char('*'))) {
                text.chop(1);
                // A star alone accepts each value that is not null. Otherwise LIKE serves when
                // case is ignored, and a comparison of the first characters when it counts.
                QString cond;
                if (text.isEmpty())
                    cond = QStringLiteral("%1 IS NOT NULL").arg(col);
                else if (m_options.caseInsensitive)
                    cond = QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(col, bind(likePrefixPattern(text)));
                else {
                    // For 'Sm*' this gives substr(col, 1, 2) = 'Sm'. The length stands before the
                    // prefix in the SQL, so it is bound first.
                    const QString length = bind(qint64(text.size()));
                    const QString prefix = bind(text);
                    cond = QStringLiteral("substr(%1, 1, %2) = %3").arg(col, length, prefix);
                }
                return op == u"=" ? QStringLiteral("(%1)").arg(cond) : QStringLiteral("(NOT (%1))").arg(cond);
            }
            // Empty text and null are treated as the same here: = '' finds both, and <> '' leaves
            // out both.
            if (text.isEmpty() && op == u"=")
                return QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(col);
            if (text.isEmpty() && op == u"<>")
                return QStringLiteral("(%1 <> '' AND %1 IS NOT NULL)").arg(col);
            // The collation is applied to the order operators as well, so with caseInsensitive set
            // < and > also ignore case.
            return QStringLiteral("(%1 %2 %3)").arg(column(left.field, m_options.caseInsensitive), op, bind(text));
        }
        // Converts the value by the field's type, so it compares like with like: for a date field
        // '2024-1-5' is bound as "2024-01-05". A value that does not fit the type throws.
        return QStringLiteral("(%1 %2 %3)").arg(m_columnSql(left.field), op, bind(storedFor(left.field, right.value)));
    }

    // An operand as SQL; a value is converted for `forField` when that is a field.
    QString operandSql(const Operand &o, int forField)
    {
        if (o.field >= 0)
            return m_columnSql(o.field);
        // Written into the SQL directly, so it uses no placeholder and adds nothing to m_binds.
        if (o.isNullLiteral)
            return QStringLiteral("NULL");
        return bind(storedFor(forField, o.value));
    }

    const QString &m_expr;
    const QVariantMap &m_params;
    FilterOptions m_options;
    const QList<FieldDef> &m_fields;
    const std::function<QString(int)> &m_columnSql;
    // Kept after the tokens are read, because its fail() puts the expression and the position into
    // the message.
    Lexer m_lexer;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    // One entry per "?" in the SQL, in the same order.
    QVariantList m_binds;
};

} // namespace

// Makes a LIKE pattern for texts that begin with prefix. The wildcards and the backslash itself
// are escaped, so 50%_a becomes 50\%\_a%. It works just with ESCAPE '\' in the SQL, as
// comparison() writes it.
QString likePrefixPattern(const QString &prefix)
{
    QString p;
    p.reserve(prefix.size() + 2);
    for (const QChar c : prefix) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

// The way in from outside. A blank expression gives a default SqlCondition without parsing;
// otherwise the Compiler lives for this one call, so its references to the arguments stay valid.
SqlCondition compileFilter(const QString &expression, const QVariantMap &params, FilterOptions options,
                           const QList<FieldDef> &fields, const std::function<QString(int)> &columnSql)
{
    if (expression.trimmed().isEmpty())
        return {};
    return Compiler(expression, params, options, fields, columnSql).run();
}

} // namespace db::detail
