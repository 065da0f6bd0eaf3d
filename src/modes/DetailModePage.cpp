#include "DetailModePage.h"

#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "detail/DetailStore.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

DetailModePage::DetailModePage(MatchStore& store, const QList<DetailStore*>& details, QWidget* parent)
    : ModePage(parent), m_store(store)
{
    for (const DetailStore* detail : details)
        follow(detail, &DetailStore::changed);
    for (auto signal :
         {&MatchStore::nowChanged, &MatchStore::selectedIDChanged, &MatchStore::hiddenCompetitionIDsChanged})
        follow(&m_store, signal);
}

void DetailModePage::makeParts(LoadingBlock* loading, ModeEmpty* empty, const QString& contentName,
                               QWidget* header, QWidget* body)
{
    QVBoxLayout* layout = makeColumn();
    m_loading = loading;
    m_empty = empty;

    m_content = new QWidget;
    m_content->setObjectName(contentName);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note = new TextLabel(QString(), Fonts::ui(8, Fonts::Weight::medium),
                           Paint::withOpacity(Theme::warning(), 0.8));
    m_note->setObjectName(QStringLiteral("errorNote"));
    m_note->setWordWrap(true);
    m_note->setContentsMargins(0, 8, 0, 0);
    column->addWidget(header);
    column->addWidget(body);
    column->addWidget(m_note);

    layout->addWidget(m_loading);
    layout->addWidget(m_empty);
    layout->addWidget(m_content);
}

void DetailModePage::showParts(bool loading, bool empty)
{
    m_loading->setVisible(loading);
    m_empty->setVisible(empty);
    m_content->setVisible(!loading && !empty);
}

void DetailModePage::setNote(const std::optional<QString>& message)
{
    m_note->setText(message.value_or(QString()));
    m_note->setVisible(message.has_value());
}
