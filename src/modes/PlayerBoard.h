#pragma once
#include "detail/PlayerStatCategory.h"

#include <QObject>

// The leader board the players mode shows. The main view owns it and puts it back to goals
// when the selected competition changes; the players page chooses another from its menu.
class PlayerBoard : public QObject {
    Q_OBJECT
public:
    explicit PlayerBoard(QObject* parent = nullptr) : QObject(parent) {}

    PlayerStatCategory category() const { return m_category; }
    // Announces only a different board.
    void setCategory(PlayerStatCategory category);

signals:
    void categoryChanged();

private:
    PlayerStatCategory m_category = PlayerStatCategory::goals;
};
