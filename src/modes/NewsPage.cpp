#include "NewsPage.h"

#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "SectionHeader.h"
#include "detail/NewsStore.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/NewsRowView.h"
#include "ui/Paint.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QMultiHash>

namespace {

const QString kIcon = QStringLiteral("newspaper");
const QString kEmptyTitle = QStringLiteral("暂无资讯");
const QString kEmptySubtitle = QStringLiteral("该赛事暂无新闻");

} // namespace

NewsPage::NewsPage(MatchStore& store, NewsStore& news, QWidget* parent)
    : DetailModePage(store, {&news}, parent), m_news(news)
{
    QVBoxLayout* layout = makeColumn();
    m_loading = new LoadingBlock(QStringLiteral("正在获取资讯…"));
    m_empty = new ModeEmpty(kIcon, kEmptyTitle, kEmptySubtitle);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("news.list"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SectionHeader(QStringLiteral("资讯"));
    m_header->setReloadAction([&news] { news.reload(); });
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("news.rows"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_note = new TextLabel(QString(), Fonts::ui(8, Fonts::Weight::medium),
                           Paint::withOpacity(Theme::warning(), 0.8));
    m_note->setObjectName(QStringLiteral("errorNote"));
    m_note->setWordWrap(true);
    m_note->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_header);
    column->addWidget(rows);
    column->addWidget(m_note);

    layout->addWidget(m_loading);
    layout->addWidget(m_empty);
    layout->addWidget(m_list);
    refresh();
}

void NewsPage::readStore()
{
    const QList<NewsArticle>& articles = m_news.articles();
    const std::optional<QString>& message = m_news.errorMessage();
    if (m_news.isLoading() && articles.isEmpty())
        m_state = State::loading;
    else if (articles.isEmpty())
        m_state = State::empty;
    else
        m_state = State::list;

    if (m_state == State::empty)
        m_empty->setContent(kIcon, kEmptyTitle, message.value_or(kEmptySubtitle));
    if (m_state == State::list) {
        const std::optional<Competition> selected = m_store.selectedCompetition();
        m_header->setDetail(selected ? selected->name : QStringLiteral("默认赛事"));

        // Ages are counted on the news store's clock; rows stay with their article.
        const double now = m_news.now();
        QMultiHash<QString, NewsRowView*> old;
        for (const QPointer<NewsRowView>& row : std::as_const(m_rows)) {
            if (row)
                old.insert(row->article().id, row);
        }
        QList<QPointer<NewsRowView>> rows;
        rows.reserve(articles.size());
        bool sameOrder = articles.size() == m_rows.size();
        for (qsizetype i = 0; i < articles.size(); ++i) {
            NewsRowView* row = nullptr;
            if (const auto found = old.find(articles[i].id); found != old.end()) {
                row = found.value();
                old.erase(found);
                row->setArticle(articles[i], now);
            } else {
                row = new NewsRowView(articles[i], now);
                if (m_loader)
                    row->setLoader(m_loader);
            }
            if (sameOrder && m_rows[i] != row)
                sameOrder = false;
            rows.append(row);
        }
        for (NewsRowView* gone : std::as_const(old))
            delete gone;
        m_rows = std::move(rows);
        if (!sameOrder)
            arrange();

        m_note->setText(message.value_or(QString()));
        m_note->setVisible(message.has_value());
    }
    m_loading->setVisible(m_state == State::loading);
    m_empty->setVisible(m_state == State::empty);
    m_list->setVisible(m_state == State::list);
}

void NewsPage::arrange()
{
    // Every row with its rule under it, in the new order.
    while (m_rowsLayout->count() > 0)
        delete m_rowsLayout->takeAt(0);
    while (m_separators.size() > m_rows.size())
        delete m_separators.takeLast();
    while (m_separators.size() < m_rows.size())
        m_separators.append(new Separator(Qt::Horizontal, 0));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rowsLayout->addWidget(m_rows[i]);
        m_rowsLayout->addWidget(m_separators[i]);
        m_rows[i]->show();
        m_separators[i]->show();
    }
}

void NewsPage::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (const QPointer<NewsRowView>& row : std::as_const(m_rows)) {
        if (row)
            row->setLoader(loader);
    }
}

QList<NewsRowView*> NewsPage::rows() const
{
    QList<NewsRowView*> out;
    for (const QPointer<NewsRowView>& row : m_rows) {
        if (row)
            out.append(row);
    }
    return out;
}
