// The attributes of one file across its base record and extension records, as its $ATTRIBUTE_LIST
// names them; a file without a list is just its base record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fsengine/ntfs/file_record.h"

namespace resizer {

class AttributeListView {
public:
    // base must be loaded, in use and a base record. Reads and checks the list; throws "Invalid file
    // reference" or "Attribute list corrupted".
    explicit AttributeListView(FileRecord& base);

    struct found {
        FileRecord* record = nullptr;
        uint32_t offset = 0; // 0: none
    };
    // The unnamed attribute of type starting at vcn, wherever it lies.
    found Find(uint32_t type, uint32_t vcn);
    // Every attribute of type (named ones and every extent), until the callback answers false.
    void Enum(uint32_t type, const std::function<bool(FileRecord&, uint32_t)>& callback);

    bool HasList() const { return list != nullptr; }

private:
    FileRecord& RecordOf(const uint8_t* entry);
    void Check();

    FileRecord& base;
    FileRecord extension;
    const uint8_t* list = nullptr;
    uint32_t length = 0;
    std::vector<uint8_t> owned;
};

} // namespace resizer
