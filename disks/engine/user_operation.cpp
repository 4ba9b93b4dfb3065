#include "disks/engine/user_operation.h"

#include <algorithm>
#include <list>

#include "disks/engine/engine_state.h"
#include "disks/engine/hooks.h"
#include "disks/table_io.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"

namespace {

// The catalogue's words for a run that could not write a disk.
constexpr int TEXT_DISK_NOT_WRITTEN = 1860;
constexpr int TEXT_TABLE_NOT_WRITTEN = 1861;
constexpr int TEXT_NOT_SYNCED = 1972;
// What became of the other tables of a change one of whose tables could not be written.
constexpr int TEXT_TABLES_PUT_BACK = 1991;  // {0} how many, {1} their sectors, {2} the disk
constexpr int TEXT_TABLES_UNTOUCHED = 1992; // {0} the disk
constexpr int TEXT_TABLES_CHANGED = 1993;   // {0} how many, {1} their sectors, {2} the disk
constexpr int TEXT_TABLES_UNKNOWN = 1994;   // {0} how many, {1} their sectors, {2} the disk

// Numbers the words name (a disk's, a sector's) as plain digits, as the disk lists show them.
icu::Formattable digits(uint64_t n) {
    return icu::Formattable(icu::UnicodeString::fromUTF8(std::to_string(n)));
}

// Made on first use and emptied by its finaliser: whatever is still registered at program end
// is deleted there.
struct operation_list {
    std::vector<FXQUserDAOperation*> items;
    ~operation_list() {
        while (!items.empty())
            delete items.back(); // the destructor takes it off the list
    }
};

operation_list& list() {
    static operation_list l;
    return l;
}

} // namespace

FXQUserDAOperation::FXQUserDAOperation() {
    registerOperation(this);
}

FXQUserDAOperation::~FXQUserDAOperation() {
    auto& items = list().items;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

uint32_t registerOperation(FXQUserDAOperation* operation) {
    auto& items = list().items;
    if (std::find(items.begin(), items.end(), operation) != items.end()) return operation->id_;
    uint32_t id = 1;
    for (;;) {
        bool used = false;
        for (FXQUserDAOperation* o : items)
            if (o->id_ == id) used = true;
        if (!used) break;
        ++id;
    }
    operation->id_ = id;
    items.push_back(operation);
    return id;
}

FXQUserDAOperation* findOperation(uint64_t id) {
    if (id == 0) return nullptr;
    for (FXQUserDAOperation* o : list().items)
        if (o->id() == id) return o;
    return nullptr;
}

FXQUserDAOperation* findOperationByHandle(uint64_t handle) {
    if (handle == 0) return nullptr;
    for (FXQUserDAOperation* o : list().items)
        if (o->handle() == handle) return o;
    return nullptr;
}

const std::vector<FXQUserDAOperation*>& registeredOperations() {
    return list().items;
}

void deleteAllOperations() {
    auto& items = list().items;
    while (!items.empty())
        delete items.back();
}

bool user_operation_run_hook(uint64_t, uint64_t, uint64_t* id) {
    FXQUserDAOperation* o = id ? findOperation(*id) : nullptr;
    return o ? o->execute() : false;
}

void user_operation_work_hook(uint64_t, uint64_t*, uint64_t*, uint64_t* id, uint64_t* work) {
    FXQUserDAOperation* o = id ? findOperation(*id) : nullptr;
    if (work) *work = o ? o->amountOfWork() : 0;
}

void user_operation_delete_hook(uint64_t serial) {
    delete findOperationByHandle(serial);
}

std::list<std::string>& user_operation_messages() {
    static std::list<std::string> messages;
    return messages;
}

void da_report_user_operation_message(uint8_t code, const std::string& text, uint32_t disk_id,
                                      uint32_t partition_id) {
    // Every message stays where it is until the engine shuts down: the hook, and whoever reads the
    // engine's last message afterwards, may hold the pointer as long as they like.
    std::string& m = user_operation_messages().emplace_back(1, char(code));
    m += text;
    engine().last_message = m.c_str();
    if (code != resizer::FS_CODE_CANCELLED)
        da_invoke_message(disk_id, partition_id, 0, code, m.c_str() + 1, 0);
}

bool da_note_write_refusal(const stddisk* disk) {
    const std::string why = disk ? disk->writeRefusal() : std::string();
    if (why.empty()) return false;
    std::string& m = user_operation_messages().emplace_back(1, char(resizer::FS_CODE_WRITE_ERROR));
    const icu::Formattable arguments[] = {digits(disk->position()), icu::UnicodeString::fromUTF8(why)};
    m += catalogue_utf8(TEXT_DISK_NOT_WRITTEN, arguments, 2);
    engine().last_message = m.c_str();
    return true;
}

void da_note_table_write_failure(const stddisk* disk, uint64_t sector, const table_write_outcome* outcome) {
    std::string& m = user_operation_messages().emplace_back(1, char(resizer::FS_CODE_WRITE_ERROR));
    const icu::Formattable number = digits(disk ? disk->position() : 0);
    const icu::Formattable arguments[] = {digits(sector), number};
    m += catalogue_utf8(TEXT_TABLE_NOT_WRITTEN, arguments, 2);
    if (outcome && outcome->failed) {
        // Every table sector the change left other than it was is named; where none is, so is that.
        auto listed = [](const std::vector<uint64_t>& sectors) {
            std::vector<uint64_t> sorted = sectors;
            std::sort(sorted.begin(), sorted.end());
            std::string text;
            for (uint64_t s : sorted)
                text += (text.empty() ? "" : ", ") + std::to_string(s);
            return icu::Formattable(icu::UnicodeString::fromUTF8(text));
        };
        auto sentence = [&](int text, const std::vector<uint64_t>& sectors) {
            const icu::Formattable told[] = {icu::Formattable(int64_t(sectors.size())), listed(sectors),
                                             number};
            m += " " + catalogue_utf8(text, told, 3);
        };
        if (outcome->changed.empty() && outcome->unknown.empty()) {
            if (outcome->put_back.empty()) {
                const icu::Formattable told[] = {number};
                m += " " + catalogue_utf8(TEXT_TABLES_UNTOUCHED, told, 1);
            } else {
                sentence(TEXT_TABLES_PUT_BACK, outcome->put_back);
            }
        }
        if (!outcome->changed.empty()) sentence(TEXT_TABLES_CHANGED, outcome->changed);
        if (!outcome->unknown.empty()) sentence(TEXT_TABLES_UNKNOWN, outcome->unknown);
    }
    engine().last_message = m.c_str();
}

void da_note_flush_failure(const stddisk* disk) {
    std::string& m = user_operation_messages().emplace_back(1, char(resizer::FS_CODE_WRITE_ERROR));
    const icu::Formattable arguments[] = {digits(disk ? disk->position() : 0)};
    m += catalogue_utf8(TEXT_NOT_SYNCED, arguments, 1);
    engine().last_message = m.c_str();
}

user_operation_hooks::user_operation_hooks()
    : run_(da_set_run_user_operation_hook(user_operation_run_hook)),
      work_(da_set_user_operation_work_hook(user_operation_work_hook)),
      delete_(da_set_delete_user_operation_hook(user_operation_delete_hook)) {}

user_operation_hooks::~user_operation_hooks() {
    da_set_run_user_operation_hook(run_);
    da_set_user_operation_work_hook(work_);
    da_set_delete_user_operation_hook(delete_);
}
