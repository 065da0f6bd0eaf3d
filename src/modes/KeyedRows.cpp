/*
 * Keeps a run of row widgets in step with a list of keys. setRows() pools the old rows by key,
 * draws from the pool or calls make, deletes what remains, and calls arrange() only if the
 * sequence of widgets differs.
 */
#include "KeyedRows.h"

#include "ui/Separator.h"

#include <QBoxLayout>
#include <QHash>

// The layout must already sit on a widget and hold its leading items, because m_first is counted
// once, here.
KeyedRows::KeyedRows(QBoxLayout* layout, double ruleInset, Rules rules)
    : QObject(layout->parentWidget()), m_layout(layout), m_first(layout->count()), m_inset(ruleInset),
      m_rules(rules)
{
}

void KeyedRows::setRows(const QList<QString>& keys, const Make& make, const Set& set)
{
    // Rows of equal keys (a board may list one player twice) are reused in their old order, so
    // they do not trade places on every call.
    QHash<QString, QList<QWidget*>> old;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // A row destroyed elsewhere reads as null and is skipped, so its key gets a new row, which
        // also forces arrange().
        if (m_rows[i])
            old[m_keys[i]].append(m_rows[i]);
    }
    QList<QPointer<QWidget>> rows;
    rows.reserve(keys.size());
    bool sameOrder = keys.size() == m_rows.size();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget* row = nullptr;
        if (const auto found = old.find(keys[i]); found != old.end() && !found->isEmpty()) {
            row = found->takeFirst();
            set(row, i);
        } else {
            row = make(i);
        }
        // sameOrder starts true only for lists of equal length, which keeps m_rows[i] in range.
        if (sameOrder && m_rows[i] != row)
            sameOrder = false;
        rows.append(row);
    }
    for (const QList<QWidget*>& gone : std::as_const(old))
        qDeleteAll(gone);
    m_rows = std::move(rows);
    m_keys = keys;
    if (!sameOrder)
        arrange();
}

void KeyedRows::arrange()
{
    // Take the rows and hairlines out and lay them in again in the new order.
    while (m_layout->count() > m_first)
        delete m_layout->takeAt(m_first);
    // Three rows need 2 hairlines with between and 3 with underEach; the clamp turns the -1 of an
    // empty list into 0.
    const qsizetype needed =
        m_rules == Rules::underEach ? m_rows.size() : std::max<qsizetype>(0, m_rows.size() - 1);
    while (m_separators.size() > needed)
        delete m_separators.takeLast();
    while (m_separators.size() < needed)
        m_separators.append(new Separator(Qt::Horizontal, m_inset, m_layout->parentWidget()));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_layout->addWidget(m_rows[i]);
        m_rows[i]->show();
        if (i < needed) {
            m_layout->addWidget(m_separators[i]);
            m_separators[i]->show();
        }
    }
}

QList<QWidget*> KeyedRows::rows() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& row : m_rows) {
        if (row)
            out.append(row);
    }
    return out;
}
