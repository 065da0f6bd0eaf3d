#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class LiveDot;
class ReloadButton;
class TextLabel;

// The header row every section shares: 12 above, 2 below, children 6 apart and centred
// vertically; the title in 10 heavy with a tracking of 1.15. Optional parts, in order: a
// pulsing live dot before the title, a count after it, and after a stretch a competition
// text and the reload button. Absent parts take no space.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTracking = 1.15;

    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // 1.15 normally; the odds header uses 1.0.
    void setTracking(double tracking);
    // A live header starts with a pulsing dot and colours its title with the live colour.
    void setLive(bool live);
    bool isLive() const { return m_live; }
    void setCount(std::optional<qsizetype> count);
    void setDetail(std::optional<QString> text);
    // A reload button at the end that runs `action`; an empty action removes it.
    void setReloadAction(std::function<void()> action);

    TextLabel* titleLabel() const { return m_title; }
    TextLabel* countLabel() const { return m_count; }
    TextLabel* detailLabel() const { return m_detail; }
    LiveDot* liveDot() const { return m_dot; }
    ReloadButton* reloadButton() const { return m_reload; }

private:
    void restyleTitle();

    bool m_live = false;
    double m_tracking = kTracking;
    LiveDot* m_dot;
    TextLabel* m_title;
    TextLabel* m_count;
    TextLabel* m_detail;
    ReloadButton* m_reload;
    std::function<void()> m_action;
};
