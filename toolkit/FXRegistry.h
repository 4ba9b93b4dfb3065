// FXRegistry: the settings of a toolkit application. It reads the shared settings files and then
// the user's own, and writes the user's values back into the user's file for the application.
//
// Files read, in order, each as "Desktop", then "VENDOR/VENDOR" and "VENDOR/APPLICATION" (or,
// without a vendor key, "APPLICATION"):
//   - the shared directory: the one "FXDIR" names; when none of its files can be read, the first
//     directory "fxrc" along /etc:/usr/lib:/usr/local/lib, and then along "PATH" (values unmarked);
//   - the user's directory ~/.fxrc (only the application's file is marked: those values win, and
//     they are what is written back, to ~/.fxrc/VENDOR/APPLICATION or ~/.fxrc/APPLICATION).
//
// The program runs as root on machines other users share, so every settings file is read and
// written by the rule of files/trusted_path.h: its folder reached from the root without a link or
// folder another user controls (the folders a save makes are made in the folder walked, and walked
// again), the name itself never followed as a link; only a regular file of a sane size is read or
// replaced, and where others may make names, only one of root's or the user's with no other name.
// A file refused is said once, in one line naming the part of the way and why.
#pragma once

#include "toolkit/FXSettings.h"

#include <set>
#include <string>
#include <sys/stat.h>

class replacing_file;

class FXRegistry : public FXSettings {
public:
    explicit FXRegistry(const FXWString& application = FXWString(), const FXWString& vendor = FXWString());

    // Reads the shared and the user's files; TRUE when any file was read.
    virtual FXbool read();
    // Writes the marked values when the store was modified: into a new file beside the user's,
    // which then replaces it. On any failure the old file stays as it was, the store stays
    // modified, and one line says why.
    virtual FXbool write();

    // Reads the settings files of one directory; TRUE when any of them was read.
    FXbool readFromDir(const FXWString& directory, FXbool mark);

    const FXWString& getAppKey() const { return applicationKey_; }
    const FXWString& getVendorKey() const { return vendorKey_; }

    // The user's directory of settings: the home directory's ".fxrc".
    static FXWString userDirectory();

    // Why what stands at a settings file's name is neither read nor replaced (a link, a FIFO, a
    // device, a folder, a giant; in a folder where others may make names, another user's file or
    // a second name of one); null when it may be.
    static const char* settingsRefusal(bool sharedFolder, const struct stat& status);

protected:
    // The settings file at path opened for reading by the rule above; -1 when there is none or it
    // is refused (said once a file: "the settings file is neither read nor replaced: WHY").
    int openSettingsInput(const std::string& path);
    // Replaces the settings file at path with what unparseFile writes (openWrite hands out the new
    // file's descriptor, savingDescriptor()), the new file given mode. TRUE, and no longer
    // modified, when the new file is in place; otherwise one line "the settings cannot be saved to
    // PATH: WHY" (unless the read said the file was refused already).
    FXbool saveSettings(const std::string& path, mode_t mode);
    // The new file of a save in progress; -1 outside one.
    int savingDescriptor() const;
    // Says that the settings cannot be saved to path, and why: nobody would notice otherwise until
    // the next start shows the old ones.
    static void sayNotSaved(const std::string& path, const std::string& why);

    void openRead(void*& handle, const FXWString& filename) override;
    void openWrite(void*& handle, const FXWString& filename) override;

private:
    // Makes the folder at path where missing (mode 0777 less the umask) in its parent walked by
    // the rule, then walks it: FALSE, said as a save to target that cannot be, when either fails.
    static FXbool ensureDirectory(const std::string& path, const std::string& target);

    FXWString applicationKey_;
    FXWString vendorKey_;
    replacing_file* saving_ = nullptr;
    // The settings files already said to be refused.
    std::set<std::string> refused_;
};
