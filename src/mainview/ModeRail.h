#pragma once
#include "modes/DetailMode.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

class QuietScrollArea;
class Spinner;

// One chip of the mode rail: the mode's symbol over its title in a 48 by 38 rounded
// rectangle, filled with the accent when selected.
class RailChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 38;

    RailChip(const QString& title, const QString& systemName, DetailMode mode, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString systemName() const { return m_systemName; }
    DetailMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_systemName;
    DetailMode m_mode;
    bool m_selected = false;
};

// The narrow column of the eight mode chips at the left of the body row, with a small
// spinner under them while the data behind the shown mode load. A click only asks for the
// mode (modeChosen); the owner decides and calls setSelectedMode.
class ModeRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 52;

    explicit ModeRail(QWidget* parent = nullptr);

    DetailMode selectedMode() const { return m_selected; }
    void setSelectedMode(DetailMode mode);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    RailChip* chip(DetailMode mode) const { return m_chips.value(mode); }
    Spinner* spinner() const { return m_spinner; }

signals:
    void modeChosen(DetailMode mode);

private:
    QHash<DetailMode, RailChip*> m_chips;
    QWidget* m_spinnerBox;
    Spinner* m_spinner;
    DetailMode m_selected = DetailMode::fixtures;
    bool m_loading = false;
};
