#pragma once

#include "platform/network/download_cache.h"
#include "platform/providers/provider_container.h"

// The image download cache of the application, over the default folder.
extern const ServiceProvider<DownloadCache> downloadCacheProvider;
