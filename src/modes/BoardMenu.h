#pragma once
#include "detail/PlayerStatCategory.h"

#include <QAbstractButton>
#include <QString>

class QMenu;

// The board menu of the players header: the board's title (10 heavy, tracking 1) and a small
// chevron, without a bezel, never squeezed; a click opens a list of the six boards by their
// short titles, and choosing one announces it. The list marks no board as current.
class BoardMenu : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kTitleSize = 10;
    static constexpr double kTracking = 1;
    static constexpr double kChevronSize = 7;
    static constexpr double kSpacing = 4;

    explicit BoardMenu(QWidget* parent = nullptr);

    PlayerStatCategory category() const { return m_category; }
    // The board whose title the label shows.
    void setCategory(PlayerStatCategory category);
    QString title() const;
    // The list that a click opens (tests trigger its actions).
    QMenu* menu() const { return m_menu; }

    // "进球", "助攻", "射门", "射正", "传球", "扑救".
    static QString shortTitle(PlayerStatCategory category);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(PlayerStatCategory category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    PlayerStatCategory m_category = PlayerStatCategory::goals;
    QMenu* m_menu;
};
