/*
 * Words an error by its kind: fixed text, with status 404 giving "HTTP 404", or the text it
 * carries.
 */
#include "FetchError.h"

QString FetchError::description() const
{
    switch (kind) {
    case Kind::http:
        return QStringLiteral("请求失败（HTTP %1）").arg(status);
    case Kind::badURL:
        return QStringLiteral("接口地址无效");
    case Kind::badPayload:
        return QStringLiteral("数据格式异常");
    case Kind::empty:
    case Kind::transport:
        return text;
    }
    // Reached only if kind holds no named enumerator.
    return text;
}
