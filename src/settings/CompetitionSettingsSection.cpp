#include "CompetitionSettingsSection.h"

#include "CompetitionSettingsRow.h"
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

using Fonts::Weight;

namespace {

// The rounded group behind a section's rows; each row's background is drawn here so the
// group's corners stay round.
class SectionBody : public QWidget {
public:
    SectionBody() { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(Paint::roundedRect(QRectF(rect()), 8));
        for (auto* row : findChildren<CompetitionSettingsRow*>(Qt::FindDirectChildrenOnly)) {
            if (row->isVisibleTo(this))
                painter.fillRect(row->geometry(), row->background());
        }
    }
};

} // namespace

CompetitionSettingsSection::CompetitionSettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    m_title = new TextLabel(title, Fonts::ui(11, Weight::semibold), Theme::textSecondary());
    m_title->setContentsMargins(8, 0, 0, 0);
    column->addWidget(m_title);
    m_body = new SectionBody;
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_body);
}

QString CompetitionSettingsSection::title() const
{
    return m_title->text();
}
