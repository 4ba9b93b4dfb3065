/*
 * Checks entry names and turns typed Windows paths into the canonical form that a windows_dir
 * keeps as its location. Normalizing first picks a starting root from the path's opening
 * characters and the current location, then appends or removes one component at a time. During
 * that walk the working string is empty for the drive-letter root or ends in '\', which relies on
 * the location keeping the same form.
 */
#include "files/windows_dir.h"

namespace {

bool is_letter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool is_sep(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Characters no component may hold; '/' and '\' are separators and split before this is asked.
bool is_forbidden_in_component(char16_t c) {
    if (c >= 1 && c <= 31) return true;
    switch (c) {
    case u'"': case u'*': case u':': case u'<': case u'>': case u'?': case u'|':
        return true;
    default:
        return false;
    }
}

// AUX, CON, NUL, PRN, COM1-9 and LPT1-9 name devices whatever follows a '.' or spaces.
bool is_reserved_device(const std::u16string& c) {
    if (c.size() < 3) return false;
    std::u16string head{upper(c[0]), upper(c[1]), upper(c[2])};
    size_t rest;
    if (head == u"AUX" || head == u"CON" || head == u"NUL" || head == u"PRN") {
        rest = 3;
    } else if ((head == u"COM" || head == u"LPT") && c.size() >= 4 && c[3] >= u'1' && c[3] <= u'9') {
        rest = 4;
    } else {
        return false;
    }
    while (rest < c.size() && c[rest] == u' ') ++rest;
    // Only a '.' or the end may follow the name and its spaces, so "COM1.txt" and "con .x" are
    // reserved but "COM10" and "CONSOLE" are not.
    return rest == c.size() || c[rest] == u'.';
}

// Removes the last component of r ("C:\a\b\" -> "C:\a\"); a drive root or a share's server part
// goes up to the drive-letter root (empty).
void go_up(std::u16string& r) {
    if (r.empty()) return;
    size_t last = r.size() - 1;
    size_t cut = 0;
    if (last > 0) {
        // Starts before the trailing '\' to find the one that ends the previous component: index 4
        // in "C:\a\b\", so five units stay. "C:\" has none, and r is emptied.
        size_t before = r.rfind(u'\\', last - 1);
        if (before != std::u16string::npos) cut = before + 1;
    }
    r.resize(cut);
    if (r.size() <= 2) r.clear();
}

} // namespace

si_dir* windows_dir::open_parent(const char16_t*& path) {
    const char16_t* split = nullptr;
    for (const char16_t* p = path; *p; ++p)
        if (*p == u'/' || *p == u':' || *p == u'\\') split = p;
    if (!split) return open_dir(u".");
    std::u16string head(path, split + 1);
    si_dir* d = open_dir(head.c_str());
    // Moves path only on success: "C:\a\b.txt" opens "C:\a\" and leaves "b.txt", while a failure
    // keeps the full path.
    if (d) path = split + 1;
    return d;
}

bool is_valid_windows_name(const windows_dir* dir, const char16_t* name) {
    if (!name) return false;
    if (dir->location().empty()) return is_letter(name[0]) && name[1] == u':' && name[2] == 0;
    bool substantial = false;
    for (const char16_t* p = name; *p; ++p) {
        if (is_forbidden_in_component(*p) || is_sep(*p)) return false;
        if (*p != u' ' && *p != u'.') substantial = true;
    }
    return substantial;
}

bool normalize_windows_path(const windows_dir* dir, std::u16string& out, const char16_t* in) {
    if (!in || !*in) return false;
    const std::u16string& current = dir->location();
    std::u16string r;
    const char16_t* p = in;

    if (is_letter(p[0]) && p[1] == u':') {
        char16_t letter = upper(p[0]);
        if (is_sep(p[2])) {
            r = {letter, u':', u'\\'};
        } else if (!current.empty() && upper(current[0]) == letter && current.size() >= 2 && current[1] == u':') {
            // "C:x" continues from the current location when that is on C:, and otherwise from the
            // root of C:.
            r = current;
        } else {
            r = {letter, u':', u'\\'};
        }
        p += 2;
    } else if (is_sep(p[0]) && is_sep(p[1])) {
        if (p[2] == u'?' && is_sep(p[3])) {
            const char16_t* q = p + 4;
            if (upper(q[0]) == u'U' && upper(q[1]) == u'N' && upper(q[2]) == u'C' && is_sep(q[3])) {
                r = u"\\\\";
                // Skips the eight units of "\\?\UNC\", so host and share follow as ordinary
                // components.
                p += 8;
            } else if (is_letter(q[0]) && q[1] == u':' && (is_sep(q[2]) || q[2] == 0)) {
                // The drive is then read as an ordinary component, whose ':' rejects the path.
                p += 4;
            } else {
                r = u"\\\\?\\";
                p += 4;
            }
        } else {
            r = u"\\\\";
            p += 2;
        }
    } else if (is_sep(p[0])) {
        if (current.size() <= 2) return false;
        if (current[0] == u'\\') {
            // The share root: up to the third '\' counted from the second unit.
            int seen = 0;
            // For "\\host\share\a\" the third '\' counted is at index 12, which keeps
            // "\\host\share\".
            size_t i = 1;
            for (; i < current.size(); ++i)
                if (current[i] == u'\\' && ++seen == 3) break;
            if (seen < 3) return false;
            r = current.substr(0, i + 1);
        } else {
            r = current.substr(0, 3);
        }
        p += 1;
    } else {
        r = current;
    }

    for (;;) {
        while (is_sep(*p)) ++p;
        if (!*p) break;
        const char16_t* start = p;
        while (*p && !is_sep(*p)) {
            if (is_forbidden_in_component(*p)) return false;
            ++p;
        }
        std::u16string component(start, p);
        // "." and ".." must be handled before trailing dots are stripped, which would leave both
        // empty and rejected.
        if (component == u".") continue;
        if (component == u"..") {
            go_up(r);
            continue;
        }
        // Once ".." has reached the drive-letter root, a name has no drive to belong to: "C:\..\x"
        // fails, while "C:\.." gives the empty location.
        if (r.empty()) return false;
        while (!component.empty() && (component.back() == u' ' || component.back() == u'.')) component.pop_back();
        if (component.empty() || component.size() > 255) return false;
        if (is_reserved_device(component)) throw file_error(FO_CREATE);
        r += component;
        r += u'\\';
    }
    if (r == u"\\\\" || r == u"\\\\?\\") return false;
    // Assigned only here, so a false return or a throw leaves the caller's string unchanged.
    out = r;
    return true;
}
