#include "DesktopProxy.h"

#include <dlfcn.h>

namespace {

struct Factory;
using NewFactory = Factory* (*)();
using GetProxies = char** (*)(Factory*, const char*);
using FreeProxies = void (*)(char**);

struct Library {
    Factory* factory = nullptr;
    GetProxies getProxies = nullptr;
    FreeProxies freeProxies = nullptr;
};

// Loaded on first use and never let go. The factory is not freed either: freeing it ends the PAC
// runner, whose JavaScript engine crashes the process when that happens while its collector still
// runs; the process ending reclaims it all.
const Library& library()
{
    static const Library loaded = [] {
        Library found;
        void* handle = dlopen("libproxy.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            return found;
        const auto create = reinterpret_cast<NewFactory>(dlsym(handle, "px_proxy_factory_new"));
        found.getProxies = reinterpret_cast<GetProxies>(dlsym(handle, "px_proxy_factory_get_proxies"));
        found.freeProxies = reinterpret_cast<FreeProxies>(dlsym(handle, "px_proxy_factory_free_proxies"));
        if (create && found.getProxies && found.freeProxies)
            found.factory = create();
        return found;
    }();
    return loaded;
}

} // namespace

namespace DesktopProxy {

QStringList answersFor(const QUrl& url)
{
    const Library& proxies = library();
    if (!proxies.factory)
        return {};
    char** answers = proxies.getProxies(proxies.factory, url.toEncoded().constData());
    QStringList read;
    for (char** each = answers; each && *each; ++each)
        read.append(QString::fromUtf8(*each));
    proxies.freeProxies(answers);
    return read;
}

} // namespace DesktopProxy
