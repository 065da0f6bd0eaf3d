#pragma once
#include <QHash>
#include <QString>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Equal texts share one copy: a month file holds the same team names, logos, colours and states
// again and again. Each distinct text is kept once, at a fixed address, for as long as the pool
// or any holder of its texts() lives (the lookup tables go with the pool). Not shared between
// threads: one pool per reading thread (or per owner).
class TextPool {
public:
    // Keeps the texts (not the tables) alive.
    std::shared_ptr<const void> texts() const { return m_nodes; }

    // The text of the given bytes (as they stand in a file), decoded on first sight.
    QString text(std::string_view raw, QString (*decode)(std::string_view))
    {
        const uint64_t hash = hashOf(raw);
        if (const QString* found = m_raw.find(raw, hash))
            return *found;
        const QString* made = keep(decode(raw));
        m_raw.insert(std::string(raw), hash, made);
        return *made;
    }

    // The pool's copy of the text: a text that came from text() is found by its data at once.
    const QString* node(const QString& text)
    {
        const auto known = m_byData.constFind(text.constData());
        if (known != m_byData.constEnd() && *known.value() == text)
            return known.value();
        const std::string_view units(reinterpret_cast<const char*>(text.constData()),
                                     size_t(text.size()) * sizeof(QChar));
        const uint64_t hash = hashOf(units);
        if (const QString* found = m_units.find(units, hash))
            return found;
        const QString* made = keep(text);
        m_units.insert(std::string(units), hash, made);
        return made;
    }

private:
    // Open addressing over (bytes, node); grows at half full.
    class Table {
    public:
        const QString* find(std::string_view key, uint64_t hash) const
        {
            if (m_slots.empty())
                return nullptr;
            for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
                const Slot& slot = m_slots[i];
                if (!slot.node)
                    return nullptr;
                if (slot.hash == hash && slot.key == key)
                    return slot.node;
            }
        }
        void insert(std::string key, uint64_t hash, const QString* node)
        {
            if ((m_used + 1) * 2 > m_slots.size())
                grow();
            place(Slot{hash, std::move(key), node});
            ++m_used;
        }

    private:
        struct Slot {
            uint64_t hash = 0;
            std::string key;
            const QString* node = nullptr;
        };
        void place(Slot slot)
        {
            size_t i = slot.hash & (m_slots.size() - 1);
            while (m_slots[i].node)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(slot);
        }
        void grow()
        {
            std::vector<Slot> old = std::move(m_slots);
            m_slots = std::vector<Slot>(old.empty() ? 256 : old.size() * 2);
            for (Slot& slot : old) {
                if (slot.node)
                    place(std::move(slot));
            }
        }
        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    // Eight bytes at a time: logo addresses are long, and every text is hashed.
    static uint64_t hashOf(std::string_view raw)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ raw.size();
        size_t i = 0;
        for (; i + 8 <= raw.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, raw.data() + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, raw.data() + i, raw.size() - i);
        h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 29);
    }

    const QString* keep(QString text)
    {
        m_nodes->push_back(std::move(text));
        const QString* node = &m_nodes->back();
        m_byData.insert(node->constData(), node);
        return node;
    }

    std::shared_ptr<std::deque<QString>> m_nodes = std::make_shared<std::deque<QString>>();
    Table m_raw;
    Table m_units;
    QHash<const void*, const QString*> m_byData;
};
