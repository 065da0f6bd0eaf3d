#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Equal texts read from files share one copy: a month file holds the same team names, logos,
// colours and states again and again. Not shared between threads: one pool per reading thread.
class TextPool {
public:
    // The text of the given bytes (as they stand in the file), decoded on first sight.
    QString text(std::string_view raw, QString (*decode)(std::string_view))
    {
        if (m_used * 2 >= m_slots.size())
            grow();
        const uint64_t hash = hashOf(raw);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot = Slot{true, hash, std::string(raw), decode(raw)};
                ++m_used;
                return slot.text;
            }
            if (slot.hash == hash && slot.raw == raw)
                return slot.text;
        }
    }

private:
    struct Slot {
        bool used = false;
        uint64_t hash = 0;
        std::string raw;
        QString text;
    };

    // FNV-1a: short texts, hashed often.
    static uint64_t hashOf(std::string_view raw)
    {
        uint64_t h = 1469598103934665603ull;
        for (const char c : raw)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots = std::vector<Slot>(old.empty() ? 256 : old.size() * 2);
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            size_t i = slot.hash & (m_slots.size() - 1);
            while (m_slots[i].used)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};
