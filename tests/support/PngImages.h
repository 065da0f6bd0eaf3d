#pragma once
#include "fake-espn/FakeEspnServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// Small pictures for the image tests, and the server's answer carrying one.
namespace PngImages {

// A PNG of one colour (200, 16, 46).
inline QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 16, 46));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline FakeEspnServer::Response image(const QByteArray& bytes)
{
    FakeEspnServer::Response r;
    r.body = bytes;
    r.contentType = "image/png";
    return r;
}

} // namespace PngImages
