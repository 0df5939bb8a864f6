#include "backup/matchmask.h"

namespace backup {

namespace {

// Plain glob match with backtracking over the last star; both texts already folded.
bool globMatch(const QString &mask, const QString &name)
{
    qsizetype m = 0, n = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

bool wildcardMatch(const QString &mask, const QString &name)
{
    QString m = mask;
    while (m.endsWith(u' '))
        m.chop(1);
    m = m.toLower();
    const QString n = name.toLower();
    if (m == u"*" || m == u"*.*")
        return !n.isEmpty();
    if (globMatch(m, n))
        return true;
    // A name without an extension stands for "name." too, so "*." and "name.*" take it.
    return !n.contains(u'.') && globMatch(m, n + u'.');
}

} // namespace backup
