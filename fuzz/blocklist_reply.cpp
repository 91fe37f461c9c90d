// The block-list service's reply to a check (JSON with a code, an address and a checksum).
#include <memory>

#include "CallIntercepter/DownloadBlockList.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(blocklist_reply) {
    auto client = std::make_shared<DownloadBlockList>();
    client->acceptReply(200, fnd::Data(data, data + size));
    return 0;
}
