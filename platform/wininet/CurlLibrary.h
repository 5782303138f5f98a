// libcurl's calls, taken from the library when the first internet session opens: a run that never
// goes online maps neither it nor the TLS, Kerberos and LDAP libraries under it.
#pragma once

#include <curl/curl.h>

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  CURLcode (*easy_pause)(CURL* easy, int bitmask);
  void (*easy_cleanup)(CURL* easy);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd* extra, unsigned int count, int timeoutMs,
                          int* ready);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

// Loads the library and starts it (curl_global_init) once; the calls, or null when the library
// is missing, lacks one of them or does not start. The library stays loaded from then on.
const CurlLibrary* StartCurl();
// The calls of the library StartCurl loaded: only for code that runs after it answered.
const CurlLibrary& Curl();
