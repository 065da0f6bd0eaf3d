#pragma once
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Equal texts read from files share one copy: a month file holds the same team names, logos,
// colours and states again and again. Not shared between threads: one pool per reading thread.
class TextPool {
public:
    // The text of the given bytes (as they stand in the file), decoded on first sight.
    QString text(std::string_view raw, QString (*decode)(std::string_view))
    {
        const auto found = m_texts.find(raw);
        if (found != m_texts.end())
            return found->second;
        QString text = decode(raw);
        m_texts.emplace(std::string(raw), text);
        return text;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};
