#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

// A symbol of the icon font, centred in a square box that fits it. The name is kept as the
// "symbol" property, so tests can check meaning rather than glyphs. Ignores the mouse.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, double px, const QColor& color, QWidget* parent = nullptr);

    QString name() const;
    void setName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_px;
    QColor m_color;
};
