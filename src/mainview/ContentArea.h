#pragma once
#include "modes/DetailMode.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QuietScrollArea;
class QVBoxLayout;
class Spinner;
class TextLabel;

// The first-load placeholder: a small accent spinner over "正在获取 <year> 赛程…", 74 below
// the top, centred across the full width.
class FirstLoadPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit FirstLoadPlaceholder(QWidget* parent = nullptr);

    void setYearText(const QString& year);
    QString text() const;
    static QString textFor(const QString& year);

private:
    Spinner* m_spinner;
    TextLabel* m_label;
};

// The content area of the body row: a vertical scroll area without indicators over a
// leading-aligned column (6 of space at the bottom) that holds exactly one thing: the
// placeholder or the page of one mode. Pages are built once and then update themselves;
// switching pages scrolls back to the top.
class ContentArea : public QWidget {
    Q_OBJECT
public:
    explicit ContentArea(QWidget* parent = nullptr);

    // Installs the page of a mode (the area owns it; an older page is deleted).
    void setPage(DetailMode mode, QWidget* page);
    QWidget* page(DetailMode mode) const;
    bool hasPage(DetailMode mode) const;

    // Shows the page of the mode, or the placeholder in its place.
    void showPage(DetailMode mode);
    void showPlaceholder(const QString& yearText);

    bool placeholderShown() const { return m_placeholderShown; }
    // The page or placeholder on show.
    QWidget* current() const;
    FirstLoadPlaceholder* placeholder() const { return m_placeholder; }
    QuietScrollArea* scrollArea() const { return m_scroll; }

private:
    void select(QWidget* widget);

    QuietScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_layout;
    FirstLoadPlaceholder* m_placeholder;
    QHash<DetailMode, QPointer<QWidget>> m_pages;
    QPointer<QWidget> m_current;
    bool m_placeholderShown = false;
};
