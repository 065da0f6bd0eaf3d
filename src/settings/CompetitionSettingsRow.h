#pragma once
#include "model/Competition.h"

#include <QColor>
#include <QWidget>

class CompetitionSelectButton;
class SymbolButton;
class VisibilityCheckBox;

// One competition in the settings list: select button, default star, visibility checkbox.
class CompetitionSettingsRow : public QWidget {
    Q_OBJECT
public:
    explicit CompetitionSettingsRow(const Competition& competition, QWidget* parent = nullptr);

    const Competition& competition() const { return m_competition; }
    CompetitionSelectButton* selectButton() const { return m_select; }
    SymbolButton* starButton() const { return m_star; }
    VisibilityCheckBox* checkBox() const { return m_check; }

    struct Flags {
        bool selected = false;
        bool isDefault = false;
        bool visible = true;
        bool checkEnabled = true;
        bool operator==(const Flags&) const = default;
    };
    void setFlags(const Flags& flags);
    const Flags& flags() const { return m_flags; }
    // The row's own background: the accent tint while selected.
    QColor background() const;

signals:
    void selectRequested();
    void defaultRequested();
    void visibilityRequested(bool visible);

private:
    Competition m_competition;
    Flags m_flags;
    CompetitionSelectButton* m_select;
    SymbolButton* m_star;
    VisibilityCheckBox* m_check;
};
