#pragma once
#include <QString>
#include <QWidget>

class SymbolView;
class TextLabel;

// The empty state of a mode: a large symbol, a title and an explanation that wraps into
// centred lines, 50 below the top and 20 in from each side.
class ModeEmpty : public QWidget {
    Q_OBJECT
public:
    ModeEmpty(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setContent(const QString& icon, const QString& title, const QString& subtitle);
    QString icon() const;
    QString title() const;
    QString subtitle() const;

    SymbolView* iconView() const { return m_icon; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    SymbolView* m_icon;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
