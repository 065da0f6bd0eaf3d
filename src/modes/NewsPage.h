#pragma once
#include "DetailModePage.h"

#include <QList>

class ImageLoader;
class KeyedRows;
class NewsRowView;
class NewsStore;
class SectionHeader;
class Separator;

// The news mode ("资讯"): the articles of the selected competition, or of every visible one.
// Exactly one of: the loading block (loading and no article yet), the empty state, or the list
// (a header with the competition's name or "默认赛事" and the reload button; every article with
// a full-width rule under it, the last one included; the store's status text as a note under
// the list). The reload button reloads the news store alone.
//
// Setting new articles keeps the row of every article that stays (by id); the clock's tick
// only moves the ages, so neither the rows nor the scroll position change.
class NewsPage : public DetailModePage {
    Q_OBJECT
public:
    enum class State { loading, list, empty };

    NewsPage(MatchStore& store, NewsStore& news, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QWidget* listView() const { return contentView(); }
    SectionHeader* header() const { return m_header; }
    QList<NewsRowView*> rows() const;
    QList<Separator*> separators() const;

    // The loader the rows ask for thumbnails (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

protected:
    void readStore() override;

private:
    NewsStore& m_news;
    State m_state = State::empty;
    SectionHeader* m_header;
    KeyedRows* m_rows;
    ImageLoader* m_loader = nullptr;
};
