#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// One line of text as a painted row draws it: the text (shrunk or cut to fit), its font and
// colour, and its line box in row coordinates.
struct PlacedText {
    QString text;
    QFont font;
    QColor color;
    QRectF rect;

    // At its natural width, with its top-left corner at 0,0.
    static PlacedText natural(const QString& text, const QFont& font, const QColor& color);
    // Fitted into `width`: the font shrunk down to `minimumScale`, then the text cut with "…".
    static PlacedText fitted(const QString& text, const QFont& font, const QColor& color, double width,
                             double minimumScale = 1.0);

    // Moves the box so that it sits in the frame from `left` to `right`, at its leading or
    // trailing end, and vertically centred on `middle`.
    void placeLeading(double left, double middle);
    void placeTrailing(double right, double middle);

    void draw(QPainter& painter) const;

    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

// A club logo as a painted row draws it.
struct PlacedLogo {
    std::optional<QString> url;
    std::optional<QString> colorHex;
    QString fallback;
    QRectF rect;

    friend bool operator==(const PlacedLogo&, const PlacedLogo&) = default;
};
