#pragma once
#include <QString>
#include <ostream>

// Readable failure messages: GoogleTest shows texts as quoted UTF-8 rather than as bytes.
void PrintTo(const QString& text, std::ostream* out);
