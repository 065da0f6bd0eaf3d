#pragma once
#include "FakeEspnServer.h"

#include <QString>
#include <optional>

// Answers requests from a folder of hand-made documents laid out by request path: a GET or HEAD
// of "/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders" is answered with the file
// "<folder>/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders.json" when there is one.
// The query is not looked at. Paths that would leave the folder (".." and the like) are never
// answered from it.
class DocumentFolder {
public:
    explicit DocumentFolder(const QString& folder);

    // Whether the folder exists and can be read.
    bool isValid() const { return !m_root.isEmpty(); }

    // The document for the request; nothing when the folder has none.
    std::optional<FakeEspnServer::Response> answer(const FakeEspnServer::Request& request) const;

private:
    QString m_root; // canonical, without a trailing "/"
};
