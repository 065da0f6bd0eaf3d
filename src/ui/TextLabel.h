#pragma once
#include <QColor>
#include <QFont>
#include <QLabel>

// A plain text in a given font and colour on a transparent background; the colour's alpha
// is kept. Not selectable, no rich text.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
};
