/*
 * Turns the host, browse and share lines of the helper programs into one in-memory list of hosts
 * and a matching tree of workgroup, host and share directories. A path walk enters at
 * network_mount_for_path, whose depth decides whether workgroups, hosts or shares are listed or a
 * share is mounted. Each step runs a helper through run(), whose line callback updates the shared
 * state behind net(), and the caller then looks at the records. Flags in that state keep finished
 * steps from running twice. release_network needs the host list to find its directories, so it has
 * to come before forget_network.
 */
#include "files/mounter/network_shares.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "files/codepage.h"
#include "files/file_object.h"
#include "files/mounter/helper_lines.h"
#include "files/mounter/helper_process.h"
#include "files/mounter/mount_system.h"
#include "files/mounter/mounter_dir.h"
#include "files/mounter/mounter_state.h"
#include "files/posix_dir.h"
#include "files/sysroot.h"

namespace {

constexpr int EXIT_WANTS_CREDENTIALS = 5;
// What the credential loop answers when the user cancelled: no exit status has this value.
constexpr int CANCELLED_STATUS = -1000;

// The hosts live in a std::list because master, status_cache and the line callbacks hold plain
// pointers to them, which must survive later additions. Clearing hosts leaves the pointers in
// status_cache dangling, so both go together.
struct network_state {
    std::list<host_record> hosts;
    std::vector<std::string> wins;
    std::map<std::string, host_record*> status_cache;
    bool setup_tried = false;
    bool setup_ok = false;
    bool workgroups_listed = false;
};

// The state is allocated once and not deleted, so no static destructor can take it away from code
// that runs at exit.
network_state& net() {
    static network_state* state = new network_state;
    return *state;
}

// On the machine: the sysroot's "/mnt/net" when WIPER_SYSROOT is set.
std::string net_root() {
    return mount_root_path() + "/net";
}

std::string pump() {
    return sysroot_path("/bin/pump");
}

std::string qsamba() {
    return sysroot_path("/bin/qsamba");
}

// A failed conversion gives an empty string, which suits the comments and the prompt's user name
// it is used for.
std::u16string from_code_page(const std::string& text) {
    auto wide = from_codepage_owned(text.c_str());
    return wide ? std::u16string(wide.get()) : std::u16string();
}

// Null counts as empty text; nullopt means the conversion itself failed, so callers can tell the
// two apart.
std::optional<std::string> to_code_page(const char16_t* text) {
    auto bytes = to_codepage_owned(text ? text : u"");
    if (!bytes) return std::nullopt;
    return std::string(bytes.get());
}

int run(std::vector<std::string> arguments, std::function<void(std::string_view)> on_line = {},
        const secret_text* input = nullptr) {
    helper_request request;
    request.arguments = std::move(arguments);
    request.on_line = std::move(on_line);
    request.input = input;
    return run_helper(request);
}

// Does not look for duplicates: callers try find_host first. The workgroup directory is made
// before the host's because it contains it. The record is kept even when a directory cannot be
// made.
host_record& append_host(std::string address, std::string name, std::string workgroup) {
    host_record& r = net().hosts.emplace_back();
    r.address = std::move(address);
    r.name = std::move(name);
    r.workgroup = std::move(workgroup);
    make_directory(net_root() + "/" + r.workgroup);
    make_directory(host_directory(r));
    return r;
}

// A line that does not parse leaves out untouched; with several good lines the last one wins.
void take_host_line(std::string_view line, host_record** out) {
    auto h = parse_host_line(line);
    if (!h) return;
    host_record* r = find_host(h->workgroup, h->name);
    if (r) {
        r->address = h->address;
        // Only 0 rises to 1. A master already asked stays at 2, so hearing of it again does not
        // make list_hosts query it a second time.
        if (r->master_state == 0 && h->master) r->master_state = 1;
    } else {
        r = &append_host(h->address, h->name, h->workgroup);
        r->master_state = h->master ? 1 : 0;
    }
    if (out) *out = r;
}

std::function<void(std::string_view)> host_lines(host_record** out = nullptr) {
    return [out](std::string_view line) { take_host_line(line, out); };
}

// Browse lines give no address, so a new host starts with an empty one and remembers the master
// that named it; list_shares may later resolve it through that master. A known host keeps its
// address, and an empty comment does not wipe the one it has.
void take_browse_line(std::string_view line, host_record* master) {
    auto b = parse_browse_line(line);
    if (!b) return;
    if (host_record* r = find_host(b->workgroup, b->name)) {
        if (!b->comment.empty()) r->comment = from_code_page(b->comment);
        return;
    }
    host_record& r = append_host({}, b->name, b->workgroup);
    r.comment = from_code_page(b->comment);
    r.master = master;
}

void take_share_line(std::string_view line, host_record* host) {
    auto s = parse_share_line(line);
    if (!s) return;
    // A listing run again with credentials prints the same shares once more.
    for (const share_record& known : host->shares)
        if (known.name == s->name) return;
    // Growing the vector can move the records, so a share_record pointer must not be held across a
    // listing.
    share_record& r = host->shares.emplace_back();
    r.name = s->name;
    r.comment = from_code_page(s->comment);
    make_directory(host_directory(*host) + "/" + r.name);
}

// Credentials a helper may be given: the user name is an argument, so nothing an option parser
// could take for an option or a control character may be in it.
bool usable_user_name(const std::string& user) {
    return user.empty() || safe_argument(user);
}

// Runs a sub-command again with the host's credentials while it wants them, asking the user after
// each refusal; the exit status, or CANCELLED_STATUS.
int credential_loop(host_record& host, const std::vector<std::string>& arguments,
                    const std::function<void(std::string_view)>& on_line, const std::string& directory) {
    // The credentials are read from the host record on every pass, and this loop does not store
    // the prompt's answer itself. Stored ones are tried before the user is asked; an empty pair or
    // an unusable user name goes straight to the prompt.
    for (;;) {
        if ((!host.user_name.empty() || !host.password.empty()) && usable_user_name(host.user_name)) {
            std::vector<std::string> with = arguments;
            with.push_back(host.user_name);
            with.push_back("-");
            int status = run(with, on_line, &host.password);
            if (status != EXIT_WANTS_CREDENTIALS) return status;
        }
        if (!prompt_for_credentials(directory, host.user_name)) return CANCELLED_STATUS;
    }
}

int32_t outcome(int status) {
    if (status == CANCELLED_STATUS) return FO_CANCELLED;
    return status == 0 ? FO_OK : FO_MOUNT;
}

// With PC known in workgroups A and B, in that order, asking for B gives the second record, while
// asking for C or for no workgroup gives the first.
host_record* search(const std::string& name, const std::string* workgroup) {
    host_record* first = nullptr;
    for (host_record& r : net().hosts) {
        if (r.name != name) continue;
        if (!workgroup || r.workgroup == *workgroup) return &r;
        if (!first) first = &r;
    }
    return first;
}

} // namespace

