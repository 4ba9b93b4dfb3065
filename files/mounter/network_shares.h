// The network neighbourhood under "/mnt/net": workgroups, hosts and shares as the helper programs
// "/bin/pump" (brings the network up, names the name servers) and "/bin/qsamba" (browses, resolves
// and mounts) report them.
//
// How the programs are run:
//   pump                      bring the network up; exit 0 = up
//   pump -s                   status lines; "Winsservers:" names the name servers
//   qsamba masters            host lines: the master browsers of all workgroups
//   qsamba master WG          host lines: the master browser of one workgroup
//   qsamba hosts ADDR NAME    browse lines: the hosts a master browser knows
//   qsamba resolve [SERVER] NAME, qsamba status NAME     host lines
//   qsamba shares ADDR NAME [USER -]                     share lines
//   qsamba mount ADDR NAME SHARE MOUNTPOINT [USER -]     nothing
// Exit 5 means the host wants credentials or refused the ones given. When credentials go along,
// the user name is an argument and the password's place holds "-": the password itself is written
// to the program's standard input and never appears on its command line.
//
// Every name read from the programs passes safe_name (helper_lines.h) before it names a directory
// or an argument; a line carrying another name is ignored.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "files/mounter/secret_text.h"

struct share_record {
    std::string name;
    std::u16string comment;
    bool mounted = false;
};

struct host_record {
    std::string address;
    std::string name;
    std::string workgroup;
    std::u16string comment;
    std::string user_name;
    secret_text password;
    int32_t master_state = 0; // 0 not a master browser, 1 master not yet asked, 2 master asked
    bool shares_listed = false;
    std::vector<share_record> shares;
    host_record* master = nullptr;
};

// Runs "/bin/pump" once per run; whether the network is up.
bool setup_network();
void list_workgroups();
int32_t list_hosts(const std::string& workgroup);
int resolve_host(const std::string& first, const std::string* second);
int32_t list_shares(const std::string& workgroup, const std::string& host);
int32_t mount_share(const std::string& workgroup, const std::string& host, const std::string& share);
// A host by (upper-case) name, preferring the given workgroup; asks the name servers, then the
// network, then the host itself when it is not known yet.
host_record* locate_host(const std::string& name, const std::string* workgroup);
host_record* find_host(const std::string& workgroup, const std::string& name);
host_record* find_host(const char16_t* workgroup, const char16_t* name);
share_record* find_share(host_record& host, const char16_t* name);
// Asks through the installed mount prompt; false (cancelled) when none is installed.
bool prompt_for_credentials(const std::string& directory, const std::string& user_name);

// The host list in discovery order, and the name servers (for tests and the release at exit).
const std::list<host_record>& known_hosts();
const std::vector<std::string>& name_servers();

// The path of a host's or share's directory.
std::string host_directory(const host_record& host);
