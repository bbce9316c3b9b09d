#pragma once

// Time limits in tests are set for the normal build. The sanitizer build is unoptimised and
// checks every access: the same work takes about ten times as long, and its limits are this
// many times longer.
#ifdef __SANITIZE_ADDRESS__
inline constexpr int kBuildSlowdown = 10;
#else
inline constexpr int kBuildSlowdown = 1;
#endif
