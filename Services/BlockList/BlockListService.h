#pragma once
// Loopback stand-in of the block-list feed: GET /updateBlockList (or /updateBlockList.php on the
// test address) with para=<Base64 of the query>. A query whose token checks out is answered
// {"retcode":0,"checksum":<MD5 of the current file>,"url":<its gzip download>}; anything else
// gets retcode 1. The download serves the current file gzip-compressed, or bytes set by a test.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Kit/LoopbackService.h"

namespace svc {

struct BlockListQuery {
    std::string id, uiVersion, appVersion, area, checkSum, type, token;
    std::string text;  // the decoded parameter
    bool tokenValid = false;
};

class BlockListService : public LoopbackService {
public:
    BlockListService();
    ~BlockListService() override;

    // The file on offer (uncompressed).
    void setFile(std::string bytes);
    // Serve these bytes for the download instead of the gzip of the file (damaged downloads).
    void setDownloadOverride(std::optional<std::string> bytes);
    std::size_t downloadCount() const;
    std::optional<BlockListQuery> lastQuery() const;

    // Decodes a raw para value; the token is checked with the bundle's token prefix and suffix.
    static std::optional<BlockListQuery> decode(std::string_view rawPara);

private:
    mutable std::mutex mutex_;
    std::string file_;
    std::optional<std::string> override_;
    std::size_t downloads_ = 0;
    std::optional<BlockListQuery> last_;
};

}  // namespace svc
