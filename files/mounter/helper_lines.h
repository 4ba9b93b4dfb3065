// The lines the network helper programs print, and the rule for every name that comes from them.
//
// Helper output is untrusted: it comes from another program and, through it, from the network. A
// name read there (workgroup, host, share) becomes a directory under "/mnt/net" and an argument of
// the next helper run, so it is refused unless it is one plain path component (see safe_name).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a name may become one path component and one helper argument: not empty, no '/', no NUL,
// no control characters (below 0x20, and 0x7F), not "." or "..", and not starting with '-' (which a
// program would read as an option).
bool safe_name(std::string_view name);
// Whether a text may be passed as a helper argument (an address): not empty, no control
// characters or NUL, not starting with '-'.
bool safe_argument(std::string_view text);

// "\xHH" with two hexadecimal digits stands for that byte; any other backslash stays as it is.
std::string unescape_field(std::string_view field);

// address name workgroup flag: three single spaces, the last just before a one-character flag.
struct host_line {
    std::string address, name, workgroup;
    bool master = false;
};
// name workgroup comment: divided at the first two spaces; the comment may be empty.
struct browse_line {
    std::string name, workgroup, comment;
};
// name comment: divided at the first space.
struct share_line {
    std::string name, comment;
};

// Each answers nothing for a line of the wrong shape or with a name safe_name refuses.
std::optional<host_line> parse_host_line(std::string_view line);
std::optional<browse_line> parse_browse_line(std::string_view line);
std::optional<share_line> parse_share_line(std::string_view line);
// The name-server addresses of a status line holding "Winsservers:", split at white space; none for
// other lines. Words that safe_argument refuses are left out.
std::vector<std::string> wins_servers(std::string_view line);
