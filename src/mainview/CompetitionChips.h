#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class MatchStore;
class QHBoxLayout;
class QVariantAnimation;
class QuietScrollArea;
struct Champion;

// One competition chip: the badge emoji and the short name in a capsule, filled with the
// competition's colour and dark text when selected, translucent with grey text otherwise.
class CompetitionChip : public QAbstractButton {
    Q_OBJECT
public:
    CompetitionChip(const QString& title, const std::optional<QString>& emoji, const QColor& color,
                    QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor fillColor() const;
    QColor textColor() const;

    // Measured once: the title and badge never change.
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::optional<QString> m_emoji;
    QColor m_color;
    bool m_selected = false;
    // The badge's width (0 without one) and the chip's size, measured once.
    double m_badgeWidth = 0;
    QSize m_size;
};

// The sideways strip of one chip per visible competition, in the store's order, under the
// header. A click only selects the chip's competition. The selected chip is scrolled to the
// centre when the strip first shows (at once), and whenever the selection or the probed
// season starts change (in 0.2 s); a new order from season starts slides the chips to their
// places in 0.22 s. The wheel scrolls the strip sideways. Clock ticks leave it untouched.
class CompetitionChipRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;
    static constexpr int kPadding = 10; // above and below the chips
    static constexpr int kScrollMs = 200;
    static constexpr int kReorderMs = 220;

    explicit CompetitionChipRow(MatchStore& store, QWidget* parent = nullptr);

    // Chip ids in their order along the strip.
    const QStringList& order() const { return m_order; }
    CompetitionChip* chip(const QString& id) const { return m_chips.value(id); }
    // Where a chip stands along the content once any slide has ended.
    double chipX(const QString& id) const { return m_targetX.value(id); }
    double contentWidth() const { return m_contentWidth; }

    // The scroll offset: how far the content is moved to the left.
    double offset() const { return m_offset; }
    void setOffset(double offset);
    double maximumOffset() const;

    // Scrolls the selected competition's chip to the centre (nothing without a selection or
    // without its chip).
    void scrollChips(bool animated);

    // The clocks of the centring scroll and of the slide (tests set their time).
    QVariantAnimation* scrollAnimation() const { return m_scroll; }
    QVariantAnimation* reorderAnimation() const { return m_reorder; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Measures the badge of every competition of the catalogue in the chip font, and the
    // champion card's trophy, at the given logical DPI (that of the main thread's fonts). Any
    // thread: the start-up measures them beside the main thread.
    static void measureBadgesAhead(double logicalDpi);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void sync(bool slide);
    void placeChips();
    void onSelectedIDChanged();
    void onSeasonStartDatesChanged();
    void scrollOnFirstShow();
    int rowHeight() const;

    MatchStore& m_store;
    QHash<QString, CompetitionChip*> m_chips;
    QStringList m_order;
    QHash<QString, double> m_targetX;
    QHash<QString, double> m_startX;
    double m_contentWidth = 0;
    double m_offset = 0;
    QVariantAnimation* m_scroll;
    QVariantAnimation* m_reorder;
    std::optional<QString> m_lastSelectedID;
    QMap<QString, double> m_lastSeasonStarts;
    bool m_appeared = false;
};

// A champion card: the trophy, "<year> <competition>", "<winner> 夺冠", the final's score line
// cut to one line, and a chevron, on a 300 wide rounded card tinted with the competition's
// colour.
class ChampionCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    explicit ChampionCard(QWidget* parent = nullptr);

    // The three lines and the competition's colour.
    void setContent(const QString& heading, const QString& winnerLine, const QString& detail,
                    const QString& colorHex);
    QString heading() const { return m_heading; }
    QString winnerLine() const { return m_winnerLine; }
    QString detail() const { return m_detail; }
    // The detail line as drawn: one line, cut with "…" when too long.
    QString shownDetail() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout;
    Layout layout() const;

    QString m_heading;
    QString m_winnerLine;
    QString m_detail;
    QString m_colorHex;
};

// The sideways strip of champion cards, newest final first, under the chips; a click on a
// card only selects its tournament. The main view shows the strip only while there are
// champions. Cards are made again only when what they show changes.
class ChampionRow : public QWidget {
    Q_OBJECT
public:
    explicit ChampionRow(MatchStore& store, QWidget* parent = nullptr);

    // Competition ids of the cards, in order.
    const QStringList& order() const { return m_order; }
    ChampionCard* card(const QString& id) const { return m_cards.value(id); }
    QuietScrollArea* scrollArea() const { return m_scroll; }

private:
    void sync();

    MatchStore& m_store;
    QuietScrollArea* m_scroll;
    QWidget* m_content;
    QHBoxLayout* m_layout;
    QHash<QString, ChampionCard*> m_cards;
    QStringList m_order;
};
