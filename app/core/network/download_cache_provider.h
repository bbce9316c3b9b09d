#pragma once

#include "platform/network/download_cache.h"
#include "platform/providers/provider_container.h"

// The image download cache of the application, over the default folder.
inline const ServiceProvider<DownloadCache> downloadCacheProvider{
    "downloadCacheProvider", [](Ref) { return std::make_shared<DownloadCache>(); }};
