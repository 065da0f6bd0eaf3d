#pragma once
#include <QString>
#include <QWidget>
#include <optional>

class Spinner;
class TextLabel;

// A small accent spinner over a title and, when given, a second line; 54 below the top and
// 20 in from each side.
class LoadingBlock : public QWidget {
    Q_OBJECT
public:
    explicit LoadingBlock(const QString& title, std::optional<QString> subtitle = std::nullopt,
                          QWidget* parent = nullptr);

    void setContent(const QString& title, std::optional<QString> subtitle);
    QString title() const;
    std::optional<QString> subtitle() const;

    Spinner* spinner() const { return m_spinner; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    Spinner* m_spinner;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
