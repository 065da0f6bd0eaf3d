#pragma once
#include <QColor>
#include <QWidget>

class MatchStore;
class Spinner;
class TextLabel;

// The small round status dot of the footer.
class StatusDot : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color)
public:
    static constexpr int kSize = 5;

    explicit StatusDot(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The bottom line of the content column: a status dot (warning after a failed refresh, red
// while a match is live, else the accent), how fresh the match data are, the "ESPN" credit,
// and a tiny spinner while a full match refresh runs. Follows the store in place.
class Footer : public QWidget {
    Q_OBJECT
public:
    explicit Footer(MatchStore& store, QWidget* parent = nullptr);

    // The dot's colour, tested in order: an error, a live match, otherwise the accent.
    static QColor footerColor(const MatchStore& store);

    StatusDot* dot() const { return m_dot; }
    QString text() const;
    Spinner* spinner() const { return m_spinner; }

private:
    void sync();

    MatchStore& m_store;
    StatusDot* m_dot;
    TextLabel* m_text;
    Spinner* m_spinner;
};
