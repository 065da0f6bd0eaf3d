#pragma once
#include <QString>
#include <curl/curl.h>

// libcurl, loaded by the transport's thread when the first request goes out rather than with the
// program: Debian's libcurl brings some twenty libraries with it, and loading them before main()
// made the first frame later. Only the functions the transport uses.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_global_cleanup) global_cleanup;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_share_cleanup) share_cleanup;

    // The library's functions, loaded on the first call and kept for the process's life; nullptr
    // when it cannot be loaded, with the reason in `failure`. Its global state is the transport
    // thread's to set up and clean up (TransportWorker). The transport's thread only.
    static const CurlLibrary* load(QString* failure);
};
