/*
 * Sends queries and commands through two replaceable function pointers, a null one falling back to
 * the real engine, and builds the checked reads and the save-and-restore bracket on them.
 */
#include "widgets/FXQDaEngine.h"

#include "disks/engine/da.h"

namespace {

FXQDaEngineCalls installed;

} // namespace

FXQDaEngineCalls daEngineCalls() {
    FXQDaEngineCalls calls = installed;
    if (!calls.query) calls.query = da_query;
    if (!calls.execute) calls.execute = da_execute;
    return calls;
}

FXQDaEngineCalls setDaEngineCalls(const FXQDaEngineCalls& calls) {
    // Handed back with its nulls intact, so passing it in again restores the earlier state
    // exactly.
    FXQDaEngineCalls previous = installed;
    installed = calls;
    return previous;
}

uint64_t daQuery(uint32_t code) {
    return installed.query ? installed.query(code) : da_query(code);
}

uint64_t daExecute(uint32_t code, uint64_t argument) {
    return installed.execute ? installed.execute(code, argument) : da_execute(code, argument);
}

uint64_t daLastError() {
    return daQuery(DA_LAST_ERROR);
}

std::optional<uint64_t> daQueryChecked(uint32_t code) {
    // Read the value first: the error word describes the latest call, so no other engine call may
    // come between these two.
    const uint64_t value = daQuery(code);
    if (daLastError() != 0) return std::nullopt;
    return value;
}

bool daQueryFlag(uint32_t code) {
    return daQueryChecked(code).value_or(0) != 0;
}

FXQDaEngineBracket::FXQDaEngineBracket(std::initializer_list<uint32_t> codes) {
    daExecute(DA_PUSH, DA_PUSH_MARKER);
    for (uint32_t code : codes) daExecute(DA_PUSH, code);
}

FXQDaEngineBracket::~FXQDaEngineBracket() {
    daExecute(DA_POP, DA_PUSH_MARKER);
}
