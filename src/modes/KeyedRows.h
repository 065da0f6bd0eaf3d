#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QBoxLayout;
class Separator;

// The rows of a list kept by key (a match, player or article id) in a column layout, after
// the items the layout holds when they are made, with full-width or inset hairlines.
// Setting new keys keeps the row of every key that stays and only hands it the new data, makes
// rows for new keys and deletes those of keys that left; the layout is rebuilt only when the
// order changed, so a clock tick or a refresh moves nothing. Owned by the layout's widget,
// which also owns the rows and hairlines.
class KeyedRows : public QObject {
public:
    // Hairlines between every two rows, or one under each row, the last included.
    enum class Rules { between, underEach };
    // Makes the row of keys[index]; hands an existing row the data of keys[index].
    using Make = std::function<QWidget*(qsizetype index)>;
    using Set = std::function<void(QWidget* row, qsizetype index)>;

    KeyedRows(QBoxLayout* layout, double ruleInset, Rules rules = Rules::between);

    void setRows(const QList<QString>& keys, const Make& make, const Set& set);
    // The ids of records (matches, leader entries, articles) in order: their rows' keys.
    template <class Record> static QList<QString> idsOf(const QList<Record>& records)
    {
        QList<QString> ids;
        ids.reserve(records.size());
        for (const Record& record : records)
            ids << record.id;
        return ids;
    }

    // In display order.
    QList<QWidget*> rows() const;
    template <class Row> QList<Row*> rowsAs() const
    {
        QList<Row*> out;
        for (QWidget* row : rows())
            out << static_cast<Row*>(row);
        return out;
    }
    const QList<QString>& keys() const { return m_keys; }
    QList<Separator*> separators() const { return m_separators; }

private:
    void arrange();

    QBoxLayout* m_layout;
    int m_first; // the layout's items before the rows
    double m_inset;
    Rules m_rules;
    QList<QPointer<QWidget>> m_rows;
    QList<QString> m_keys;
    QList<Separator*> m_separators;
};
