/*
 * Shows the news store's articles as a loading block, an empty state or a list. The constructor
 * builds all the parts once; each readStore then picks one state from the store, fills only what
 * that state shows and switches to it last.
 */
#include "NewsPage.h"

#include "KeyedRows.h"
#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "SectionHeader.h"
#include "detail/NewsStore.h"
#include "feed/MatchStore.h"
#include "ui/NewsRowView.h"

#include <QBoxLayout>

namespace {

const QString kIcon = QStringLiteral("newspaper");
const QString kEmptyTitle = QStringLiteral("暂无资讯");
const QString kEmptySubtitle = QStringLiteral("该赛事暂无新闻");

} // namespace

NewsPage::NewsPage(MatchStore& store, NewsStore& news, QWidget* parent)
    : DetailModePage(store, {&news}, parent), m_news(news)
{
    m_header = new SectionHeader(QStringLiteral("资讯"));
    // Captures the store itself rather than the constructor's parameter, so the store has to
    // outlive the button.
    m_header->setReloadAction([&news] { news.reload(); });
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("news.rows"));
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // Every row with a full-width rule under it.
    m_rows = new KeyedRows(rowsLayout, 0, KeyedRows::Rules::underEach);
    makeParts(new LoadingBlock(QStringLiteral("正在获取资讯…")),
              new ModeEmpty(kIcon, kEmptyTitle, kEmptySubtitle), QStringLiteral("news.list"), m_header, rows);
    // Comes last because it runs readStore, which uses the header, the rows and the parts made
    // above.
    refresh();
}

void NewsPage::readStore()
{
    const QList<NewsArticle>& articles = m_news.articles();
    const std::optional<QString>& message = m_news.errorMessage();
    // Loading counts only while there is nothing to show: a reload with articles present keeps the
    // list on screen.
    if (m_news.isLoading() && articles.isEmpty())
        m_state = State::loading;
    else if (articles.isEmpty())
        m_state = State::empty;
    else
        m_state = State::list;

    // The store's message replaces the standard explanation here; with articles present it becomes
    // the note under the list instead.
    if (m_state == State::empty)
        emptyState()->setContent(kIcon, kEmptyTitle, message.value_or(kEmptySubtitle));
    if (m_state == State::list) {
        const std::optional<Competition> selected = m_store.selectedCompetition();
        m_header->setDetail(selected ? selected->name : QStringLiteral("默认赛事"));

        // Ages are counted on the news store's clock; rows stay with their article.
        const double now = m_news.now();
        // The first function makes a row for a new article, the second updates a kept one. Both
        // capture locals by reference, so they are valid only during this call.
        m_rows->setRows(
            KeyedRows::idsOf(articles),
            [&](qsizetype i) {
                auto* row = new NewsRowView(articles[i], now);
                if (m_loader)
                    row->setLoader(m_loader);
                return row;
            },
            [&](QWidget* row, qsizetype i) { static_cast<NewsRowView*>(row)->setArticle(articles[i], now); });

        setNote(message);
    }
    showState(m_state);
}

void NewsPage::setLoader(ImageLoader* loader)
{
    // Kept for rows made later; the loop covers those already there.
    m_loader = loader;
    for (NewsRowView* row : rows())
        row->setLoader(loader);
}

QList<NewsRowView*> NewsPage::rows() const
{
    return m_rows->rowsAs<NewsRowView>();
}

QList<Separator*> NewsPage::separators() const
{
    return m_rows->separators();
}
