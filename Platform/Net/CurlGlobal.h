#pragma once
// libcurl's process-wide set-up, made once before the first handle.
namespace net {
void ensureCurlGlobal();
}
