#pragma once
// One transfer over libcurl with its events, shared by the synchronous and asynchronous loaders.
#include <cstdint>
#include <functional>

#include "Net/URLRequest.h"
#include "Net/URLResponse.h"

namespace net {

struct TransferEvents {
    std::function<void(const URLResponse&)> response;  // once, before the first data
    std::function<void(const std::uint8_t*, std::size_t)> data;
    std::function<void(std::int64_t sent, std::int64_t total)> upload;
    std::function<bool()> cancelled;  // polled; true aborts the transfer
};

// Runs the transfer to its end; true on a complete answer, false with the error filled in.
bool performTransfer(const URLRequest& request, TransferEvents& events, Error& error);

}  // namespace net