std::string host_directory(const host_record& host) {
    return net_root() + "/" + host.workgroup + "/" + host.name;
}

const std::list<host_record>& known_hosts() {
    return net().hosts;
}

const std::vector<std::string>& name_servers() {
    return net().wins;
}

bool setup_network() {
    network_state& n = net();
    if (n.setup_tried) return n.setup_ok;
    // Set before the run so that a failure is remembered too: later calls return false without
    // starting the program again until forget_network.
    n.setup_tried = true;
    if (run({pump()}) != 0) return false;
    n.setup_ok = true;
    // The exit status is ignored: a network without known name servers still counts as up.
    run({pump(), "-s"}, [&n](std::string_view line) {
        for (std::string& server : wins_servers(line))
            if (std::find(n.wins.begin(), n.wins.end(), server) == n.wins.end()) n.wins.push_back(server);
    });
    return true;
}

void list_workgroups() {
    network_state& n = net();
    if (n.workgroups_listed) return;
    n.workgroups_listed = true;
    if (!setup_network()) return;
    // At most eight tries, ending with the first that prints a line, even one that take_host_line
    // rejects.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool any = false;
        run({qsamba(), "masters"}, [&any](std::string_view line) {
            any = true;
            take_host_line(line, nullptr);
        });
        if (any) break;
    }
}

