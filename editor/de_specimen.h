// The editor's policy: the host application says whether the editor may change sector contents and
// whether it is the application's main window. Every path that could change a sector (a setter, a
// paste, a fill, reading a file into sectors, undo, write-back) passes de_write_gate, the one place
// that asks the policy and the disk; with the wiper's policy that gate is always closed.
#pragma once

#include <cstdint>

class stddisk;

class de_specimen {
public:
    virtual bool mayModify() = 0;
    virtual bool ownsApplication() = 0;

protected:
    ~de_specimen() = default;
};

// The policy de_init installed; none before it and after de_done.
de_specimen* de_policy();
void de_set_policy(de_specimen* policy);

// The policy allows changes (false without a policy: an editor started by nobody changes nothing).
bool de_may_modify();
// The policy answers true to ownsApplication.
bool de_owns_application();

// The write gate: changes to this disk's sectors are allowed (the policy allows changes and the
// disk was opened for writing). Asked anew at every change.
bool de_write_gate(const stddisk* disk);

// Writes one sector through the gate: nothing reaches the disk when the gate is closed. The result
// of the transfer is not examined by callers (the disk layer's own error handling applies); false
// when refused or failed.
bool de_write_sector(stddisk* disk, uint64_t sector, const uint8_t* bytes);
