// The mounter's module state, shared by its source files only.
#pragma once

#include <map>

#include "files/mounter/drive_mounter.h"

struct mounter_state {
    std::map<char, drive_record> drives;
    bool scanned = false;
    bool network = false;
    unsigned codepage = 0;
    mount_prompt_fn prompt = nullptr;
};

mounter_state& mounter();

// Creates a directory with mode 0755 where the way to it passes the rule of files/trusted_path.h;
// true when it exists afterwards and passes that rule itself (a link or another user's folder at
// its name does not).
bool make_directory(const std::string& path);

// Forgets the network part (host list, name servers, flags); in network_shares.cpp.
void forget_network();
// Unmounts the shares and removes the network directories; in network_shares.cpp.
void release_network();
// What a path under "/mnt/net/" needs; in network_shares.cpp.
int32_t network_mount_for_path(const std::string& rest);