// The first pass looks for a known master browser. If there is none, the network is asked for one
// and the list is searched once more, so the loop runs at most twice.
int32_t list_hosts(const std::string& workgroup) {
    bool asked_master = false;
    for (;;) {
        for (host_record& r : net().hosts) {
            if (r.workgroup != workgroup || r.master_state == 0) continue;
            if (r.master_state == 1) {
                // Marked before the run, so a master that fails to answer is not asked again
                // either.
                r.master_state = 2;
                host_record* master = &r;
                run({qsamba(), "hosts", r.address, r.name},
                    [master](std::string_view line) { take_browse_line(line, master); });
            }
            return FO_OK;
        }
        if (asked_master || !safe_name(workgroup)) break;
        asked_master = true;
        run({qsamba(), "master", workgroup}, host_lines());
    }
    // Without a master browser the workgroup still exists if some host in it is known.
    for (const host_record& r : net().hosts)
        if (r.workgroup == workgroup) return FO_OK;
    return FO_NOT_FOUND;
}

// With second given, first is the server to ask and second the name; otherwise first is the name.
// Results arrive through the host list, so callers check the records instead of the exit status.
int resolve_host(const std::string& first, const std::string* second) {
    std::vector<std::string> arguments{qsamba(), "resolve", first};
    if (second) arguments.push_back(*second);
    return run(arguments, host_lines());
}

int32_t list_shares(const std::string& workgroup, const std::string& name) {
    host_record* host = find_host(workgroup, name);
    if (!host) return FO_NOT_FOUND;
    if (host->shares_listed) return FO_OK;
    if (host->address.empty()) {
        // The address is filled only when an answer carries this host's workgroup and name, hence
        // the test after each query. With two name servers there are at most four: both servers,
        // the name alone, then the master.
        for (size_t i = 0; i < net().wins.size() && host->address.empty(); ++i) resolve_host(net().wins[i], &name);
        if (host->address.empty()) resolve_host(name, nullptr);
        if (host->address.empty() && host->master && !host->master->address.empty())
            resolve_host(host->master->address, &name);
        if (host->address.empty()) return FO_MOUNT;
    }
    std::vector<std::string> arguments{qsamba(), "shares", host->address, host->name};
    auto on_line = [host](std::string_view line) { take_share_line(line, host); };
    int status = run(arguments, on_line);
    if (status == EXIT_WANTS_CREDENTIALS) status = credential_loop(*host, arguments, on_line, host_directory(*host));
    // Set only on success, so a cancelled or failed listing can be tried again.
    if (status == 0) host->shares_listed = true;
    return outcome(status);
}

int32_t mount_share(const std::string& workgroup, const std::string& name, const std::string& share_name) {
    host_record* host = find_host(workgroup, name);
    if (!host) return FO_NOT_FOUND;
    if (!host->shares_listed) {
        int32_t listed = list_shares(workgroup, name);
        if (listed != FO_OK) return listed;
    }
    // Looked up after list_shares, which may have moved the records.
    share_record* share = nullptr;
    for (share_record& s : host->shares)
        if (s.name == share_name) share = &s;
    if (!share) return FO_NOT_FOUND;
    if (share->mounted) return FO_OK;
    const std::string point = host_directory(*host) + "/" + share->name;
    std::vector<std::string> arguments{qsamba(), "mount", host->address, host->name, share->name, point};
    // The first try goes without credentials even if the listing needed them; credential_loop then
    // offers the stored ones before asking.
    int status = run(arguments);
    if (status == EXIT_WANTS_CREDENTIALS) status = credential_loop(*host, arguments, {}, point);
    if (status == 0) share->mounted = true;
    return outcome(status);
}

