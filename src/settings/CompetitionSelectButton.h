#pragma once
#include "model/Competition.h"

#include <QAbstractButton>

// The label of a row's select button: the badge emoji, the name (with "当前" while selected)
// and "<full name> · <id>" under it.
class CompetitionSelectButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CompetitionSelectButton(const Competition& competition, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Competition m_competition;
    bool m_current = false;
};
