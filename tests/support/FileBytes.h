#pragma once
#include <QByteArray>
#include <QString>

// Whole files in and out, for tests that set up or inspect what lies on disk.
namespace FileBytes {

// Writes the bytes, creating missing folders; a test failure when that does not work.
void write(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it is missing or unreadable.
QByteArray read(const QString& path);

} // namespace FileBytes
