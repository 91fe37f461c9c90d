#pragma once
// The single-payload restore stream of the first-generation Restore, integers little-endian:
//   code u16 (above 9999 the reply is not a stream at all), descLength u16, desc; the stream
//   ends here unless code is 0; md5Length u16, md5 (handed on, not checked); length u32, payload
//   (the address-book archive enciphered with the payload key).
// The deciphered payload is written to a temporary archive. A payload whose length runs past the
// stream, or that does not decipher, makes the result the client's code for a damaged stream,
// with no payload and no file.
#include <optional>

#include "ContactsBackup/Response.h"
#include "Foundation/Value.h"

class AddressStreamParser {
public:
    void parse(const fnd::Data& bytes);
    // Nothing for an unreadable reply.
    const std::optional<AddressBookResponse>& getResult() const { return result_; }

private:
    std::optional<AddressBookResponse> result_;
};
