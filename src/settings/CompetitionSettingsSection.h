#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of the list: a heading over a rounded group of rows.
class CompetitionSettingsSection : public QWidget {
    Q_OBJECT
public:
    CompetitionSettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QWidget* body() const { return m_body; }
    QVBoxLayout* rows() const { return m_rows; }

private:
    QLabel* m_title;
    QWidget* m_body;
    QVBoxLayout* m_rows;
};
