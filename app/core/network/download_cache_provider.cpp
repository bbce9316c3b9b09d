/*
 * Supplies a DownloadCache built with its default constructor.
 */
#include "core/network/download_cache_provider.h"

const ServiceProvider<DownloadCache> downloadCacheProvider{
    "downloadCacheProvider", [](Ref) { return std::make_shared<DownloadCache>(); }};
