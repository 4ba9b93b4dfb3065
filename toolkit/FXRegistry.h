// FXRegistry: the settings of a toolkit application. It reads the shared settings files and then
// the user's own, and writes the user's values back into the user's file for the application.
//
// Files read, in order, each as "Desktop", then "VENDOR/VENDOR" and "VENDOR/APPLICATION" (or,
// without a vendor key, "APPLICATION"):
//   - the shared directory: the one "FXDIR" names; when none of its files can be read, the first
//     directory "fxrc" along /etc:/usr/lib:/usr/local/lib, and then along "PATH" (values unmarked);
//   - the user's directory ~/.fxrc (only the application's file is marked: those values win, and
//     they are what is written back, to ~/.fxrc/VENDOR/APPLICATION or ~/.fxrc/APPLICATION).
#pragma once

#include "toolkit/FXSettings.h"

class FXRegistry : public FXSettings {
public:
    explicit FXRegistry(const FXWString& application = FXWString(), const FXWString& vendor = FXWString());

    // Reads the shared and the user's files; TRUE when any file was read.
    virtual FXbool read();
    // Writes the marked values when the store was modified: into a new file beside the user's,
    // which then replaces it. On any failure the old file stays as it was and the store stays
    // modified.
    virtual FXbool write();

    // Reads the settings files of one directory; TRUE when any of them was read.
    FXbool readFromDir(const FXWString& directory, FXbool mark);

    const FXWString& getAppKey() const { return applicationKey_; }
    const FXWString& getVendorKey() const { return vendorKey_; }

    // The user's directory of settings: the home directory's ".fxrc".
    static FXWString userDirectory();

private:
    // The directory, made when missing; FALSE with a warning when it cannot be.
    static FXbool ensureDirectory(const FXWString& path);

    FXWString applicationKey_;
    FXWString vendorKey_;
};
