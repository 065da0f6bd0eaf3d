#pragma once
#include "ModePage.h"

#include <QList>
#include <QString>
#include <optional>

class DetailStore;
class LoadingBlock;
class MatchStore;
class ModeEmpty;
class TextLabel;

// A page that shows detail stores: read again when one of them changes anything (data, loading
// flag, status text), and when the selection, the hidden competitions or the clock change
// (header texts and ages).
//
// Every such page shows exactly one of three parts: its loading block, its empty state, or its
// content, a header over the body with the store's status text as a note under them.
class DetailModePage : public ModePage {
    Q_OBJECT
public:
    LoadingBlock* loadingBlock() const { return m_loading; }
    ModeEmpty* emptyState() const { return m_empty; }
    TextLabel* errorNote() const { return m_note; }

protected:
    DetailModePage(MatchStore& store, const QList<DetailStore*>& details, QWidget* parent);

    // Lays the three parts out in the page's column; the content is named `contentName`.
    void makeParts(LoadingBlock* loading, ModeEmpty* empty, const QString& contentName, QWidget* header,
                   QWidget* body);
    QWidget* contentView() const { return m_content; }
    // Shows the loading block or the empty state for a page state of those names, the content
    // for any other.
    template <class State> void showState(State state)
    {
        showParts(state == State::loading, state == State::empty);
    }
    // The note under the content: the status text, hidden without one.
    void setNote(const std::optional<QString>& message);

    MatchStore& m_store;

private:
    void showParts(bool loading, bool empty);

    LoadingBlock* m_loading = nullptr;
    ModeEmpty* m_empty = nullptr;
    QWidget* m_content = nullptr;
    TextLabel* m_note = nullptr;
};
