#include "toolkit/FXRegistry.h"

#include "toolkit/FXFile.h"
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include <unistd.h>

namespace {

const FXWString system_directories(u"/etc:/usr/lib:/usr/local/lib");

FXWString join(const FXWString& directory, const FXWString& name) {
    return directory + UChar('/') + name;
}

} // namespace

FXRegistry::FXRegistry(const FXWString& application, const FXWString& vendor)
    : applicationKey_(application), vendorKey_(vendor) {}

FXWString FXRegistry::userDirectory() {
    return join(FXFile::getHomeDirectory(), FXWString(u".fxrc"));
}

FXbool FXRegistry::readFromDir(const FXWString& directory, FXbool mark) {
    if (directory.isEmpty()) return FALSE;
    FXbool any = parseFile(join(directory, FXWString(u"Desktop")), FALSE);
    if (vendorKey_.isEmpty()) {
        if (!applicationKey_.isEmpty()) any |= parseFile(join(directory, applicationKey_), mark);
    } else {
        FXWString vendor = join(directory, vendorKey_);
        any |= parseFile(join(vendor, vendorKey_), FALSE);
        if (!applicationKey_.isEmpty()) any |= parseFile(join(vendor, applicationKey_), mark);
    }
    return any;
}

FXbool FXRegistry::read() {
    FXbool any = FALSE;
    FXWString shared = fxwgetenv(FXWString(u"FXDIR"));
    if (!shared.isEmpty()) any = readFromDir(shared, FALSE);
    if (!any) any = readFromDir(FXFile::search(system_directories, FXWString(u"fxrc")), FALSE);
    if (!any) any = readFromDir(FXFile::search(FXFile::getExecPath(), FXWString(u"fxrc")), FALSE);
    if (readFromDir(userDirectory(), TRUE)) any = TRUE;
    return any;
}

FXbool FXRegistry::ensureDirectory(const FXWString& path) {
    if (!FXFile::exists(path)) {
        if (!FXFile::createDirectory(path, 0777)) {
            fxwarning("%s: unable to create directory.\n", narrowName(path).c_str());
            return FALSE;
        }
    } else if (!FXFile::isDirectory(path)) {
        fxwarning("%s: is not a directory.\n", narrowName(path).c_str());
        return FALSE;
    }
    return TRUE;
}

FXbool FXRegistry::write() {
    if (!isModified()) return TRUE;
    if (applicationKey_.isEmpty()) return FALSE;
    FXWString path = userDirectory();
    if (!ensureDirectory(path)) return FALSE;
    if (!vendorKey_.isEmpty()) {
        path = join(path, vendorKey_);
        if (!ensureDirectory(path)) return FALSE;
    }
    FXWString target = join(path, applicationKey_);
    // The new file is made beside the old one under a name nobody can guess or hold already, so
    // the replacing rename stays on one file system and is one step.
    FXWString temporary = target + FXWString(u"_XXXXXX");
    int fd = fxwmkstemp(temporary);
    if (fd < 0) {
        fxwarning("Unable to save registry.\n");
        return FALSE;
    }
    close(fd);
    if (!unparseFile(temporary)) {
        FXFile::remove(temporary);
        return FALSE;
    }
    if (!FXFile::move(temporary, target, TRUE)) {
        fxwarning("Unable to save registry.\n");
        FXFile::remove(temporary);
        return FALSE;
    }
    setModified(FALSE);
    return TRUE;
}
