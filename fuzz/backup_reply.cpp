// The backup service's XML replies, through both of the client's readers.
#include "ContactsBackup/ResponseParser.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(backup_reply) {
    const fnd::Data bytes(data, data + size);
    ResponseParser plain;
    plain.parse(bytes);
    RecordsResponseParser list;
    list.parse(bytes);
    // Every record comes from a "record" element of the input.
    if (list.records().size() > size / 8) __builtin_trap();
    for (const Record& r : list.records())
        if (r.comment.size() > size || r.recordId.size() > size) __builtin_trap();
    return 0;
}
