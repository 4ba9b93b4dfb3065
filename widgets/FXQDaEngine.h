// How the disk widgets talk to the disk-administration engine: every query and command of the disk
// browser goes through daQuery/daExecute here, so that a test can put an engine double in front of
// the real engine (setDaEngineCalls) and make chosen queries fail.
//
// A query has failed when the engine's last-error word is set right after it (the engine clears it
// at every call but its own query). Values the widgets show are read with daQueryChecked, so that
// a failed query leaves the value unknown instead of showing whatever the engine answered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

struct FXQDaEngineCalls {
    uint64_t (*query)(uint32_t code) = nullptr;
    uint64_t (*execute)(uint32_t code, uint64_t argument) = nullptr;
};

// The calls in use (the real engine's unless a test replaced them).
FXQDaEngineCalls daEngineCalls();
// Installs other calls (null members mean the real engine's); answers the previous ones.
FXQDaEngineCalls setDaEngineCalls(const FXQDaEngineCalls& calls);

uint64_t daQuery(uint32_t code);
uint64_t daExecute(uint32_t code, uint64_t argument);
// The engine's last-error word (reading it does not clear it).
uint64_t daLastError();
// The value of a query, or nothing when the engine reported an error for it.
std::optional<uint64_t> daQueryChecked(uint32_t code);
// A flag query: true only when the query succeeded and answered non-zero.
bool daQueryFlag(uint32_t code);

// The engine bracket: saves a marker and the named properties when made, and restores everything
// down to the marker when it goes, so the engine's selection is afterwards what it was before.
class FXQDaEngineBracket {
public:
    explicit FXQDaEngineBracket(std::initializer_list<uint32_t> codes);
    ~FXQDaEngineBracket();
    FXQDaEngineBracket(const FXQDaEngineBracket&) = delete;
    FXQDaEngineBracket& operator=(const FXQDaEngineBracket&) = delete;
};
