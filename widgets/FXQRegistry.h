// FXQRegistry: the settings of the program's applications, kept in one file beside the executable:
// the executable's path with its extension replaced by ".ini" ("/boot/wiper.bin" keeps its settings
// in "/boot/wiper.ini"). It replaces the toolkit registry's shared and per-user files; the file's
// grammar and the entries are FXSettings'. The bytes move through the file library's objects, so
// the settings file takes the same path as every other file the program touches.
//
// Writing never leaves a half-written file: the settings go to a new file in the same directory,
// which then replaces the old one in one rename. When anything fails the old file stays as it was
// and the registry stays modified, so a later write tries again. The file is read and replaced by
// the toolkit registry's rule (toolkit/FXRegistry.h): the directory reached without a link or
// folder another user controls, only a regular file of a sane size read or replaced; a FIFO, a
// device or a giant at the name is said once and left alone.
#pragma once

#include "toolkit/FXRegistry.h"

#include <string>

class FXQRegistry : public FXRegistry {
public:
    explicit FXQRegistry(const FXWString& application = FXWString(), const FXWString& vendor = FXWString());

    // Reads the settings file, every entry marked so that a later write keeps it; FALSE when the
    // file cannot be opened (the registry stays as it was).
    FXbool read() override;
    // Replaces the settings file with every marked entry, whether or not anything changed since
    // reading. TRUE, and no longer modified, when the new file is in place.
    FXbool write() override;

    // The settings file of an executable: the path before the extension of its last component
    // (a dot in a directory name, or one that starts the name, is no extension), then ".ini".
    // An empty path gives ".ini", which the working directory resolves.
    static FXWString settingsFileName(const FXWString& executable);
    // The settings file of the running executable.
    static FXWString settingsFileName();

    // The file read and written: the running executable's settings file unless set otherwise.
    const FXWString& getFileName() const { return fileName_; }
    void setFileName(const FXWString& filename) { fileName_ = filename; }

protected:
    // The handle is the file library's i_file while reading, its o_file while writing.
    void openRead(void*& handle, const FXWString& filename) override;
    void openWrite(void*& handle, const FXWString& filename) override;
    // One line, carriage returns dropped, the line feed kept when it fits; a NUL byte ends what the
    // line says, as FXSettings reads it.
    FXbool readLine(char* buffer, FXint size, void* handle) override;
    FXbool closeFile(void* handle, FXbool reading) override;
    void writeText(const char* text, void* handle) override;
    void writeNewline(void* handle) override;

private:
    FXWString fileName_;
};