host_record* locate_host(const std::string& name, const std::string* workgroup) {
    host_record* found = search(name, workgroup);
    if (!found && !safe_name(name)) return nullptr;
    const std::vector<std::string>& servers = net().wins;
    // The round at i == servers.size() asks without a server: with two servers, i is 0 and 1 for
    // them and 2 for the name alone.
    for (size_t i = 0; !found && i <= servers.size(); ++i) {
        if (i < servers.size())
            resolve_host(servers[i], &name);
        else
            resolve_host(name, nullptr);
        found = search(name, workgroup);
    }
    if (found) return found;
    auto cached = net().status_cache.find(name);
    if (cached != net().status_cache.end()) return cached->second;
    host_record* answer = nullptr;
    run({qsamba(), "status", name}, host_lines(&answer));
    // A null answer is cached as well, so an unknown name costs one status query.
    net().status_cache[name] = answer;
    return answer;
}

host_record* find_host(const std::string& workgroup, const std::string& name) {
    for (host_record& r : net().hosts)
        if (r.workgroup == workgroup && r.name == name) return &r;
    return nullptr;
}

host_record* find_host(const char16_t* workgroup, const char16_t* name) {
    auto w = to_code_page(workgroup), n = to_code_page(name);
    if (!w || !n) return nullptr;
    return find_host(*w, *n);
}

share_record* find_share(host_record& host, const char16_t* name) {
    auto n = to_code_page(name);
    if (!n) return nullptr;
    for (share_record& s : host.shares)
        if (s.name == *n) return &s;
    return nullptr;
}

// The directory object and the user text last only for the call, so the prompt must not keep
// either.
bool prompt_for_credentials(const std::string& directory, const std::string& user_name) {
    mount_prompt_fn prompt = get_mount_prompt();
    if (!prompt) return false;
    mounter_dir* dir = mounter_dir::wrap(new posix_dir(directory));
    if (!dir) return false;
    std::u16string user = from_code_page(user_name);
    bool answer = prompt(dir, user.c_str());
    delete dir;
    return answer;
}

// The last component is what the caller will look up, so its parent gets listed: "net/WG" lists
// workgroups, "net/WG/PC" hosts, "net/WG/PC/DOCS" shares, and "net/WG/PC/DOCS/a.txt" mounts DOCS.
// A bare "net" is not found.
int32_t network_mount_for_path(const std::string& rest) {
    // rest follows "/mnt/": "net", then workgroup, host and share components.
    if (rest.compare(0, 4, "net/") != 0) return FO_NOT_FOUND;
    std::string path = rest.substr(4);
    size_t first = path.find('/');
    if (first == std::string::npos) {
        list_workgroups();
        return FO_OK;
    }
    const std::string workgroup = path.substr(0, first);
    size_t second = path.find('/', first + 1);
    if (second == std::string::npos) return list_hosts(workgroup);
    const std::string host = path.substr(first + 1, second - first - 1);
    size_t third = path.find('/', second + 1);
    if (third == std::string::npos) return list_shares(workgroup, host);
    return mount_share(workgroup, host, path.substr(second + 1, third - second - 1));
}

// Drops records and flags without unmounting or removing anything; the next setup_network runs the
// program again.
void forget_network() {
    network_state& n = net();
    n = network_state{};
}

// Works from the inside out, since rmdir removes only empty directories. A workgroup's rmdir fails
// harmlessly while other hosts remain in it and is repeated for each of them.
void release_network() {
    network_state& n = net();
    for (host_record& host : n.hosts) {
        const std::string dir = host_directory(host);
        if (host.shares_listed)
            for (const share_record& s : host.shares) {
                current_mount_system().unmount(dir + "/" + s.name);
                rmdir((dir + "/" + s.name).c_str());
            }
        rmdir(dir.c_str());
        rmdir((net_root() + "/" + host.workgroup).c_str());
    }
    n.hosts.clear();
    n.status_cache.clear();
    rmdir(net_root().c_str());
}
