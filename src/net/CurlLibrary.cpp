/*
 * Opens libcurl at run time and fills a table of function pointers, all or nothing: one missing
 * symbol makes the whole load fail. The outcome, success or failure, is kept in statics, so later
 * calls return the same pointer or the same reason without trying again.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>
#include <memory>

namespace {

// The target's own type gives the cast, so each name must match the field it is stored in; the
// compiler cannot check that pairing.
template <class Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CurlLibrary* CurlLibrary::load(QString* failure)
{
    static std::unique_ptr<CurlLibrary> loaded;
    static QString why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // RTLD_LOCAL keeps curl's symbols out of the lookups of libraries loaded later, so they
        // are reached through this table.
        void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
        auto curl = std::make_unique<CurlLibrary>();
        // The chain stops at the first failure, so dlerror() below tells of that one. It also
        // keeps a null library from dlsym(), which would take it as a search of the symbols
        // already loaded.
        const bool found = library && resolve(library, "curl_global_init", curl->global_init) &&
                           resolve(library, "curl_global_cleanup", curl->global_cleanup) &&
                           resolve(library, "curl_easy_init", curl->easy_init) &&
                           resolve(library, "curl_easy_setopt", curl->easy_setopt) &&
                           resolve(library, "curl_easy_getinfo", curl->easy_getinfo) &&
                           resolve(library, "curl_easy_cleanup", curl->easy_cleanup) &&
                           resolve(library, "curl_easy_strerror", curl->easy_strerror) &&
                           resolve(library, "curl_slist_append", curl->slist_append) &&
                           resolve(library, "curl_slist_free_all", curl->slist_free_all) &&
                           resolve(library, "curl_multi_init", curl->multi_init) &&
                           resolve(library, "curl_multi_setopt", curl->multi_setopt) &&
                           resolve(library, "curl_multi_add_handle", curl->multi_add_handle) &&
                           resolve(library, "curl_multi_remove_handle", curl->multi_remove_handle) &&
                           resolve(library, "curl_multi_perform", curl->multi_perform) &&
                           resolve(library, "curl_multi_info_read", curl->multi_info_read) &&
                           resolve(library, "curl_multi_poll", curl->multi_poll) &&
                           resolve(library, "curl_multi_cleanup", curl->multi_cleanup) &&
                           resolve(library, "curl_share_init", curl->share_init) &&
                           resolve(library, "curl_share_setopt", curl->share_setopt) &&
                           resolve(library, "curl_share_cleanup", curl->share_cleanup);
        if (found)
            loaded = std::move(curl);
        else
            why = QStringLiteral("libcurl could not be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        // Never unloaded: threads curl leaves behind (a lookup it does not wait for) may still
        // run its code.
    }
    // The reason is written on each failed call, not just the first; after a success `failure` is
    // left untouched.
    if (!loaded && failure)
        *failure = why;
    return loaded.get();
}
